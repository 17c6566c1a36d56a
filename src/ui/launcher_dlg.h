// CLauncherDlg: the launcher's main window and the owner of all run state.
#pragma once

#include "framework/controls.h"
#include "framework/cstring.h"
#include "framework/dialog.h"
#include "resource.h"
#include "supervision/supervision_step.h"

class CLauncherDlg : public CDialog {
  public:
    explicit CLauncherDlg(CWnd* pParent = nullptr);
    // Out of line: the compiler's inline copy is not merged across objects and came twice.
    ~CLauncherDlg() override;

    enum { MAX_EXTRACTED = 32 };

    // The temporary-directory step: sets m_strTempDir, ending in a backslash.
    bool GetTempDirectory();
    // Writes every payload entry into m_strTempDir; 1 when all were written and exactly one
    // is named setup.exe, else 0.
    int ExtractPayload();
    // Starts the installer, hides the dialog and arms the supervision timer.
    bool LaunchInstaller();
    // Reads the window classes to wait for from the string table into m_waitClasses.
    void LoadWaitClasses();
    // The "Yes" sequence.
    void StartSetup();

    CString m_strTempDir;
    CStatic m_message;
    CButton m_btnYes;
    CButton m_btnNo;
    HICON m_hIcon;
    int m_nPhase;
    HANDLE m_hSetupProcess;  // null until the installer has started
    CString m_extracted[MAX_EXTRACTED];
    int m_nExtracted;
    // Unattended: the "Yes" sequence at once, no window shown and no failure dialog.
    bool m_bSilent;
    // What the installer is handed after its path, as typed; never null.
    LPCSTR m_pszSetupArgs;
    // The installer's exit code, read when supervision ends; 1 until then.
    DWORD m_dwSetupExitCode;
    CString m_waitClasses[MAX_WAIT_CLASSES];
    int m_nWaitClasses;  // 0: the built-in classes apply

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR nIDEvent);
    void OnWindowPosChanging(WINDOWPOS* pos);

    DECLARE_MESSAGE_MAP()
};
