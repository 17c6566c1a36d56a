// The command line's sink of the work: warnings and progress on standard error.
#pragma once

#include <memory>
#include <ostream>

#include "cli/progress.h"
#include "pack/work_sink.h"

namespace pack {

class TerminalSink : public WorkSink {
  public:
    // Shows progress on `err` only when `showsProgress` is set (a terminal, no --quiet).
    TerminalSink(std::ostream& err, bool showsProgress) : m_err(err), m_shows(showsProgress) {}
    void Warning(const std::string& subject, const std::string& message) override;
    void ProgressBegin(uint64_t total) override;
    void ProgressAdd(uint64_t bytes) override;
    void ProgressEnd() override;

  private:
    std::ostream& m_err;
    bool m_shows;
    std::unique_ptr<Progress> m_progress;
};

}  // namespace pack
