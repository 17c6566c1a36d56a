// The failure dialog as a person meets it: real windows under the dialog manager, read back
// from the live dialog, run over a real owner and dismissed by each of its four ways.
#include <gtest/gtest.h>

#include <string>

#include "framework/winapp.h"
#include "modal_driver.h"
#include "res/resource.h"
#include "ui/failure_dlg.h"

using test_support::ModalDriver;
using test_support::OwnerWindow;
using test_support::WindowCreationCounter;

namespace {

CWinApp g_app;  // the application object whose main window owns parentless dialogs
const int g_unmanaged = (test_support::LeaveWindowsUnmanaged(), 0);

const RECT kOwnerRect = {300, 200, 700, 500};

std::string TextOf(HWND window) {
    char text[128] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Position and size in pixels, each mapped from dialog units on its own as the dialog
// manager maps a control's.
RECT DialogUnits(HWND dialog, int x, int y, int cx, int cy) {
    RECT mapped = {x, y, cx, cy};
    MapDialogRect(dialog, &mapped);
    return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

RECT ClientRectOfChild(HWND dialog, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, (POINT*)&rect, 2);
    return rect;
}

RECT WindowRect(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

RECT WorkArea() {
    RECT rect;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0);
    return rect;
}

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual) {
    if (EqualRect(&expected, &actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected {" << expected.left << "," << expected.top << "," << expected.right << ","
           << expected.bottom << "} got {" << actual.left << "," << actual.top << ","
           << actual.right << "," << actual.bottom << "}";
}

// The owner as the launcher has it: the application's main window, no parent given.
struct MainWindow {
    explicit MainWindow(const RECT& rect) : owner(rect) {
        wrapper.Attach(owner.hwnd());
        g_app.m_pMainWnd = &wrapper;
    }
    ~MainWindow() {
        g_app.m_pMainWnd = nullptr;
        wrapper.Detach();
    }
    OwnerWindow owner;
    CWnd wrapper;
};

}  // namespace

TEST(FailureDlg, LiveDialogCarriesTheTemplate) {
    MainWindow main(kOwnerRect);
    WindowCreationCounter counter;
    CFailureDlg dlg;
    ModalDriver driver([](HWND dialog) {
        EXPECT_EQ("Brelvane 2.0 Setup", TextOf(dialog));
        // The system adds WS_CLIPSIBLINGS to a pop-up and DS_3DLOOK to every dialog.
        EXPECT_EQ(0x80C800C0 | WS_VISIBLE,
                  GetWindowLongA(dialog, GWL_STYLE) & ~(WS_CLIPSIBLINGS | DS_3DLOOK));
        // The modal frame's extended bits follow from DS_MODALFRAME; nothing else is set.
        EXPECT_EQ(0, GetWindowLongA(dialog, GWL_EXSTYLE) &
                         ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT));
        LOGFONTA font = {};
        GetObjectA((HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0), sizeof font, &font);
        EXPECT_STREQ("MS Sans Serif", font.lfFaceName);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), font.lfHeight);
        ReleaseDC(nullptr, screen);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_TRUE(SameRect(DialogUnits(dialog, 0, 0, 186, 50), client));

        struct Control {
            const char* className;
            int id;
            const char* text;
            int x, y, cx, cy;
            DWORD style;
        };
        const Control expected[] = {
            {"Button", IDCANCEL, "Cancel", 67, 30, 50, 14, 0x50010001},
            {"Static", 0xFFFF, "Setup Failed", 10, 10, 165, 15, 0x50020001},
        };
        HWND child = GetWindow(dialog, GW_CHILD);
        for (const Control& control : expected) {
            ASSERT_NE(nullptr, child) << control.text;
            EXPECT_EQ(control.className, ClassOf(child));
            EXPECT_EQ(control.id, GetDlgCtrlID(child));
            EXPECT_EQ(control.text, TextOf(child));
            EXPECT_EQ(control.style, (DWORD)GetWindowLongA(child, GWL_STYLE)) << control.text;
            // The dialog manager gives every control WS_EX_NOPARENTNOTIFY.
            EXPECT_EQ(0, GetWindowLongA(child, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY)
                << control.text;
            EXPECT_TRUE(SameRect(DialogUnits(dialog, control.x, control.y, control.cx, control.cy),
                                 ClientRectOfChild(dialog, child)))
                << control.text;
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(nullptr, child) << "a third control";
        EXPECT_EQ(nullptr, GetDlgItem(dialog, IDOK));
        EXPECT_EQ(GetDlgItem(dialog, IDCANCEL), GetFocus());
        EXPECT_EQ(MAKELONG(IDCANCEL, DC_HASDEFID), (DWORD)SendMessageA(dialog, DM_GETDEFID, 0, 0));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(driver.shown());
    EXPECT_EQ(0, counter.firstDialogStyle() & WS_VISIBLE) << "the template is hidden at first";
}

// Where the dialog stands over owners placed around the screen: centred on the owner (or on
// the work area), else against the edge of the work area that it would cross.
TEST(FailureDlg, CentresOnTheOwnerInsideTheWorkArea) {
    enum Where { CENTRED, AT_LOW_EDGE, AT_HIGH_EDGE };
    const RECT work = WorkArea();
    struct Case {
        const char* name;
        RECT owner;
        bool minimised;
        Where horizontal, vertical;
    } cases[] = {
        {"in the open, odd sums", {301, 200, 700, 501}, false, CENTRED, CENTRED},
        {"past the right and bottom edges",
         {work.right - 100, work.bottom - 50, work.right + 300, work.bottom + 250},
         false,
         AT_HIGH_EDGE,
         AT_HIGH_EDGE},
        {"past the left and top edges",
         {work.left - 300, work.top - 250, work.left + 60, work.top + 40},
         false,
         AT_LOW_EDGE,
         AT_LOW_EDGE},
        {"minimised: centred on the work area", {100, 100, 400, 300}, true, CENTRED, CENTRED},
    };
    for (const Case& c : cases) {
        MainWindow main(c.owner);
        if (c.minimised) ShowWindow(main.owner.hwnd(), SW_MINIMIZE);
        RECT reference = c.minimised ? work : WindowRect(main.owner.hwnd());
        RECT placed = {};
        CFailureDlg dlg;
        ModalDriver driver([&](HWND dialog) {
            placed = WindowRect(dialog);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_EQ(IDCANCEL, dlg.DoModal()) << c.name;
        int width = placed.right - placed.left, height = placed.bottom - placed.top;
        int expectedLeft[] = {(reference.left + reference.right) / 2 - width / 2, work.left,
                              work.right - width};
        int expectedTop[] = {(reference.top + reference.bottom) / 2 - height / 2, work.top,
                             work.bottom - height};
        EXPECT_EQ(expectedLeft[c.horizontal], placed.left) << c.name;
        EXPECT_EQ(expectedTop[c.vertical], placed.top) << c.name;
    }
}

// Enter, Escape, the button and the close box: each ends the run with IDCANCEL, and the owner,
// disabled meanwhile, is enabled and active again.
TEST(FailureDlg, EachWayOfDismissingEndsWithCancel) {
    struct Case {
        const char* name;
        void (*dismiss)(HWND dialog);
    } cases[] = {
        {"Enter", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); }},
        {"Escape", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"the Cancel button",
         [](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }},
        {"the close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        MainWindow main(kOwnerRect);
        ASSERT_EQ(main.owner.hwnd(), GetActiveWindow()) << c.name;
        HWND shown = nullptr;
        bool ownerEnabled = true, dialogActive = false;
        CFailureDlg dlg;
        ModalDriver driver([&](HWND dialog) {
            shown = dialog;
            ownerEnabled = IsWindowEnabled(main.owner.hwnd()) != FALSE;
            dialogActive = GetActiveWindow() == dialog;
            EXPECT_EQ(main.owner.hwnd(), GetWindow(dialog, GW_OWNER)) << c.name;
            c.dismiss(dialog);
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.name;
        EXPECT_TRUE(driver.shown()) << c.name;
        EXPECT_FALSE(ownerEnabled) << c.name;
        EXPECT_TRUE(dialogActive) << c.name;
        EXPECT_FALSE(IsWindow(shown)) << c.name;
        EXPECT_TRUE(IsWindowEnabled(main.owner.hwnd())) << c.name;
        EXPECT_EQ(main.owner.hwnd(), GetActiveWindow()) << c.name;
    }
}

TEST(FailureDlg, MakesNoWindowUnlessRun) {
    WindowCreationCounter counter;
    { CFailureDlg dlg; }
    EXPECT_EQ(0, counter.created());
}
