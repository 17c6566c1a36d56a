// Whole supervised runs for real: the test installer extracted from a real payload, started,
// followed through its process and its lingering windows, and its files deleted after.
#include <gtest/gtest.h>

#include <string>

#include "framework/winapp.h"
#include "run_state.h"
#include "test_installer.h"
#include "ui/launcher_dlg.h"

using namespace test_support;

namespace {

const char kProbeVariable[] = "SUPERVISION_PROBE";
const char kProbeValue[] = "a value with  spaces";

// Runs the Yes sequence's steps once the dialog shows, as the Yes button would, then lets the
// modal loop deliver the ticks; `onTick` sees every supervision tick before the step does.
// The template comes from this executable, the payload from `payload`.
class SupervisedDialog : public CLauncherDlg {
  public:
    explicit SupervisedDialog(const PayloadModule& payload) : m_payload(payload.module()) {}

    bool launched = false;
    bool visibleAfterFailure = false;
    bool timerArmedAfterFailure = false;
    bool shownDuringSupervision = false;
    void (*onTick)(SupervisedDialog&) = nullptr;

    // Hides CDialog's, which is not virtual: the tests run this type's.
    INT_PTR DoModal() {
        AfxSetResourceHandle(GetModuleHandleA(nullptr));
        INT_PTR result = CLauncherDlg::DoModal();
        AfxSetResourceHandle(m_payload);
        return result;
    }

    BOOL OnInitDialog() override {
        CLauncherDlg::OnInitDialog();
        ::SetTimer(m_hWnd, YES_TIMER_ID, 10, nullptr);
        return TRUE;
    }

  protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_TIMER && wParam == YES_TIMER_ID) {
            if (::IsWindowVisible(m_hWnd)) PressYes();
            return TRUE;
        }
        if (message == WM_TIMER && ::IsWindowVisible(m_hWnd)) shownDuringSupervision = true;
        if (message == WM_TIMER && onTick) onTick(*this);
        return CLauncherDlg::OnWndMsg(message, wParam, lParam, pResult);
    }

  private:
    enum { YES_TIMER_ID = 0x5E5 };

    void PressYes() {
        ::KillTimer(m_hWnd, YES_TIMER_ID);
        AfxSetResourceHandle(m_payload);
        bool extracted = GetTempDirectory() && ExtractPayload() == 1;
        AfxSetResourceHandle(GetModuleHandleA(nullptr));
        launched = extracted && StartInstaller();
        if (launched) {
            Supervise();
            return;
        }
        visibleAfterFailure = ::IsWindowVisible(m_hWnd) != FALSE;
        timerArmedAfterFailure = ::KillTimer(m_hWnd, SUPERVISION_TIMER_ID) != FALSE;
        EndDialog(IDABORT);
    }

    HMODULE m_payload;
};

// A temporary directory whose path has spaces, made TMP for the object's life, and a
// working directory beside it that is the current directory meanwhile.
class RunFolders {
  public:
    RunFolders() : temp(root.PathOf("temp with spaces\\")), work(root.PathOf("work dir\\")) {
        CreateDirectoryA(temp.c_str(), nullptr);
        CreateDirectoryA(work.c_str(), nullptr);
        m_environment = new ScopedTempEnvironment(temp);
        GetCurrentDirectoryA(sizeof m_previous, m_previous);
        SetCurrentDirectoryA(work.c_str());
    }
    ~RunFolders() {
        SetCurrentDirectoryA(m_previous);
        delete m_environment;
    }
    std::string Report() const { return work + "report.txt"; }

    ScopedTempDir root;
    std::string temp, work;

  private:
    ScopedTempEnvironment* m_environment;
    char m_previous[MAX_PATH] = "";
};

std::string Lower(std::string text) {
    CharLowerBuffA(&text[0], (DWORD)text.size());
    return text;
}

std::string WithoutBackslash(const std::string& path) { return path.substr(0, path.size() - 1); }

std::string Number(HANDLE handle) { return std::to_string((UINT_PTR)handle); }

