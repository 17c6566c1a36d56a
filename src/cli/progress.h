// Progress of a long write on a terminal: bytes done, the total and the rate, on one line.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace pack {

// Writes shorter than this finish too soon for progress to help.
const uint64_t PROGRESS_MIN_BYTES = uint64_t(64) << 20;

class Progress {
  public:
    // Shows progress on `err` only when `terminal` is set and `total` exceeds the minimum.
    Progress(std::ostream& err, bool terminal, uint64_t total);
    ~Progress() { Finish(); }
    void Add(uint64_t bytes);
    // Shows the last figures and ends the line, if one was shown.
    void Finish();

  private:
    void Show();

    std::ostream& m_err;
    bool m_shown;
    uint64_t m_total;
    uint64_t m_done = 0;
    std::chrono::steady_clock::time_point m_start, m_last;
};

}  // namespace pack
