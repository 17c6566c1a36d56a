// CLauncherDlg: the launcher's main window and the owner of all run state.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "payload/payload_records.h"
#include "payload/run_failure.h"
#include "payload/run_progress.h"
#include "res/resource.h"
#include "supervision/supervision_step.h"
#include "ui/run_log.h"

// The launcher dialog's controls and run state: a base of its own, so that the dialog's
// constructor zeroes them at once (0, false, null: the idle phase, the work not begun, its
// outcome a failure, no failed step) and then sets only the fields that start otherwise.
struct CLauncherRunState {
    enum { MAX_EXTRACTED = 32 };
    // The run folder's path, ending in a backslash (a heap text, with room for the name of
    // its creation); m_nRunDirLength its length, 0 until the folder exists.
    wchar_t* m_pszRunDir;
    int m_nRunDirLength;
    CStatic m_message;
    CButton m_btnYes;
    CButton m_btnNo;
    CWindow m_bar;  // the progress bar; no window in a template without one
    HICON m_hIcon;
    int m_nPhase;
    HANDLE m_hSetupProcess;  // null until the installer has started, and when not followed
    // Started by the shell without a process to follow: the run ends as if closed.
    bool m_bUnfollowed;
    // The program is a Windows Installer package, started by msiexec.
    bool m_bInstallerPackage;
    // The folder was there before /EXTRACT: it stays, even empty.
    bool m_bKeepFolder;
    // The paths written, files and folders made (those end in a backslash), in the order made:
    // m_extracted until the container's road needs more, then a list on the heap.
    wchar_t** m_paths;
    int m_nExtracted;
    int m_nPathCapacity;
    // The first step that failed before the installer started, for a report.
    payload::RunFailure m_failure;
    // Unattended: the "Yes" sequence at once, no window shown and no failure dialog.
    bool m_bSilent;
    // What the installer is handed after its path: the stored silent arguments (under /S),
    // then the command line's, as typed; null (as before a run is set up) or L"" for none.
    LPCWSTR m_pszStoredArgs;
    LPCWSTR m_pszSetupArgs;
    // The installer's exit code, read when supervision ends; 1 until then.
    DWORD m_dwSetupExitCode;
    // Owned by the work's thread from StartSetup until WM_WORK_DONE: the run folder, the paths
    // written, the failure, the installer's handle and the log; then by the dialog again.
    HANDLE m_hWorker;  // null before the work, or when it ran without a thread
    int m_nWork;
    int m_nOutcome;    // set by the work before it posts its end
    int m_nBarFilled;  // pixels
    // The work's count and the dialog's request to stop, shared while the work runs.
    payload::RunProgress m_progress;
    wchar_t* m_extracted[MAX_EXTRACTED];  // heap texts; null where a path could not be made
};

class CLauncherDlg : public CDialog, public CLauncherRunState {
  public:
    explicit CLauncherDlg(CWnd* pParent = nullptr);
    // Out of line: the compiler's inline copy is not merged across objects and came twice.
    ~CLauncherDlg();

    // The "Yes" sequence's work: not begun, running on its thread, finished.
    enum { WORK_NOT_BEGUN, WORK_RUNNING, WORK_FINISHED };
    // How the work ended: a step failed (until it has ended), the installer started, or it was
    // asked to stop.
    enum { OUTCOME_FAILED, OUTCOME_STARTED, OUTCOME_STOPPED };
    // What the work posts the dialog: its end, and that its count moved.
    enum { WM_WORK_DONE = WM_APP + 1 };

    // The temporary-directory step: creates the run's own folder in the system's temporary
    // path and sets m_pszRunDir to it.
    bool GetTempDirectory();
    // Writes every payload entry into m_pszRunDir (or, `namesOnly`, keeps their paths alone);
    // 1 when all were written and exactly one is named as the program to run, else 0.
    int ExtractPayload(bool namesOnly = false);
    // /EXTRACT=DIR: writes every entry into the folder named by the `length` characters at
    // `folder` (null for an empty name), made when missing, and runs nothing; false, with
    // nothing written, when an entry's name exists there already, or with what it wrote
    // still there for RemoveRunFiles, when a later step failed.
    bool ExtractTo(const wchar_t* folder, int length);
    // Logs the failure, deletes what the run wrote and, unless unattended, shows the failure
    // dialog.
    void ReportFailure();
    // The process's exit status after the dialog ended with `result`.
    int ExitStatus(INT_PTR result);
    // Whether the dialog's `result` is the answer "No" (or Escape, or the close box).
    bool Declined(INT_PTR result) const {
        return result == IDCANCEL && !m_hSetupProcess && !m_bUnfollowed;
    }
    // Deletes every file written and every folder made when empty, last made first, then the
    // run folder when nothing else is left in it.
    void RemoveRunFiles();
    // Starts the installer (the work's last step); false, noted, when it cannot be started.
    bool StartInstaller();
    // Hides the dialog and arms the supervision timer; ends it when nothing can be followed.
    void Supervise();
    // The "Yes" sequence: shows work and starts its steps on a thread of their own.
    void StartSetup();
    // The thread's procedure: runs the steps and posts WM_WORK_DONE.
    static DWORD WINAPI RunWork(LPVOID dialog);
    // The temporary folder, the extraction and the installer's start; an OUTCOME_ value.
    // Inline, defined beside its one caller, RunWork.
    inline int RunSteps();
    // The dialog's answer to the work's end: supervision, or the clean-up and the end.
    void OnWorkDone();
    // The bar's filled width anew from the work's count; repainted when it changed.
    void OnWorkProgress();
    // Logs the installer's end, its exit code, and the wait for its windows that follows (inline,
    // defined beside its one caller, OnTimer).
    inline void LogInstallerEnd();

    // The administrator's log (/LOG=FILE): a line for each step; nothing without one.
    RunLog m_log;
    // The arrays last, so that the members above lie within a short offset of the object.
    // The entry to run, as wrap named it (string IDS_RUN_PROGRAM), else setup.exe.
    char m_szProgram[payload::NAME_BUFFER_BYTES];

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape, the close box, Alt+F4: the work stopped while it runs, else the dialog ended.
    void OnCancel() override;
    void OnClose() { OnCancel(); }
    void OnDrawItem(const DRAWITEMSTRUCT* item);
    // A log-off or shutdown while the work runs stops it, as a cancel does, before the
    // session may end (the question before it is answered as by default: it may).
    void OnEndSession(BOOL ending);
    // Inline, as the message map beside them is their one caller.
    inline void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR nIDEvent);
    inline void OnWindowPosChanging(WINDOWPOS* pos);

    DECLARE_MESSAGE_MAP()
};
