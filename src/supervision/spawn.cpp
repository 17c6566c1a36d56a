// StartProgram: existence test, CreateProcessW, and the elevated start when that is required.
#include "supervision/spawn.h"

#include <string.h>

#include "platform/os.h"
#include "supervision/installer_command.h"

namespace {

// The system's answer for a program marked to run elevated; this toolchain's headers lack it.
const DWORD ELEVATION_REQUIRED = 740;

// Null on failure, with the system's reason in *error, read before anything else can change it.
HANDLE CreateInstallerProcess(LPCWSTR path, LPCWSTR arguments, RunLog* log, DWORD* error) {
    *error = 0;
    InstallerCommandLine commandLine(path, arguments);
    if (!commandLine.Get()) return nullptr;
    // As built here; the shell, on the elevated road, builds the same of the path and arguments.
    log->Line("command-line: %s", commandLine.Get());
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    platform::Os& os = platform::os();
    if (!os.CreateProcessW(path, commandLine.Get(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &info)) {
        *error = os.GetLastError();
        return nullptr;
    }
    os.CloseHandle(info.hThread);
    return info.hProcess;
}

// An installer marked to run elevated: the shell asks for consent and starts it, showing no
// message of its own and returning only once the start is done.
HANDLE StartElevated(LPCWSTR path, LPCWSTR arguments) {
    SHELLEXECUTEINFOW info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = path;
    // The shell quotes the path itself; it is handed the same arguments as the normal road.
    info.lpParameters = *arguments ? arguments : nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!platform::os().ShellExecuteExW(&info)) return nullptr;
    // Started, but without a process to follow (see StartProgram).
    return info.hProcess ? info.hProcess : INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE StartProgram(LPCWSTR path, LPCWSTR arguments, RunLog* log) {
    if (platform::os().GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
    DWORD error;
    HANDLE process = CreateInstallerProcess(path, arguments, log, &error);
    if (process) return process;
    if (error != ELEVATION_REQUIRED) return nullptr;
    return StartElevated(path, arguments);
}
