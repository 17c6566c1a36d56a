// The "Yes" sequence on a real dialog, through the seam: when the system has no temporary path,
// when the work's thread cannot be made, when the session ends as the work's failure is queued,
// and when a close comes while the installer is being started.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "launcher_driver.h"
#include "modal_driver.h"
#include "res/resource.h"
#include "framework/winapp.h"
#include "platform/os.h"
#include "test_installer.h"
#include "ui/launcher_dlg.h"

namespace {

// No temporary path at all; counts what would touch the payload or the disk.
class NoTempPath : public platform::Os {
  public:
    DWORD GetTempPathW(DWORD, LPWSTR buffer) override {
        ++tempPathCalls;
        buffer[0] = '\0';
        return 0;
    }
    // The dialogs' templates are looked up through the seam too; only the payload counts.
    HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) override {
        if (!IS_INTRESOURCE(type) && std::string(type) == "FILE") ++payloadLookups;
        return Os::FindResourceA(module, name, type);
    }
    HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE templateFile) override {
        ++filesCreated;
        return Os::CreateFileW(path, access, share, security, disposition, flags, templateFile);
    }
    BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) override {
        ++foldersCreated;
        return Os::CreateDirectoryW(path, security);
    }
    int tempPathCalls = 0, payloadLookups = 0, filesCreated = 0, foldersCreated = 0;
};

// What the failure dialog found when it showed.
struct FailureView {
    bool ownedByQuestion = false;
    bool centred = false;
    std::string text;
    bool yesEnabled = true, noEnabled = true;
};

TEST(StartSetup, NoTemporaryPathShowsOneFailureDialogAndEndsWithIdok) {
    NoTempPath fake;
    platform::SetOs(&fake);
    CLauncherDlg dlg;
    // As the application does: the failure dialog, opened without a parent, is owned by it.
    CWinApp app;
    app.m_pMainWnd = &dlg;
    FailureView view;
    int failuresShown = 0;
    std::unique_ptr<test_support::ModalDriver> onFailure;
    test_support::ModalDriver onQuestion([&](HWND question) {
        onFailure.reset(new test_support::ModalDriver([&, question](HWND failure) {
            ++failuresShown;
            view.ownedByQuestion = GetWindow(failure, GW_OWNER) == question;
            RECT rect;
            GetWindowRect(question, &rect);
            view.centred = driver::CentredOn(failure, rect);
            view.text = driver::TextOf(GetDlgItem(question, IDC_MESSAGE));
            view.yesEnabled = IsWindowEnabled(GetDlgItem(question, IDOK));
            view.noEnabled = IsWindowEnabled(GetDlgItem(question, IDCANCEL));
            PostMessageA(failure, WM_COMMAND, IDCANCEL, 0);
        }));
        PostMessageA(question, WM_COMMAND, IDOK, 0);  // "Yes"
    });
    INT_PTR result = dlg.DoModal();
    platform::SetOs(nullptr);

    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1, fake.tempPathCalls);
    EXPECT_EQ(1, failuresShown);
    EXPECT_EQ(0, fake.payloadLookups);
    EXPECT_EQ(0, fake.filesCreated);
    EXPECT_EQ(0, fake.foldersCreated);
    EXPECT_EQ(0, dlg.m_nRunDirLength);
    EXPECT_EQ(payload::STEP_TEMP_PATH, dlg.m_failure.step);
    EXPECT_EQ(0, dlg.m_nExtracted);
    EXPECT_EQ(PHASE_IDLE, dlg.m_nPhase);
    EXPECT_TRUE(view.ownedByQuestion);
    EXPECT_TRUE(view.centred);
    EXPECT_EQ("Working, please wait...", view.text);
    EXPECT_FALSE(view.yesEnabled);
    EXPECT_FALSE(view.noEnabled);
}

// The system as a case stages it: no thread for the work, the session's end told as the work
// posts its end, a close sent while the installer is being started. The payload is the module's;
// the failure dialog, counted as its template is looked up, is closed as it shows.
class StagedOs : public platform::Os {
  public:
    explicit StagedOs(HMODULE payload) : m_payload(payload) {}

    bool noThread = false, endAtDone = false, closeAtStart = false;
    HWND dialog = nullptr;
    std::set<DWORD> workThreads;  // those that began the work and started the installer
    int threadsRefused = 0, failuresOpened = 0;

    HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                        LPVOID parameter, DWORD flags, LPDWORD id) override {
        if (!noThread) return Os::CreateThread(security, stack, start, parameter, flags, id);
        ++threadsRefused;
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DWORD GetTempPathW(DWORD length, LPWSTR buffer) override {
        workThreads.insert(GetCurrentThreadId());
        return Os::GetTempPathW(length, buffer);
    }
    BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // Told before the end is posted, handled before it: the end is queued by the time the
        // dialog has waited for the work.
        if (message == CLauncherDlg::WM_WORK_DONE && endAtDone)
            SendNotifyMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        return Os::PostMessageA(window, message, wParam, lParam);
    }
    BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES ps,
                        LPSECURITY_ATTRIBUTES ts, BOOL inherit, DWORD flags, LPVOID environment,
                        LPCWSTR directory, LPSTARTUPINFOW startup,
                        LPPROCESS_INFORMATION info) override {
        workThreads.insert(GetCurrentThreadId());
        if (closeAtStart) SendMessageA(dialog, WM_CLOSE, 0, 0);
        return Os::CreateProcessW(application, commandLine, ps, ts, inherit, flags, environment,
                                  directory, startup, info);
    }
    HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) override {
        if ((UINT_PTR)type == (UINT_PTR)RT_DIALOG && name == MAKEINTRESOURCEA(IDD_FAILURE_DIALOG)) {
            ++failuresOpened;
            m_closer.reset(new test_support::ModalDriver(
                [](HWND failure) { ::PostMessageA(failure, WM_COMMAND, IDCANCEL, 0); }));
        }
        bool payload = !IS_INTRESOURCE(type) && std::string(type) == "FILE";
        HRSRC found = Os::FindResourceA(payload ? m_payload : module, name, type);
        if (payload && found) m_fromPayload.insert(found);
        return found;
    }
    HGLOBAL LoadResource(HMODULE module, HRSRC resource) override {
        return Os::LoadResource(m_fromPayload.count(resource) ? m_payload : module, resource);
    }
    DWORD SizeofResource(HMODULE module, HRSRC resource) override {
        return Os::SizeofResource(m_fromPayload.count(resource) ? m_payload : module, resource);
    }

  private:
    HMODULE m_payload;
    std::set<HRSRC> m_fromPayload;
    std::unique_ptr<test_support::ModalDriver> m_closer;
};

// The work without a thread of its own runs on the dialog's, to the same end; a session that
// ends while the work's failure is queued opens no dialog and leaves nothing; a close while the
// installer is being started is not taken, and the log says so.
TEST(StartSetup, EveryRoadOfTheWorkEndsAsItsOwnAndLeavesNothing) {
    const char kNotTaken[] = "cancel: not taken, the installer had started";
    const struct {
        const char* what;
        bool noThread, endAtDone, closeAtStart, installerRuns;
        DWORD status;
        int failures;
        std::vector<std::string> logged;
    } cases[] = {
        {"no thread: the installer runs", true, false, false, true, 7, 0, {"start: "}},
        {"no thread: a setup.exe that is no program",
         true,
         false,
         false,
         false,
         1,
         1,
         {"start: failed: ", "clean-up: "}},
        {"the session ends with the failure queued",
         false,
         true,
         false,
         false,
         1,
         0,
         {"start: failed: ", "clean-up: "}},
        {"no thread: the session ends with the failure queued",
         true,
         true,
         false,
         false,
         1,
         0,
         {"start: failed: ", "clean-up: "}},
        {"a close while the installer starts", false, false, true, true, 7, 0, {kNotTaken}},
        {"no thread: a close while the installer starts",
         true,
         false,
         true,
         true,
         7,
         0,
         {kNotTaken}},
    };
    test_support::LeaveWindowsUnmanaged();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ScopedTempDir work, temp;
        std::string report = work.PathOf("report.txt"), log = work.PathOf("run.log");
        test_support::Bytes installer = c.installerRuns ? test_support::TestInstallerBytes()
                                                        : test_support::BytesOf("no program");
        test_support::PayloadModule module(test_support::BuildPayload(
            {{"setup.exe", installer},
             {"setup.cfg", test_support::SettingsFile({{"exit_code", "7"}, {"report", report}})}}));
        ASSERT_TRUE(module.ok());
        // The templates and strings are this program's; the payload alone is the module's.
        AfxSetResourceHandle(GetModuleHandleA(nullptr));
        StagedOs fake(module.module());
        fake.noThread = c.noThread;
        fake.endAtDone = c.endAtDone;
        fake.closeAtStart = c.closeAtStart;
        CLauncherDlg dlg;
        std::wstring logName = test_support::Widen(log);
        dlg.m_log.Open(logName.c_str(), int(logName.size()));
        CWinApp app;
        app.m_pMainWnd = &dlg;
        test_support::ModalDriver onQuestion([&](HWND question) {
            fake.dialog = question;
            PostMessageA(question, WM_COMMAND, IDOK, 0);  // "Yes"
        });
        platform::SetOs(&fake);
        INT_PTR result = dlg.DoModal();
        platform::SetOs(nullptr);
        app.m_pMainWnd = nullptr;

        EXPECT_EQ(c.status, DWORD(dlg.ExitStatus(result)));
        EXPECT_EQ(c.noThread ? 1 : 0, fake.threadsRefused);
        EXPECT_EQ(c.failures, fake.failuresOpened);
        EXPECT_EQ(c.installerRuns, test_support::FileExists(report));
        ASSERT_FALSE(fake.workThreads.empty());
        EXPECT_EQ(c.noThread, fake.workThreads.count(GetCurrentThreadId()) == 1);
        EXPECT_EQ(1u, fake.workThreads.size());
        EXPECT_TRUE(test_support::ListDirectory(temp.path()).empty());
        test_support::Bytes text = test_support::ReadFileBytes(log);
        std::string lines(text.begin(), text.end());
        for (const std::string& line : c.logged)
            EXPECT_NE(std::string::npos, lines.find(line)) << line << " in\n" << lines;
        EXPECT_EQ(c.closeAtStart, lines.find(kNotTaken) != std::string::npos) << lines;
    }
}

}  // namespace
