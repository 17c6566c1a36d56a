// The command line's sink of the work: warnings and progress on standard error.
#pragma once

#include <memory>
#include <ostream>

#include "cli/progress.h"
#include "pack/work_sink.h"

namespace pack {

class TerminalSink : public WorkSink {
  public:
    TerminalSink(std::ostream& err, const ProgressMode& mode) : m_err(err), m_mode(mode) {}
    void Warning(const std::string& subject, const std::string& message) override;
    void ProgressBegin(const std::string& subject, const std::string& what,
                       uint64_t total) override;
    void ProgressAdd(uint64_t bytes) override;
    void ProgressEnd() override;

  private:
    std::ostream& m_err;
    ProgressMode m_mode;
    std::unique_ptr<Progress> m_progress;
};

}  // namespace pack
