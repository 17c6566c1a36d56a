// CLauncherDlg::StartSetup, the "Yes" sequence: show work, extract, start, or report failure.
#include "res/resource.h"
#include "ui/failure_dlg.h"
#include "ui/launcher_dlg.h"

void CLauncherDlg::StartSetup() {
    CString working;
    working.LoadString(IDS_WORKING);
    m_message.SetWindowText(working);
    // Disabled for the rest of the run: extraction must not run twice.
    m_btnYes.EnableWindow(FALSE);
    m_btnNo.EnableWindow(FALSE);
    m_log.Line(m_bSilent ? "answer: none asked, /S" : "answer: yes");
    if (GetTempDirectory() && ExtractPayload() && LaunchInstaller()) return;
    ReportFailure();
    CDialog::OnOK();
}

void CLauncherDlg::ReportFailure() {
    CFailureDlg failure;
    m_log.Failure(m_failure);
    // Nothing of a run that never reached its installer is left, to pile up with retries.
    RemoveRunFiles();
    // One report for every failure, none when unattended.
    if (!m_bSilent) failure.DoModal();
}
