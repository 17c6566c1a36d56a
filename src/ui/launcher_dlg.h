// CLauncherDlg: the launcher's main window and the owner of all run state.
#pragma once

#include "framework/controls.h"
#include "framework/cstring.h"
#include "framework/dialog.h"
#include "payload/run_failure.h"
#include "res/resource.h"
#include "supervision/supervision_step.h"
#include "ui/run_log.h"

class CLauncherDlg : public CDialog {
  public:
    explicit CLauncherDlg(CWnd* pParent = nullptr);
    // Out of line: the compiler's inline copy is not merged across objects and came twice.
    ~CLauncherDlg();

    enum { MAX_EXTRACTED = 32 };

    // The temporary-directory step: creates the run's own folder in the system's temporary
    // path and sets m_pszRunDir to it.
    bool GetTempDirectory();
    // Writes every payload entry into m_pszRunDir; 1 when all were written and exactly one
    // is named setup.exe, else 0.
    int ExtractPayload();
    // Deletes every file written and every folder made when empty, last made first, then the
    // run folder when nothing else is left in it.
    void RemoveRunFiles();
    // Starts the installer, hides the dialog and arms the supervision timer.
    bool LaunchInstaller();
    // Reads the window classes to wait for from the string table into m_waitClasses.
    void LoadWaitClasses();
    // The "Yes" sequence.
    void StartSetup();
    // Logs the installer's end, its exit code, and the wait for its windows that follows.
    void LogInstallerEnd();

    // The run folder's path, ending in a backslash (a heap text, with room for the name of
    // its creation); m_nRunDirLength its length, 0 until the folder exists.
    wchar_t* m_pszRunDir;
    int m_nRunDirLength;
    CStatic m_message;
    CButton m_btnYes;
    CButton m_btnNo;
    HICON m_hIcon;
    int m_nPhase;
    HANDLE m_hSetupProcess;  // null until the installer has started
    // The paths written, files and folders made (those end in a backslash), in the order made:
    // m_extracted until the container's road needs more, then a list on the heap.
    wchar_t** m_paths;
    int m_nExtracted;
    int m_nPathCapacity;
    // The first step that failed before the installer started, for a report.
    payload::RunFailure m_failure;
    // Unattended: the "Yes" sequence at once, no window shown and no failure dialog.
    bool m_bSilent;
    // What the installer is handed after its path, as typed; never null.
    LPCWSTR m_pszSetupArgs;
    // The installer's exit code, read when supervision ends; 1 until then.
    DWORD m_dwSetupExitCode;
    int m_nWaitClasses;  // 0: the built-in classes apply
    // The administrator's log (/LOG=FILE): a line for each step; nothing without one.
    RunLog m_log;
    // The arrays last, so that the members above lie within a short offset of the object.
    CString m_waitClasses[MAX_WAIT_CLASSES];
    wchar_t* m_extracted[MAX_EXTRACTED];  // heap texts; null where a path could not be made

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR nIDEvent);
    void OnWindowPosChanging(WINDOWPOS* pos);

    DECLARE_MESSAGE_MAP()
};
