// The launcher dialog minimised on a live window: its icon painted centred over the background
// that the default procedure erases, the drag icon, and no icon of the dialog's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modal_driver.h"
#include "pixels.h"
#include "res/resource.h"
#include "ui/launcher_dlg.h"

namespace {

using test_support::Pixels;

// What the dialog's window procedure saw while it was watched. Minimised, it is given a client
// area as large as its window, as iconic windows had before Windows 95 (Wine gives it none).
struct Watch {
    WNDPROC original = nullptr;
    int paintDepth = 0;
    std::string log;
};
Watch g_watch;

LRESULT CALLBACK Watcher(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCALCSIZE && IsIconic(window)) return 0;
    if (message == WM_ICONERASEBKGND)
        g_watch.log += std::string("icon erase") + (g_watch.paintDepth ? " in paint" : "") +
                       (wParam ? "" : " without dc") + (lParam ? " with lParam" : "") + "; ";
    if (message != WM_PAINT)
        return CallWindowProcA(g_watch.original, window, message, wParam, lParam);
    g_watch.log += IsIconic(window) ? "paint iconic; " : "paint; ";
    ++g_watch.paintDepth;
    LRESULT result = CallWindowProcA(g_watch.original, window, message, wParam, lParam);
    --g_watch.paintDepth;
    return result;
}

// The icon as DrawIcon draws it at (0, 0): the same colour over black and over white marks
// the opaque pixels.
struct IconImage {
    int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
    std::vector<DWORD> colour;
    std::vector<bool> opaque;

    explicit IconImage(HICON icon) {
        Pixels black(width, height), white(width, height);
        RECT all = {0, 0, width, height};
        FillRect(black.dc(), &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        FillRect(white.dc(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        DrawIcon(black.dc(), 0, 0, icon);
        DrawIcon(white.dc(), 0, 0, icon);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                colour.push_back(black.At(x, y));
                opaque.push_back(black.At(x, y) == white.At(x, y));
            }
    }

    // Of the opaque pixels that fall inside `shot` when drawn at (left, top): how many there
    // are, and how many of them `shot` shows in the icon's colour.
    void Compare(const Pixels& shot, int left, int top, int* inside, int* matching) const {
        *inside = *matching = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!opaque[y * width + x] || !shot.Holds(left + x, top + y)) continue;
                ++*inside;
                if (shot.At(left + x, top + y) == colour[y * width + x]) ++*matching;
            }
    }
};

// The dialog's client area as it stands on the screen.
void Capture(HWND dialog, const RECT& client, const Pixels& shot) {
    RECT screen = client;
    MapWindowPoints(dialog, nullptr, (POINT*)&screen, 2);
    test_support::CaptureScreen(screen, shot);
}

struct Seen {
    std::string restoredPaint, minimisedPaint;
    RECT client = {};
    int inside = 0, matching = 0;  // the icon where it belongs
    int shiftedMatching = 0;       // the same test one pixel to the right
    int flooredMatching = 0;       // one pixel up, as a division rounding down would put it
    HICON dragIcon = nullptr, classIcon = nullptr, classSmallIcon = nullptr;
    HICON ownBig = nullptr, ownSmall = nullptr;
};

void Repaint(HWND dialog, std::string* log) {
    g_watch.log.clear();
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    *log = g_watch.log;
}

TEST(LauncherMinimised, PaintsItsIconCentredAndHandsItOutAsTheDragIcon) {
    test_support::LeaveWindowsUnmanaged();
    CLauncherDlg dlg;
    ASSERT_NE(nullptr, dlg.m_hIcon);
    IconImage icon(dlg.m_hIcon);
    Seen seen;
    test_support::ModalDriver driver([&](HWND dialog) {
        g_watch.original = (WNDPROC)SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)Watcher);
        Repaint(dialog, &seen.restoredPaint);
        ShowWindow(dialog, SW_MINIMIZE);
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        GetClientRect(dialog, &seen.client);
        Repaint(dialog, &seen.minimisedPaint);
        Pixels shot(seen.client.right, seen.client.bottom);
        Capture(dialog, seen.client, shot);
        int left = (seen.client.right - icon.width + 1) / 2;
        int top = (seen.client.bottom - icon.height + 1) / 2;
        int inside = 0;
        icon.Compare(shot, left, top, &seen.inside, &seen.matching);
        icon.Compare(shot, left + 1, top, &inside, &seen.shiftedMatching);
        icon.Compare(shot, left, top - 1, &inside, &seen.flooredMatching);
        seen.dragIcon = (HICON)SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0);
        seen.classIcon = (HICON)GetClassLongPtrA(dialog, GCLP_HICON);
        seen.classSmallIcon = (HICON)GetClassLongPtrA(dialog, GCLP_HICONSM);
        seen.ownBig = (HICON)SendMessageA(dialog, WM_GETICON, ICON_BIG, 0);
        seen.ownSmall = (HICON)SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0);
        SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)g_watch.original);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_TRUE(driver.shown());

    // Restored, the dialog paints as any dialog; minimised, the background goes first.
    EXPECT_EQ("paint; ", seen.restoredPaint);
    EXPECT_EQ("paint iconic; icon erase in paint; ", seen.minimisedPaint);
    // The client is wider than the icon and lower: the icon's middle rows show, its top rows
    // cut off by a truncating division ((24 - 32 + 1) / 2 = -3, not -4).
    ASSERT_GT(seen.client.right, icon.width);
    EXPECT_GT(seen.inside, 0);
    EXPECT_EQ(seen.inside, seen.matching);
    EXPECT_LT(seen.shiftedMatching, seen.inside);
    EXPECT_LT(seen.flooredMatching, seen.inside);

    EXPECT_EQ(dlg.m_hIcon, seen.dragIcon);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME)), dlg.m_hIcon);
    // Not made the window's icon, nor its class's: the dialog class is the system's.
    EXPECT_EQ(nullptr, seen.classIcon);
    EXPECT_EQ(nullptr, seen.classSmallIcon);
    EXPECT_EQ(nullptr, seen.ownBig);
    EXPECT_EQ(nullptr, seen.ownSmall);
}

}  // namespace
