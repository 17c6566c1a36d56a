// Progress of a long write on a terminal: bytes done, the total and the rate, on one line.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

#include "image/launcher_image.h"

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

// A sink that counts what passes through it into a Progress.
class ProgressSink : public pe::ByteSink {
  public:
    ProgressSink(pe::ByteSink& sink, Progress& progress) : m_sink(sink), m_progress(progress) {}
    bool Write(const unsigned char* bytes, size_t size) override;
    bool Patch(uint64_t offset, const unsigned char* bytes, size_t size) override {
        return m_sink.Patch(offset, bytes, size);
    }

  private:
    pe::ByteSink& m_sink;
    Progress& m_progress;
};

// A payload whose bytes are counted into a Progress on their way out.
class ProgressPayload : public pe::PayloadSource {
  public:
    ProgressPayload(pe::PayloadSource& payload, Progress& progress)
        : m_payload(payload), m_progress(progress) {}
    uint64_t Size() const override { return m_payload.Size(); }
    bool WriteTo(pe::ByteSink& sink, std::string* why) override;

  private:
    pe::PayloadSource& m_payload;
    Progress& m_progress;
};

}  // namespace pack
