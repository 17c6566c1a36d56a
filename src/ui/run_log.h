// RunLog: the administrator's log of a run (/LOG=FILE), one line per step, appended to a file.
#pragma once

#include <windows.h>

#include "payload/run_failure.h"

class RunLog {
  public:
    // Each writer holds the byte at this high half of an offset, far past any end, while it
    // appends a line: Wine finds the end and then writes, so two at once could share an offset.
    enum { APPEND_LOCK_OFFSET_HIGH = 0x7FFFFFFF };

    RunLog() : m_file(INVALID_HANDLE_VALUE) {}
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Opens the file named by the `length` characters at `name` (not NUL-ended; null for no
    // log) for appending, shared, and writes the launcher's own command line as its first line.
    // A file that cannot be opened gives no log; the run is the same.
    void Open(const wchar_t* name, int length);
    // One line, "YYYY-MM-DD hh:mm:ss.mmm PID " and then `format` ("STEP: detail") in UTF-8,
    // ended by CRLF and written in one call, under the append lock. In `format`, %s takes a wide
    // text (null writes nothing), %a a narrow ASCII one and %u an unsigned number.
    // Nothing without a log; a failed write is not looked at.
    void Line(const char* format, ...);
    // Whether there is a log: without one the run asks the system nothing for it.
    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    // The step that failed, the path it concerned, and the system's message for its code with
    // the code; nothing when none failed.
    void Failure(const payload::RunFailure& failure);

  private:
    HANDLE m_file;
};
