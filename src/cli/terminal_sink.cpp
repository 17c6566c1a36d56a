// Warnings in the tool's format, and one progress line at a time.
#include "cli/terminal_sink.h"

#include "cli/cli.h"

namespace pack {

void TerminalSink::Warning(const std::string& subject, const std::string& message) {
    if (m_progress) m_progress->Break();
    Warn(m_err, subject, message);
}

void TerminalSink::ProgressBegin(const std::string& subject, const std::string& what,
                                 uint64_t total) {
    m_progress.reset();  // a run not ended before the next begins is ended now
    m_progress = std::make_unique<Progress>(m_err, m_mode, subject, what, total);
}

void TerminalSink::ProgressAdd(uint64_t bytes) {
    if (m_progress) m_progress->Add(bytes);
}

void TerminalSink::ProgressEnd() { m_progress.reset(); }

}  // namespace pack