TEST(SupervisedRun, FollowsProcessAndLingeringWindowsThenDeletesEveryFile) {
    RunFolders folders;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE event = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    ASSERT_TRUE(event);
    SetEnvironmentVariableA(kProbeVariable, kProbeValue);
    Settings settings = {{"run_ms", "1200"},
                         {"exit_code", "7"},
                         {"linger_classes", "Tamberlochvin_Win,TamberlochvinSetup30"},
                         {"linger_ms", "4000"},
                         {"linger_dir", folders.work},
                         {"delete_file", "doomed.txt"},
                         {"report", folders.Report()},
                         {"report_env", kProbeVariable},
                         {"signal_handle", Number(event)}};
    // Upper-case installer and data entries (two names of one file are refused since each file
    // is made new).
    PayloadModule module(BuildPayload({{"SETUP.EXE", TestInstallerBytes()},
                                       {"setup.cfg", SettingsFile(settings)},
                                       {"DATA.BIN", BytesOf("first")},
                                       {"doomed.txt", BytesOf("the installer removes me")},
                                       {"data2.bin", BytesOf("second")},
                                       {"last.txt", BytesOf("deleted after a failed one")}}));
    ASSERT_TRUE(module.ok());

    SupervisedDialog dlg(module);
    EXPECT_EQ(0, dlg.DoModal());
    SetEnvironmentVariableA(kProbeVariable, nullptr);

    ASSERT_TRUE(dlg.launched);
    EXPECT_FALSE(dlg.shownDuringSupervision);
    // The installer ran from the run's own folder, inside the temporary directory.
    std::string runFolder = RunFolderOf(dlg);
    EXPECT_EQ(folders.temp, runFolder.substr(0, folders.temp.size()));
    std::string setup = runFolder + "setup.exe";
    std::string report = folders.Report();
    // A path with spaces goes in quotes, so the installer's own argv[0] is the whole of it.
    EXPECT_EQ("\"" + setup + "\"", ReportValue(report, "command_line"));
    EXPECT_EQ("1", ReportValue(report, "argc"));
    EXPECT_EQ(setup, ReportValue(report, "argv0"));
    EXPECT_EQ(7u, dlg.m_dwSetupExitCode);
    EXPECT_EQ(Lower(setup), Lower(ReportValue(report, "module_path")));
    EXPECT_EQ(Lower(WithoutBackslash(folders.work)),
              Lower(ReportValue(report, "current_directory")));
    EXPECT_EQ(kProbeValue, ReportValue(report, "env"));
    EXPECT_EQ("signalled", ReportValue(report, "signal_handle"));
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(event, 0));
    // The window holder found every file still there when it closed its last window.
    EXPECT_EQ("present", ReportValue(report, "files_at_close"));
    EXPECT_TRUE(ListDirectory(folders.temp).empty());
    CloseHandle(event);
}

// The unrelated program that holds a window of an installer class, for the tick hook below.
struct UnrelatedHolder {
    WindowHolder* holder = nullptr;
    int checksWhileAlive = 0;
};
UnrelatedHolder g_holder;

// Ends the holder before the second window check: the first must have kept waiting.
void EndHolderBeforeSecondCheck(SupervisedDialog& dlg) {
    if (dlg.m_nPhase != PHASE_WAIT_WINDOWS || !g_holder.holder->running()) return;
    if (++g_holder.checksWhileAlive == 2) g_holder.holder->End();
}

TEST(SupervisedRun, WindowOfAnUnrelatedProgramKeepsTheLauncherWaiting) {
    RunFolders folders;
    // A minute is ample: the hook ends it a second or so into the window wait.
    WindowHolder holder("TamberlochvinSetup30", 60000);
    ASSERT_TRUE(holder.running());
    g_holder.holder = &holder;
    PayloadModule module(BuildPayload(
        {{"setup.exe", TestInstallerBytes()}, {"setup.cfg", SettingsFile({{"exit_code", "1"}})}}));
    ASSERT_TRUE(module.ok());

    SupervisedDialog dlg(module);
    dlg.onTick = EndHolderBeforeSecondCheck;
    EXPECT_EQ(0, dlg.DoModal());
    bool endedByTheHook = !holder.running();

    EXPECT_TRUE(dlg.launched);
    EXPECT_TRUE(endedByTheHook) << "the dialog ended while the window was there";
    EXPECT_EQ(2, g_holder.checksWhileAlive);
    EXPECT_TRUE(ListDirectory(folders.temp).empty());
}

// The start alone deletes nothing: the files stay for the "Yes" sequence's failure path.
TEST(SupervisedRun, StartThatFailsLeavesEveryExtractedFileToTheFailurePath) {
    RunFolders folders;
    PayloadModule module(BuildPayload(
        {{"readme.txt", BytesOf("kept")}, {"SETUP.EXE", BytesOf("not a program at all")}}));
    ASSERT_TRUE(module.ok());

    SupervisedDialog dlg(module);
    EXPECT_EQ(IDABORT, dlg.DoModal());

    EXPECT_FALSE(dlg.launched);
    EXPECT_TRUE(dlg.visibleAfterFailure);
    EXPECT_FALSE(dlg.timerArmedAfterFailure);
    EXPECT_EQ(PHASE_IDLE, dlg.m_nPhase);  // supervision never began
    EXPECT_EQ((std::vector<std::string>{"SETUP.EXE", "readme.txt"}),
              ListDirectory(RunFolderOf(dlg)));
    EXPECT_EQ(payload::STEP_START_INSTALLER, dlg.m_failure.step);
    dlg.RemoveRunFiles();
    EXPECT_TRUE(ListDirectory(folders.temp).empty());
}

}  // namespace
