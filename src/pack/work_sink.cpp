// Long work's progress told to the sink, and refusals named by what they are about.
#include "pack/work_sink.h"

namespace pack {

ProgressRun::ProgressRun(WorkSink& sink, const std::string& subject, const std::string& what,
                         uint64_t total, bool shown)
    : m_sink(sink), m_running(shown) {
    if (m_running) m_sink.ProgressBegin(subject, what, total);
}

void ProgressRun::Add(uint64_t bytes) {
    if (m_running) m_sink.ProgressAdd(bytes);
}

void ProgressRun::Finish() {
    if (m_running) m_sink.ProgressEnd();
    // Clearing the flag lets the destructor call Finish again without a second ProgressEnd.
    m_running = false;
}

pe::Result ProgressSink::Write(const unsigned char* bytes, size_t size) {
    pe::Result written = m_sink.Write(bytes, size);
    if (written.ok()) m_progress.Add(size);
    return written;
}

pe::Result ProgressPayload::WriteTo(pe::ByteSink& sink) {
    ProgressSink counted(sink, m_progress);
    return m_payload.WriteTo(counted);
}

pe::Result RefuseAbout(const std::string& subject, const std::string& text, pe::Refusal kind) {
    return pe::Refuse(kind, subject.empty() ? text : subject + ": " + text);
}

pe::Result About(const std::string& subject, const pe::Result& result) {
    return result.ok() ? result : RefuseAbout(subject, result.text, result.kind);
}

}  // namespace pack
