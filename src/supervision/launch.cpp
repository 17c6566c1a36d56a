// CLauncherDlg's installer start: setup.exe started from the run folder (by the work), then
// the dialog hidden and the supervision timer armed (by the dialog).
#include <stdlib.h>

#include "payload/entry_name.h"
#include "payload/entry_writer.h"
#include "platform/os.h"
#include "res/resource.h"
#include "supervision/spawn.h"
#include "ui/launcher_dlg.h"

void CLauncherDlg::LoadWaitClasses() {
    // Stored from IDS_WAIT_CLASS_FIRST on, up to the first one missing.
    while (m_nWaitClasses < MAX_WAIT_CLASSES &&
           m_waitClasses[m_nWaitClasses].LoadString(IDS_WAIT_CLASS_FIRST + m_nWaitClasses))
        ++m_nWaitClasses;
}

bool CLauncherDlg::StartInstaller() {
    // Always the lower-case name: the file system finds the entry whatever its stored case.
    wchar_t* path = payload::JoinEntryPath(m_pszRunDir, m_nRunDirLength, payload::INSTALLER_NAME);
    HANDLE process = path ? StartProgram(path, m_pszSetupArgs, &m_log) : nullptr;
    if (!process) payload::NoteFailure(&m_failure, payload::STEP_START_INSTALLER, m_pszRunDir);
    free(path);
    if (!process) return false;
    m_log.Line("start: setup.exe runs");
    m_hSetupProcess = process;
    return true;
}

void CLauncherDlg::Supervise() {
    m_nPhase = PHASE_WAIT_PROCESS;
    // Started but not to be followed: the launcher ends as if closed, the files kept for it.
    if (m_hSetupProcess == INVALID_HANDLE_VALUE) {
        EndDialog(IDCANCEL);
        return;
    }
    LoadWaitClasses();
    platform::os().ShowWindow(m_hWnd, SW_HIDE);
    platform::os().SetTimer(m_hWnd, SUPERVISION_TIMER_ID, PROCESS_POLL_INTERVAL, nullptr);
}
