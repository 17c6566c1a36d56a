// CDialog's modal rules on real windows: the owner it picks and leaves as it found it, a
// missing template, the message map, data exchange and the end of the run.
#include <gtest/gtest.h>

#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/winapp.h"
#include "modal_driver.h"
#include "res/resource.h"

using test_support::ModalDriver;
using test_support::OwnerWindow;
using test_support::WindowCreationCounter;

namespace {

const RECT kOwnerRect = {100, 100, 500, 400};

CWinApp& App() { return *AfxGetApp(); }

// A dialog on the launcher's template (WS_VISIBLE, Yes = IDOK) that records what reaches it.
class RecordingDialog : public CDialog {
  public:
    explicit RecordingDialog(CWnd* parent = nullptr, UINT id = IDD_LAUNCHER_DIALOG)
        : CDialog(id, parent) {}

    std::string exchanges;  // L for loading, S for saving, in order
    CButton m_btnYes;
    HWND yesWhileRunning = nullptr;
    bool tick = false;  // hide on the first tick, end with 7 on the third
    int ticks = 0;
    bool shownAgain = false;
    bool handDragIconOn = false;  // OnQueryDragIcon leaves the message to Default()

    static HCURSOR OwnDragIcon() { return (HCURSOR)(UINT_PTR)0x1234; }

  protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        yesWhileRunning = m_btnYes.m_hWnd;
        if (tick) SetTimer(m_hWnd, 1, 1, nullptr);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        exchanges += pDX->m_bSaveAndValidate ? 'S' : 'L';
        DDX_Control(pDX, IDOK, m_btnYes);
    }
    void OnTimer(UINT_PTR) {
        if (++ticks == 1) ShowWindow(m_hWnd, SW_HIDE);
        shownAgain = shownAgain || (ticks > 1 && IsWindowVisible(m_hWnd));
        if (ticks < 3) return;
        KillTimer(m_hWnd, 1);
        EndDialog(7);
    }
    HCURSOR OnQueryDragIcon() {
        if (handDragIconOn) Default();
        return OwnDragIcon();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingDialog, CDialog)
ON_WM_TIMER()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

// Names `window` as the application's main window for the object's life.
struct MainWindowIs {
    explicit MainWindowIs(CWnd* window) { App().m_pMainWnd = window; }
    ~MainWindowIs() { App().m_pMainWnd = nullptr; }
};

}  // namespace

// The owner: the parent given, else the main window's last active pop-up; disabled only if it
// was enabled, and left as it was found.
TEST(Dialog, PicksItsOwnerAndLeavesItAsFound) {
    struct Case {
        const char* name;
        bool parentGiven, popupActive, ownerDisabled;
    } cases[] = {
        {"no parent: the main window", false, false, false},
        {"no parent: the main window's last active pop-up", false, true, false},
        {"a parent given wins over the main window", true, false, false},
        {"an owner disabled before stays disabled", false, false, true},
    };
    for (const Case& c : cases) {
        OwnerWindow main(kOwnerRect), parent(kOwnerRect);
        CWnd mainWrapper, parentWrapper;
        mainWrapper.Attach(main.hwnd());
        parentWrapper.Attach(parent.hwnd());
        MainWindowIs named(&mainWrapper);
        HWND popup = CreateWindowExA(0, "Static", "popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150,
                                     150, 200, 100, main.hwnd(), nullptr, nullptr, nullptr);
        SetActiveWindow(c.popupActive ? popup : main.hwnd());
        HWND expected = c.parentGiven ? parent.hwnd() : c.popupActive ? popup : main.hwnd();
        if (c.ownerDisabled) EnableWindow(expected, FALSE);
        HWND owner = nullptr;
        bool enabledDuring = true;
        RecordingDialog dlg(c.parentGiven ? &parentWrapper : nullptr);
        ModalDriver driver([&](HWND dialog) {
            owner = GetWindow(dialog, GW_OWNER);
            enabledDuring = IsWindowEnabled(expected) != FALSE;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.name;
        EXPECT_EQ(expected, owner) << c.name;
        EXPECT_FALSE(enabledDuring) << c.name;
        EXPECT_EQ(!c.ownerDisabled, IsWindowEnabled(expected) != FALSE) << c.name;
        DestroyWindow(popup);
        mainWrapper.Detach();
        parentWrapper.Detach();
    }
}

TEST(Dialog, MissingTemplateGivesMinusOneAndNoWindow) {
    OwnerWindow main(kOwnerRect);
    CWnd wrapper;
    wrapper.Attach(main.hwnd());
    MainWindowIs named(&wrapper);
    WindowCreationCounter counter;
    RecordingDialog dlg(nullptr, 9999);
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_EQ(0, counter.created());
    EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
    EXPECT_EQ("", dlg.exchanges);
    wrapper.Detach();
}

// The main window's own run: no owner, timer ticks routed to OnTimer also while hidden, no
// showing again, EndDialog's code returned; the main-window record and the bound control let
// go of the window when it is destroyed.
TEST(Dialog, RunsHiddenOnTimerTicksUntilEnded) {
    RecordingDialog dlg;
    dlg.tick = true;
    MainWindowIs named(&dlg);
    HWND owner = (HWND)1;
    ModalDriver driver([&](HWND dialog) { owner = GetWindow(dialog, GW_OWNER); });
    EXPECT_EQ(7, dlg.DoModal());
    EXPECT_EQ(nullptr, owner);
    EXPECT_EQ(3, dlg.ticks);
    EXPECT_FALSE(dlg.shownAgain);
    EXPECT_EQ("L", dlg.exchanges);
    EXPECT_NE(nullptr, dlg.yesWhileRunning);
    EXPECT_EQ(nullptr, dlg.m_btnYes.m_hWnd);
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(nullptr, App().m_pMainWnd);
}

// Enter presses the default button IDOK: OnOK saves through data exchange and ends with IDOK.
TEST(Dialog, EnterRunsOnOKWhichSavesAndEndsWithOK) {
    RecordingDialog dlg;
    ModalDriver driver([](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("LS", dlg.exchanges);
}

// A handler's answer reaches the sender; once it calls Default() the dialog manager's does.
TEST(Dialog, HandlerAnswersUnlessItHandsTheMessageOn) {
    for (bool handOn : {false, true}) {
        RecordingDialog dlg;
        dlg.handDragIconOn = handOn;
        LRESULT answer = 0;
        ModalDriver driver([&](HWND dialog) {
            answer = SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(!handOn, answer == (LRESULT)RecordingDialog::OwnDragIcon()) << handOn;
    }
}
