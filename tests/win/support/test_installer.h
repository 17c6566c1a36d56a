// The test installer (setup.exe) for test payloads: its bytes, its settings file, its report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace test_support {

using Settings = std::vector<std::pair<std::string, std::string>>;

// The built test installer, as a Windows path.
std::string TestInstallerPath();

// The test installer's bytes, for a payload entry; empty when it cannot be read.
Bytes TestInstallerBytes();

// The text of a settings file (setup.cfg) with these key=value lines.
Bytes SettingsFile(const Settings& settings);

// An unrelated program (the test installer's /linger) holding a top-level window of one
// class for at most `milliseconds`; it ends with the object, or when this process dies.
class WindowHolder {
  public:
    WindowHolder(const std::string& windowClass, DWORD milliseconds);
    ~WindowHolder() { End(); }
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;

    // Whether it started and still holds its window: not ended, its time not yet run out.
    bool running() const {
        return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
    }
    // Ends it and waits until it has gone, window and all.
    void End();

  private:
    PROCESS_INFORMATION m_info = {};
    HANDLE m_job = nullptr;
};

// The value of the report line `key=...` in the report at `path`, or "<missing>".
std::string ReportValue(const std::string& path, const std::string& key);

// The installer's arguments as the report at `path` gives them: argv0, argv1, ...
std::vector<std::string> ReportedArguments(const std::string& path);

}  // namespace test_support
