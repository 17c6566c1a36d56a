// StartProgram: existence test, CreateProcessA, and the elevated start when that is required.
#include "supervision/spawn.h"

#include <stdlib.h>
#include <string.h>

#include "platform/os.h"

namespace {

// The system's answer for a program marked to run elevated; this toolchain's headers lack it.
const DWORD ELEVATION_REQUIRED = 740;

// CreateProcessA may write into its command line, so it gets a copy of its own.
class CommandLine {
  public:
    explicit CommandLine(LPCSTR text) : m_text(_strdup(text)) {}
    ~CommandLine() { free(m_text); }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;
    LPSTR Get() const { return m_text; }

  private:
    LPSTR m_text;
};

// Null on failure, with the system's reason in *error, read before anything else can change it.
HANDLE CreateInstallerProcess(LPCSTR path, DWORD* error) {
    *error = 0;
    CommandLine commandLine(path);
    if (!commandLine.Get()) return nullptr;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    if (!platform::os().CreateProcessA(path, commandLine.Get(), nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &startup, &info)) {
        *error = platform::os().GetLastError();
        return nullptr;
    }
    platform::os().CloseHandle(info.hThread);
    return info.hProcess;
}

// An installer marked to run elevated: the shell asks for consent and starts it.
HANDLE StartElevated(LPCSTR path) {
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    if (!platform::os().ShellExecuteExA(&info)) return nullptr;
    // Null when the shell started it without a process: then nothing could follow it.
    return info.hProcess;
}

}  // namespace

HANDLE StartProgram(LPCSTR path) {
    if (platform::os().GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
    DWORD error;
    HANDLE process = CreateInstallerProcess(path, &error);
    if (process) return process;
    if (error != ELEVATION_REQUIRED) return nullptr;
    return StartElevated(path);
}
