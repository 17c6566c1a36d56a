// CLauncherDlg::LaunchInstaller: starts setup.exe from the temporary directory, hides, arms.
#include "supervision/spawn.h"
#include "ui/launcher_dlg.h"

#include "payload/entry_name.h"
#include "platform/os.h"
#include "resource.h"

namespace {

using payload::INSTALLER_NAME;

// A path short of memory could name a setup.exe elsewhere, so only the whole path is started.
bool IsWholePath(const CString& path, const CString& directory) {
    return path.GetLength() == directory.GetLength() + (int)(sizeof INSTALLER_NAME - 1);
}

}  // namespace

void CLauncherDlg::LoadWaitClasses() {
    // Stored from IDS_WAIT_CLASS_FIRST on, up to the first one missing.
    while (m_nWaitClasses < MAX_WAIT_CLASSES &&
           m_waitClasses[m_nWaitClasses].LoadString(IDS_WAIT_CLASS_FIRST + m_nWaitClasses))
        ++m_nWaitClasses;
}

bool CLauncherDlg::LaunchInstaller() {
    m_nPhase = PHASE_WAIT_PROCESS;
    // Always the lower-case name: the file system finds the entry whatever its stored case.
    CString path = m_strTempDir + INSTALLER_NAME;
    if (!IsWholePath(path, m_strTempDir)) return false;
    HANDLE process = StartProgram(path, m_pszSetupArgs);
    if (!process) return false;
    m_hSetupProcess = process;
    LoadWaitClasses();
    platform::os().ShowWindow(m_hWnd, SW_HIDE);
    platform::os().SetTimer(m_hWnd, SUPERVISION_TIMER_ID, PROCESS_POLL_INTERVAL, nullptr);
    return true;
}
