// The "Yes" sequence on a real dialog when the system has no temporary path, through the seam.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "launcher_driver.h"
#include "modal_driver.h"
#include "res/resource.h"
#include "framework/winapp.h"
#include "platform/os.h"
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

}  // namespace
