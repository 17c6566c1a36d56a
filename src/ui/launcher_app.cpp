// CLauncherApp::InitInstance and theApp, the one application object.
#include "ui/launcher_app.h"

#include "options/launcher_options.h"
#include "platform/os.h"
#include "res/resource.h"
#include "ui/launcher_dlg.h"

CLauncherApp theApp;

CLauncherApp::CLauncherApp() : CWinApp(nullptr), m_nExitCode(0) {}

namespace {

// The system's code for an operation that the user cancelled, 1223.
const int EXIT_DECLINED = ERROR_CANCELLED;
// Setup failed before the installer started.
const int EXIT_FAILED = 1;

// The caption, and the text with the stored silent arguments after it when wrap gave some,
// with the line that names them.
void ShowUsage() {
    HINSTANCE module = AfxGetResourceHandle();
    char caption[256], usage[1024];
    caption[0] = '\0';
    ::LoadStringA(module, IDS_USAGE_CAPTION, caption, sizeof caption);
    int length = ::LoadStringA(module, IDS_USAGE, usage, 512);
    int line = ::LoadStringA(module, IDS_USAGE_SILENT, usage + length, 256);
    if (!::LoadStringA(module, IDS_SILENT_ARGUMENTS, usage + length + line, 256))
        usage[length] = '\0';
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
    // The silent arguments that wrap stored; L"" when there are none.
    wchar_t silentArguments[MAX_SILENT_ARGUMENTS_LENGTH + 1];
    silentArguments[0] = 0;
    platform::os().LoadStringW(AfxGetResourceHandle(), IDS_SILENT_ARGUMENTS, silentArguments,
                               MAX_SILENT_ARGUMENTS_LENGTH + 1);
    options::LauncherOptions options =
        options::ReadLauncherOptions(platform::os().GetCommandLineW(), silentArguments);
    if (options.help) {
        ShowUsage();
        return FALSE;
    }
    Enable3dControlsStatic();
    CLauncherDlg dlg;
    // Opened before the run folder exists, so the log is never inside it.
    dlg.m_log.Open(options.logPath, options.logPathLength);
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
    dlg.m_log.Line("exit: status %u", m_nExitCode);
    return FALSE;
}
