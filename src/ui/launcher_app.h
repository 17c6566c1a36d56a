// CLauncherApp: the application object, which runs the launcher dialog as its main window.
#pragma once

#include "framework/winapp.h"

class CLauncherApp : public CWinApp {
  public:
    // Out of line: inlined into the global's initialiser, each member's store would take an
    // address of the global, relocated, where the constructor's take offsets from `this`.
    CLauncherApp();

    // Reads the launcher's options and runs the whole launch inside one modal dialog; FALSE,
    // so no message loop follows.
    BOOL InitInstance() override;
    // The process's exit status: the installer's own exit code when it ran, else ours.
    int ExitInstance() override { return m_nExitCode; }

  private:
    int m_nExitCode;
};
