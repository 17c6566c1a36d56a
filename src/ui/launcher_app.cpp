// CLauncherApp::InitInstance and theApp, the one application object.
#include "ui/launcher_app.h"

#include "options/launcher_options.h"
#include "platform/os.h"
#include "res/resource.h"
#include "ui/launcher_dlg.h"

CLauncherApp theApp;

CLauncherApp::CLauncherApp() : CWinApp(nullptr), m_nExitCode(0) {}

namespace {

// The caption, and the text with the stored silent arguments after it when wrap gave some,
// with the line that names them.
void ShowUsage() {
    HINSTANCE module = AfxGetResourceHandle();
    platform::Os& os = platform::os();
    // Wide, as the templates are: the language's texts on any code page.
    wchar_t caption[256], usage[1024];
    caption[0] = 0;
    os.LoadStringW(module, IDS_USAGE_CAPTION, caption, 256);
    int length = os.LoadStringW(module, IDS_USAGE, usage, 512);
    int line = os.LoadStringW(module, IDS_USAGE_SILENT, usage + length, 256);
    if (!os.LoadStringW(module, IDS_SILENT_ARGUMENTS, usage + length + line, 256))
        usage[length] = 0;
    ::MessageBoxW(nullptr, usage, caption, MB_OK | MB_ICONINFORMATION);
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
    if (options.extract) {
        // Nothing runs and nothing asks: the files alone, or the failure as for any run.
        bool extracted = dlg.ExtractTo(options.extractPath, options.extractPathLength);
        if (!extracted) dlg.ReportFailure();
        m_nExitCode = extracted ? 0 : 1;
    } else {
        dlg.m_pszStoredArgs = options.storedArguments;
        dlg.m_pszSetupArgs = options.setupArguments;
        // The main window owns the failure dialog, which is opened without a parent.
        m_pMainWnd = &dlg;
        INT_PTR result = dlg.DoModal();
        // A dialog that never got a window is not cleared by its destruction; dlg goes next.
        m_pMainWnd = nullptr;
        m_nExitCode = dlg.ExitStatus(result);
    }
    dlg.m_log.Line("exit: status %u", m_nExitCode);
    return FALSE;
}
