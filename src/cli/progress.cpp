// The progress line: its figures, the time left, and when it is due.
#include "cli/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pack/printable.h"

namespace pack {

namespace {

const double MIB = 1024.0 * 1024.0;
const auto REDRAW = std::chrono::milliseconds(200);
const auto SHORT_WORK = std::chrono::seconds(1);

// "0:07", "12:30" or "1:02:03" for a time left, rounded up to the second.
std::string Duration(double seconds) {
    uint64_t s = uint64_t(std::ceil(std::min(seconds, 1e9)));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", unsigned(s / 3600), unsigned(s / 60 % 60),
                      unsigned(s % 60));
    else
        std::snprintf(text, sizeof text, "%u:%02u", unsigned(s / 60), unsigned(s % 60));
    return text;
}

}  // namespace

Progress::Progress(std::ostream& err, const ProgressMode& mode, const std::string& subject,
                   const std::string& what, uint64_t total)
    : m_err(err),
      m_mode(mode),
      m_subject(subject),
      m_what(what),
      m_total(total),
      m_start(Clock::now()),
      m_shownAt(m_start) {}

void Progress::Add(uint64_t bytes) {
    m_done += bytes;
    if (m_mode.kind == ProgressMode::OFF) return;
    Clock::time_point now = Clock::now();
    if (Due(now)) Show(now, false);
}

bool Progress::Due(Clock::time_point now) const {
    if (m_mode.kind == ProgressMode::LINES)
        return now - m_shownAt >= std::chrono::duration<double>(m_mode.interval);
    bool started = m_shown || m_total > PROGRESS_MIN_BYTES || now - m_start >= SHORT_WORK;
    return started && now - m_shownAt >= REDRAW;
}

void Progress::Break() {
    if (m_width) m_err << '\n';
    m_width = 0;
}

void Progress::Finish() {
    bool large = m_mode.kind == ProgressMode::IN_PLACE && m_total > PROGRESS_MIN_BYTES;
    if (m_shown || large) Show(Clock::now(), true);
    Break();
    m_mode.kind = ProgressMode::OFF;
}

void Progress::Show(Clock::time_point now, bool ended) {
    std::string figures = Figures(now, ended);
    if (m_mode.kind == ProgressMode::LINES) {
        m_err << "launcher-pack: " << Printable(m_subject.empty() ? "" : m_subject + ": ") << m_what
              << ": " << figures << '\n';
    } else {
        std::string line = m_what + ": " + figures;
        size_t width = line.size();
        line.resize(std::max(width, m_width), ' ');  // over what stood there before
        m_err << '\r' << line;
        m_width = width;
    }
    m_err << std::flush;
    m_shown = true;
    m_shownAt = now;
}

// "512.0 of 1024.0 MiB (50%), 310.2 MiB/s, 0:02 left"; the time left while the work runs.
std::string Progress::Figures(Clock::time_point now, bool ended) const {
    double seconds = std::chrono::duration<double>(now - m_start).count();
    double rate = seconds > 0 ? m_done / seconds : 0;
    uint64_t done = std::min(m_done, m_total);
    char text[160];
    int length =
        std::snprintf(text, sizeof text, "%.1f of %.1f MiB (%d%%), %.1f MiB/s", done / MIB,
                      m_total / MIB, int(m_total ? done * 100 / m_total : 100), rate / MIB);
    std::string figures(text, size_t(std::max(length, 0)));
    if (!ended && rate > 0 && done < m_total)
        figures += ", " + Duration(double(m_total - done) / rate) + " left";
    return figures;
}

}  // namespace pack
