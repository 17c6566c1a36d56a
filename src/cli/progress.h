// Progress of long work on standard error: redrawn in place on a terminal, a line now and then
// into a log.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace pack {

// Work over more than this is shown on a terminal from its start; shorter work once it has run
// for a second.
const uint64_t PROGRESS_MIN_BYTES = uint64_t(64) << 20;

// How progress is shown: not at all, as one line redrawn in place (a terminal), or as a line
// every `interval` seconds (a file or a pipe; 0: at every step of the work).
struct ProgressMode {
    enum Kind { OFF, IN_PLACE, LINES };
    Kind kind = OFF;
    double interval = 5;
};

class Progress {
  public:
    // The progress of `what` the work does to `subject`, over `total` bytes.
    Progress(std::ostream& err, const ProgressMode& mode, const std::string& subject,
             const std::string& what, uint64_t total);
    ~Progress() { Finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void Add(uint64_t bytes);
    // Ends a line drawn in place, so that a message can stand below it.
    void Break();
    // Shows the last figures, if anything was shown, and ends the line.
    void Finish();

  private:
    using Clock = std::chrono::steady_clock;
    bool Due(Clock::time_point now) const;
    void Show(Clock::time_point now, bool ended);
    std::string Figures(Clock::time_point now, bool ended) const;

    std::ostream& m_err;
    ProgressMode m_mode;
    std::string m_subject, m_what;
    uint64_t m_total;
    uint64_t m_done = 0;
    Clock::time_point m_start, m_shownAt;
    bool m_shown = false;
    size_t m_width = 0;  // of the line standing open in place, 0 when none does
};

}  // namespace pack
