// CLauncherApp::InitInstance and theApp, the one application object.
#include "ui/launcher_app.h"

#include "options/launcher_options.h"
#include "platform/os.h"
#include "resource.h"
#include "ui/launcher_dlg.h"

CLauncherApp theApp;

namespace {

// The system's code for an operation that the user cancelled, 1223.
const int EXIT_DECLINED = ERROR_CANCELLED;
// Setup failed before the installer started.
const int EXIT_FAILED = 1;

// Both texts stay under CString::LoadString's 256 characters.
void ShowUsage() {
    CString caption, usage;
    caption.LoadString(IDS_USAGE_CAPTION);
    usage.LoadString(IDS_USAGE);
    ::MessageBoxA(nullptr, usage, caption, MB_OK | MB_ICONINFORMATION);
}

// Closed during supervision: the installer's exit code if it has ended by then, else 1.
int ClosedRunStatus(HANDLE process) {
    DWORD code;
    bool ended = platform::os().GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    return ended ? (int)code : EXIT_FAILED;
}

}  // namespace

BOOL CLauncherApp::InitInstance() {
    options::LauncherOptions options =
        options::ReadLauncherOptions(platform::os().GetCommandLineW());
    if (options.help) {
        ShowUsage();
        return FALSE;
    }
    Enable3dControlsStatic();
    CLauncherDlg dlg;
    dlg.m_bSilent = options.silent;
    dlg.m_pszSetupArgs = options.setupArguments;
    // The main window owns the failure dialog, which is opened without a parent.
    m_pMainWnd = &dlg;
    INT_PTR result = dlg.DoModal();
    // A dialog that never got a window is not cleared by its destruction; dlg goes next.
    m_pMainWnd = nullptr;
    // Supervision ends the dialog with 0, "No" or a close with IDCANCEL, a failure with IDOK.
    if (result == 0)
        m_nExitCode = (int)dlg.m_dwSetupExitCode;
    else if (result == IDCANCEL && dlg.m_hSetupProcess)
        m_nExitCode = ClosedRunStatus(dlg.m_hSetupProcess);
    else
        m_nExitCode = result == IDCANCEL ? EXIT_DECLINED : EXIT_FAILED;
    return FALSE;
}
