// CLauncherDlg's installer start: the program started from the run folder (by the work), then
// the dialog hidden and the supervision timer armed (by the dialog); the run's exit status.
#include <stdlib.h>

#include "payload/entry_name.h"
#include "payload/entry_writer.h"
#include "platform/os.h"
#include "res/resource.h"
#include "supervision/spawn.h"
#include "ui/launcher_dlg.h"

namespace {

// Setup failed before the installer started.
const int EXIT_FAILED = 1;

// The system's msiexec.exe by its full path in the system folder, never found by a search.
bool MsiexecPath(wchar_t* path) {
    char system[MAX_PATH];
    platform::Os& os = platform::os();
    return os.SystemFilePath("msiexec.exe", system) &&
           os.MultiByteToWideChar(CP_ACP, 0, system, -1, path, MAX_PATH) > 0;
}

}  // namespace

bool CLauncherDlg::StartInstaller() {
    // Each part of the arguments, and where it came from.
    bool stored = m_pszStoredArgs && *m_pszStoredArgs;
    m_log.Line(stored || !m_bSilent ? "arguments: stored: %s; command line: %s"
                                    : "arguments: /S, but none are stored%s; "
                                      "command line: %s",
               m_pszStoredArgs, m_pszSetupArgs);
    // The name as wrap stored it: the file system finds the entry whatever its stored case.
    wchar_t* path = payload::JoinEntryPath(m_pszRunDir, m_nRunDirLength, m_szProgram);
    m_bInstallerPackage = payload::IsInstallerPackageName(m_szProgram);
    wchar_t msiexec[MAX_PATH];
    const wchar_t* program = path;
    if (m_bInstallerPackage) program = MsiexecPath(msiexec) ? msiexec : nullptr;
    HANDLE process = nullptr;
    bool started = false;
    if (path && program) {
        InstallerCommandLine line(program, m_bInstallerPackage ? path : nullptr, m_pszStoredArgs,
                                  m_pszSetupArgs);
        m_log.Line("command-line: %s", line.Get());
        started = line.Get() && StartProgram(program, line, &process);
    }
    if (!started) payload::NoteFailure(&m_failure, payload::STEP_START_INSTALLER, m_pszRunDir);
    if (started) m_log.Line("start: %s runs", path);
    free(path);
    if (!started) return false;
    m_hSetupProcess = process;
    // Started but not to be followed (the shell handed back no process): a flag of its own.
    m_bUnfollowed = !process;
    return true;
}

void CLauncherDlg::Supervise() {
    m_nPhase = PHASE_WAIT_PROCESS;
    // Started but not to be followed: the launcher ends as if closed, the files kept for it.
    if (m_bUnfollowed) {
        EndDialog(IDCANCEL);
        return;
    }
    platform::os().ShowWindow(m_hWnd, SW_HIDE);
    platform::os().SetTimer(m_hWnd, SUPERVISION_TIMER_ID, PROCESS_POLL_INTERVAL, nullptr);
}

int CLauncherDlg::ExitStatus(INT_PTR result) {
    // Supervision ends the dialog with 0, "No" or a close with IDCANCEL, a failure with IDOK.
    if (result == 0) return (int)m_dwSetupExitCode;
    // "No": the system's code for an operation that the user cancelled.
    if (Declined(result)) return ERROR_CANCELLED;
    if (result != IDCANCEL) return EXIT_FAILED;
    // Closed during supervision: the installer's exit code if it has ended by then, else 1.
    DWORD code;
    bool ended = m_hSetupProcess && platform::os().GetExitCodeProcess(m_hSetupProcess, &code) &&
                 code != STILL_ACTIVE;
    return ended ? (int)code : EXIT_FAILED;
}
