// CLauncherApp::InitInstance and theApp, the one application object.
#include "ui/launcher_app.h"

#include "ui/launcher_dlg.h"

CLauncherApp theApp;

BOOL CLauncherApp::InitInstance() {
    Enable3dControlsStatic();
    CLauncherDlg dlg;
    // The main window owns the failure dialog, which is opened without a parent.
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // A dialog that never got a window is not cleared by its destruction; dlg goes next.
    m_pMainWnd = nullptr;
    return FALSE;
}
