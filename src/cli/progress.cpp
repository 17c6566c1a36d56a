// The progress line: redrawn in place at most a few times a second, ended when the work is.
#include "cli/progress.h"

#include <cstdio>

namespace pack {

namespace {

// Counts the bytes of a payload as they reach the sink and redraws one line with the amount,
// percentage and mean rate. ProgressPayload puts a ProgressSink in front of the real sink, and
// that reports each write to Progress::Add. Finish draws once more whatever the interval, and
// clearing m_shown makes the destructor's later call do nothing.
const double MIB = 1024.0 * 1024.0;
const auto REDRAW = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(std::ostream& err, bool terminal, uint64_t total)
    : m_err(err),
      m_shown(terminal && total > PROGRESS_MIN_BYTES),
      m_total(total),
      m_start(std::chrono::steady_clock::now()),
      m_last(m_start) {}

void Progress::Finish() {
    if (!m_shown) return;
    m_last = std::chrono::steady_clock::now();
    Show();
    m_err << '\n';
    m_shown = false;
}

void Progress::Add(uint64_t bytes) {
    m_done += bytes;
    if (!m_shown) return;
    auto now = std::chrono::steady_clock::now();
    // The clock starts at construction, so the first line appears after 200 ms at the earliest.
    if (now - m_last < REDRAW) return;
    m_last = now;
    Show();
}

void Progress::Show() {
    double seconds = std::chrono::duration<double>(m_last - m_start).count();
    double rate = seconds > 0 ? m_done / MIB / seconds : 0;
    char line[128];
    std::snprintf(line, sizeof line, "\r%.1f of %.1f MiB (%d%%), %.1f MiB/s", m_done / MIB,
                  m_total / MIB, int(m_done * 100 / (m_total ? m_total : 1)), rate);
    m_err << line << std::flush;
}

bool ProgressSink::Write(const unsigned char* bytes, size_t size) {
    // Bytes count only once the real sink has taken them.
    if (!m_sink.Write(bytes, size)) return false;
    m_progress.Add(size);
    return true;
}

bool ProgressPayload::WriteTo(pe::ByteSink& sink, std::string* why) {
    ProgressSink counted(sink, m_progress);
    return m_payload.WriteTo(counted, why);
}

}  // namespace pack
