// StartProgram: existence test, CreateProcessW, and the elevated start when that is required.
#include "supervision/spawn.h"

#include <string.h>

#include "platform/os.h"

namespace {

// The system's answer for a program marked to run elevated; this toolchain's headers lack it.
const DWORD ELEVATION_REQUIRED = 740;

// Null on failure, with the system's reason in *error, read before anything else can change it.
HANDLE CreateInstallerProcess(LPCWSTR path, const InstallerCommandLine& commandLine, DWORD* error) {
    *error = 0;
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
bool StartElevated(LPCWSTR path, LPCWSTR arguments, HANDLE* process) {
    SHELLEXECUTEINFOW info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = path;
    // The shell quotes the path itself; it is handed the same arguments as the normal road.
    info.lpParameters = *arguments ? arguments : nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!platform::os().ShellExecuteExW(&info)) return false;
    // Null when started without a process to follow (see StartProgram).
    *process = info.hProcess;
    return true;
}

}  // namespace

bool StartProgram(LPCWSTR path, const InstallerCommandLine& commandLine, HANDLE* process) {
    if (platform::os().GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
    DWORD error;
    *process = CreateInstallerProcess(path, commandLine, &error);
    if (*process) return true;
    // The shell builds the same command line of the path and the arguments.
    return error == ELEVATION_REQUIRED && StartElevated(path, commandLine.Arguments(), process);
}
