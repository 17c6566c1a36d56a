// What a command's work tells while it runs (warnings, a long write's progress) and its refusals.
#pragma once

#include <cstdint>
#include <string>

#include "image/launcher_image.h"
#include "pe/pe_result.h"

namespace pack {

// Where the work reports as it goes: the command line prints, a test records.
class WorkSink {
  public:
    virtual ~WorkSink() = default;
    // Something the work goes on past but the user should know; `subject` names the file, or
    // is "".
    virtual void Warning(const std::string& subject, const std::string& message) = 0;
    // Long work over `total` bytes begins (`what` it does, of `subject`); `bytes` more of it are
    // done; it has ended. Any work that may take more than a second tells its progress so.
    virtual void ProgressBegin(const std::string& subject, const std::string& what,
                               uint64_t total) = 0;
    virtual void ProgressAdd(uint64_t bytes) = 0;
    virtual void ProgressEnd() = 0;
};

// One long work's progress told to a sink, ended at Finish or at the end of its scope; a run
// that is not `shown` tells nothing.
class ProgressRun {
  public:
    ProgressRun(WorkSink& sink, const std::string& subject, const std::string& what, uint64_t total,
                bool shown = true);
    ~ProgressRun() { Finish(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
    void Add(uint64_t bytes);
    void Finish();

  private:
    WorkSink& m_sink;
    bool m_running;
};

// A byte sink that counts what passes through it into a ProgressRun.
class ProgressSink : public pe::ByteSink {
  public:
    ProgressSink(pe::ByteSink& sink, ProgressRun& progress) : m_sink(sink), m_progress(progress) {}
    pe::Result Write(const unsigned char* bytes, size_t size) override;
    pe::Result Patch(uint64_t offset, const unsigned char* bytes, size_t size) override {
        return m_sink.Patch(offset, bytes, size);
    }

  private:
    pe::ByteSink& m_sink;
    ProgressRun& m_progress;
};

// A payload whose bytes are counted into a ProgressRun on their way out.
class ProgressPayload : public pe::PayloadSource {
  public:
    ProgressPayload(pe::PayloadSource& payload, ProgressRun& progress)
        : m_payload(payload), m_progress(progress) {}
    uint64_t Size() const override { return m_payload.Size(); }
    pe::Result WriteTo(pe::ByteSink& sink) override;

  private:
    pe::PayloadSource& m_payload;
    ProgressRun& m_progress;
};

// A refusal of what `subject` names: "SUBJECT: TEXT", the text alone when the subject is "".
pe::Result RefuseAbout(const std::string& subject, const std::string& text,
                       pe::Refusal kind = pe::Refusal::BAD_INPUT);

// `result` said of `subject`, its kind kept; a result that is done stays done.
pe::Result About(const std::string& subject, const pe::Result& result);

}  // namespace pack
