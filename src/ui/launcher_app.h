// CLauncherApp: the application object, which runs the launcher dialog as its main window.
#pragma once

#include "framework/winapp.h"

class CLauncherApp : public CWinApp {
  public:
    CLauncherApp() : CWinApp(nullptr) {}

    // Runs the whole launch inside one modal dialog; FALSE, so no message loop follows.
    BOOL InitInstance() override;
};
