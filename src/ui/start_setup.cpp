// CLauncherDlg's "Yes" sequence: its steps on a thread of their own, which owns the run's
// state while they run and tells the dialog by posted messages; the dialog's answer to them.
#include "framework/winapp.h"
#include "platform/os.h"
#include "res/resource.h"
#include "ui/failure_dlg.h"
#include "ui/launcher_dlg.h"

void CLauncherDlg::StartSetup() {
    platform::Os& os = platform::os();
    // Wide, as the templates are: the language's text on any code page.
    wchar_t working[256];
    working[0] = 0;
    os.LoadStringW(AfxGetResourceHandle(), IDS_WORKING, working, 256);
    m_message.SetWindowText(working);
    // The focus leaves "Yes" before it is disabled, for the message that a screen reader then
    // reads and for Escape; unattended there is no focus, which would activate the window.
    if (!m_bSilent) ::SetFocus(m_message.m_hWnd);
    // Disabled for the rest of the run: the sequence runs once.
    m_btnYes.EnableWindow(FALSE);
    m_btnNo.EnableWindow(FALSE);
    m_log.Line(m_bSilent ? "answer: none asked, /S" : "answer: yes");
    os.ShowWindow(m_bar.m_hWnd, SW_SHOW);
    m_nWork = WORK_RUNNING;
    m_progress.window = m_hWnd;
    m_hWorker = os.CreateThread(nullptr, 0, RunWork, this, 0, nullptr);
    // Without a thread the steps run here, and tell the dialog the same way.
    if (!m_hWorker) RunWork(this);
}

DWORD WINAPI CLauncherDlg::RunWork(LPVOID dialog) {
    CLauncherDlg* self = (CLauncherDlg*)dialog;
    self->m_nOutcome = self->RunSteps();
    platform::os().PostMessageA(self->m_hWnd, WM_WORK_DONE, 0, 0);
    return 0;
}

int CLauncherDlg::RunSteps() {
    // A stop asked for after the last piece still comes before the installer.
    if (GetTempDirectory() && ExtractPayload() && !m_progress.stop && StartInstaller())
        return OUTCOME_STARTED;
    return m_progress.stop ? OUTCOME_STOPPED : OUTCOME_FAILED;
}

void CLauncherDlg::OnWorkDone() {
    // The end of the session may have finished the work already.
    if (m_nWork != WORK_RUNNING) return;
    m_nWork = WORK_FINISHED;
    OnWorkProgress();
    if (m_nOutcome == OUTCOME_STARTED) {
        // A close while it was being started came too late: the installer runs and is followed.
        if (m_progress.stop) m_log.Line("cancel: not taken, the installer had started");
        Supervise();
        return;
    }
    if (m_nOutcome == OUTCOME_STOPPED) {
        m_log.Line("cancel: stopped before the installer started");
        // Nothing of a run that never reached its installer is left, to pile up with retries.
        RemoveRunFiles();
    } else {
        ReportFailure();
    }
    EndDialog(m_nOutcome == OUTCOME_STOPPED ? IDCANCEL : IDOK);
}

void CLauncherDlg::ReportFailure() {
    CFailureDlg failure;
    m_log.Failure(m_failure);
    // Nothing of a run that never reached its installer is left, to pile up with retries.
    RemoveRunFiles();
    // One report for every failure, none when unattended.
    if (!m_bSilent) failure.DoModal();
}

void CLauncherDlg::OnCancel() {
    // The work stops at its next piece and says so; "No" and the question end at once.
    if (m_nWork == WORK_RUNNING) {
        m_progress.stop = TRUE;
        return;
    }
    if (m_nWork == WORK_NOT_BEGUN) m_log.Line("answer: no");
    CDialog::OnCancel();
}

void CLauncherDlg::OnEndSession(BOOL ending) {
    if (!ending || m_nWork != WORK_RUNNING) return;
    // The process may end once this returns: the work stops and is cleaned up first, and a
    // failure it met opens no dialog, which nobody is left to answer.
    m_progress.stop = TRUE;
    m_bSilent = true;
    platform::os().WaitForSingleObject(m_hWorker, INFINITE);
    OnWorkDone();
}
