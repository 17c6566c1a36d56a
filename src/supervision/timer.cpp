// CLauncherDlg::OnTimer: one supervision step per tick, answered by the real system.
#include "ui/launcher_dlg.h"

#include "framework/winapp.h"
#include "platform/os.h"
#include "res/resource.h"

static_assert(EXIT_TEST_RUNNING == WAIT_TIMEOUT, "the exit test's running answer");

namespace {

// The supervision step's questions, asked of the system for one dialog.
class DialogSupervision {
  public:
    explicit DialogSupervision(CLauncherDlg& dlg) : m_dlg(dlg) {}

    unsigned long TestProcess() {
        return platform::os().WaitForSingleObject(m_dlg.m_hSetupProcess, 0);
    }

    void RearmTimer(unsigned int period) {
        platform::os().KillTimer(m_dlg.m_hWnd, SUPERVISION_TIMER_ID);
        platform::os().SetTimer(m_dlg.m_hWnd, SUPERVISION_TIMER_ID, period, nullptr);
    }

    bool WindowExists(const char* className) {
        return platform::os().FindWindowA(className, nullptr) != nullptr;
    }

    // The stored classes, read from the string table (IDS_WAIT_CLASS_FIRST on, the step stops
    // at the first one missing), or the built-in ones when none are stored (none for a package
    // that msiexec installs, whose windows are the system's).
    const char* WaitClass(int index) {
        if (!LoadClass(0)) return m_dlg.m_bInstallerPackage ? nullptr : BuiltInWaitClass(index);
        return index < MAX_WAIT_CLASSES && LoadClass(index) ? m_class : nullptr;
    }

    void CleanUp() {
        platform::os().KillTimer(m_dlg.m_hWnd, SUPERVISION_TIMER_ID);
        // The handle is never closed, so the ended process still answers; if not, 1 stays.
        DWORD code;
        if (platform::os().GetExitCodeProcess(m_dlg.m_hSetupProcess, &code))
            m_dlg.m_dwSetupExitCode = code;
        m_dlg.m_log.Line("window-wait: none is left");
        m_dlg.RemoveRunFiles();
        m_dlg.EndDialog(0);
    }

  private:
    bool LoadClass(int index) {
        return ::LoadStringA(AfxGetResourceHandle(), IDS_WAIT_CLASS_FIRST + index, m_class,
                             sizeof m_class) > 0;
    }

    CLauncherDlg& m_dlg;
    char m_class[MAX_WAIT_CLASS_LENGTH + 1];  // the last class read
};

}  // namespace

void CLauncherDlg::LogInstallerEnd() {
    if (!m_log.IsOpen()) return;
    DWORD code = 0;
    platform::os().GetExitCodeProcess(m_hSetupProcess, &code);
    m_log.Line("end: exit code %u", code);
    m_log.Line("window-wait: begun");
}

void CLauncherDlg::OnTimer(UINT_PTR nIDEvent) {
    // Any timer message runs a full step: the identifier is not looked at.
    DialogSupervision system(*this);
    int phase = RunSupervisionStep(m_nPhase, system);
    // The one change of phase: the installer's process was seen to end.
    if (phase != m_nPhase) LogInstallerEnd();
    m_nPhase = phase;
    CDialog::OnTimer(nIDEvent);
}
