// The launcher at work, driven from outside on a package that takes seconds to decode: a dialog
// that keeps answering and moving, a bar that grows to full, a cancel by the close box, Escape
// or the session's end that leaves nothing, and dialogs that draw on every road.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include <windows.h>

#include "launcher_driver.h"
#include "pixels.h"
#include "test_installer.h"
#include "test_support.h"

namespace {

using test_support::Bytes;
using test_support::ListDirectory;
using Names = std::vector<std::string>;

const DWORD DECLINED = 1223;
const DWORD FAILED = 1;
const int IDC_MESSAGE = 1001, IDC_PROGRESS = 1002;

// How many pixels of the screen rectangle `part` have `colour`, or, with `other`, any colour
// but it, as the display shows them now.
int Count(const RECT& part, COLORREF colour, bool other = false) {
    test_support::Pixels shot(part.right - part.left, part.bottom - part.top);
    test_support::CaptureScreen(part, shot);
    DWORD wanted = RGB(GetBValue(colour), GetGValue(colour), GetRValue(colour));
    int count = 0;
    for (int y = 0; y < part.bottom - part.top; ++y)
        for (int x = 0; x < part.right - part.left; ++x)
            if ((shot.At(x, y) == wanted) != other) ++count;
    return count;
}

RECT ScreenRect(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

RECT Inset(RECT rect, int by) {
    InflateRect(&rect, -by, -by);
    return rect;
}

// The filled part of the bar on the screen, in pixels along its middle row.
int BarLength(HWND dialog) {
    RECT bar = ScreenRect(GetDlgItem(dialog, IDC_PROGRESS));
    int middle = (bar.top + bar.bottom) / 2;
    RECT row = {bar.left, middle, bar.right, middle + 1};
    return Count(row, GetSysColor(COLOR_HIGHLIGHT));
}

int BarInside(HWND dialog) {
    RECT bar = ScreenRect(GetDlgItem(dialog, IDC_PROGRESS));
    return bar.right - bar.left - 2;
}

// The disabled "No" shows its label: pixels inside its frame that are not the button's face.
bool NoShowsItsLabel(HWND dialog) {
    RECT inside = Inset(ScreenRect(GetDlgItem(dialog, IDCANCEL)), 3);
    return Count(inside, GetSysColor(COLOR_BTNFACE), true) >= 10;
}

// The failure dialog is drawn: mostly its face colour, its text in place, no black area.
bool FailureIsDrawn(HWND failure) {
    RECT client;
    GetClientRect(failure, &client);
    MapWindowPoints(failure, nullptr, (POINT*)&client, 2);
    int all = (client.right - client.left) * (client.bottom - client.top);
    return Count(client, GetSysColor(COLOR_BTNFACE)) * 2 > all &&
           Count(client, RGB(0, 0, 0)) * 10 < all;
}

// Alt+F4, pressed and released, to the active window.
void PressAltF4() {
    INPUT inputs[4] = {};
    const WORD keys[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, inputs, sizeof(INPUT));
}

// Waits at most `ms` for `reached`, looking every 20 ms: for what must come at once.
bool Within(int ms, const std::function<bool()>& reached) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(ms); Sleep(20))
        if (reached()) return true;
    return reached();
}

// The size of a file, 0 when there is none.
unsigned long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
}

class LauncherWork : public ::testing::Test {
  protected:
    // The test display has no window manager: Wine draws the launchers' captions and close
    // boxes itself, as Windows would, so that a click there lands on a real close box.
    static void DrawOwnFrames() {
        for (const char* exe :
             {"slow.exe", "failing_slow.exe", "failing_stored.exe", "damaged.exe"}) {
            HKEY key;
            std::string path = std::string("Software\\Wine\\AppDefaults\\") + exe + "\\X11 Driver";
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                                     KEY_SET_VALUE, nullptr, &key, nullptr));
            RegSetValueExA(key, "Managed", 0, REG_SZ, (const BYTE*)"N", 2);
            RegCloseKey(key);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        ASSERT_TRUE(m_temp.ok());
        DrawOwnFrames();
        SetEnvironmentVariableA("WORK_TEST_REPORT", Report().c_str());
    }
    void TearDown() override { SetEnvironmentVariableA("WORK_TEST_REPORT", nullptr); }

    std::string Report() const { return m_work.PathOf("report.txt"); }
    std::string Log() const { return m_work.PathOf("run.log"); }
    bool InstallerRan() const { return test_support::FileExists(Report()); }

    // Started with /LOG, its question answered "Yes" by a click; the question's window.
    HWND StartAndAnswerYes(driver::LauncherProcess& run) {
        HWND dialog = run.WaitForLauncherDialog();
        if (!dialog) return nullptr;
        driver::ClickCentre(GetDlgItem(dialog, IDOK));
        return driver::WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)); })
                   ? dialog
                   : nullptr;
    }

    // Waits until the package is being written: a file of it in the run folder has bytes.
    bool WaitUntilWriting() {
        return driver::WaitUntil([&] {
            std::string folder = test_support::RunFolderIn(m_temp.path());
            return !folder.empty() && FileSize(folder + "noise.bin") > (4 << 20);
        });
    }

    std::vector<std::string> LogSteps() const {
        std::ifstream in(Log());
        std::vector<std::string> steps;
        for (std::string line; std::getline(in, line);) {
            size_t at = line.find(' ', 24) + 1;  // past the time and the pid
            steps.push_back(line.substr(at, line.find_last_not_of("\r") + 1 - at));
        }
        return steps;
    }

    test_support::ScopedTempDir m_work;
    test_support::ScopedTempDir m_temp;  // made second, so it is the TMP in force
};

std::string Fixture(const char* name) {
    return driver::WindowsPath(std::string(WORK_DIR "/") + name);
}

// Asked ten times a second while the package is written, the dialog answers each time within
// 200 ms, never counts as hung, moves and repaints; its bar grows, and "No" keeps its label.
TEST_F(LauncherWork, TheDialogAnswersMovesAndShowsTheBarGrowWhileThePackageIsWritten) {
    driver::LauncherProcess run(Fixture("slow.exe"), "/LOG=" + Log());
    HWND dialog = StartAndAnswerYes(run);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(WaitUntilWriting());
    int asked = 0, answered = 0, hung = 0;
    std::vector<int> lengths;
    RECT before = ScreenRect(dialog);
    while (!InstallerRan() && IsWindowVisible(dialog)) {
        DWORD_PTR result;
        ++asked;
        if (SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &result)) ++answered;
        if (IsHungAppWindow(dialog)) ++hung;
        if (asked == 10) {
            // Moved by 40 pixels, and drawn anew where it went.
            SetWindowPos(dialog, nullptr, before.left + 40, before.top + 30, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            EXPECT_EQ(before.left + 40, ScreenRect(dialog).left);
        }
        if (asked >= 12 && asked % 5 == 0 && IsWindowVisible(dialog)) {
            lengths.push_back(BarLength(dialog));
            EXPECT_TRUE(NoShowsItsLabel(dialog)) << asked;
            EXPECT_EQ("Working, please wait...", driver::TextOf(GetDlgItem(dialog, IDC_MESSAGE)));
        }
        Sleep(100);  // the pace of the asking, not a wait for anything
    }
    EXPECT_GE(asked, 20) << "the package took under two seconds: too fast to watch";
    EXPECT_EQ(asked, answered);
    EXPECT_EQ(0, hung);
    ASSERT_GE(lengths.size(), 2u);
    EXPECT_LT(lengths.front(), lengths[lengths.size() - 1]);
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
    DWORD code = 0xDEAD;
    ASSERT_TRUE(run.WaitForExit(&code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(ListDirectory(m_temp.path()).empty());
}

// The failure dialog over the launcher's, drawn at once, the bar full when every byte was
// written, "No" labelled: for a stored and a compressed package whose
// setup.exe is not a program, and for a damaged download.
TEST_F(LauncherWork, TheFailureDialogAndTheNoLabelDrawAtOnceOnEveryRoad) {
    std::string damaged = m_work.PathOf("damaged.exe");
    {
        Bytes bytes = test_support::ReadFileBytes(Fixture("slow.exe"));
        bytes[bytes.size() / 2] ^= 0x55;
        test_support::WriteFileBytes(damaged, bytes);
    }
    const struct {
        const char* what;
        std::string exe;
        bool full;  // every byte written before the failure
    } roads[] = {
        {"stored", Fixture("failing_stored.exe"), true},
        {"compressed", Fixture("failing_slow.exe"), true},
        {"damaged download", damaged, false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        driver::LauncherProcess run(road.exe);
        HWND dialog = StartAndAnswerYes(run);
        ASSERT_NE(nullptr, dialog);
        HWND failure = run.WaitForFailureDialog();
        ASSERT_NE(nullptr, failure);
        EXPECT_TRUE(Within(2000, [&] { return FailureIsDrawn(failure); }));
        // Within the same bound as the failure dialog: the label's repaint is queued as its own.
        EXPECT_TRUE(Within(2000, [&] { return NoShowsItsLabel(dialog); }));
        // The failure dialog stands over the bar: moved below it, the bar shows again.
        RECT under = ScreenRect(dialog);
        SetWindowPos(failure, nullptr, under.left, under.bottom + 10, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (road.full) {
            EXPECT_TRUE(Within(2000, [&] { return BarLength(dialog) == BarInside(dialog); }))
                << BarLength(dialog) << " of " << BarInside(dialog);
        }
        driver::ClickCentre(GetDlgItem(failure, IDCANCEL));
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(FAILED, code);
        EXPECT_TRUE(ListDirectory(m_temp.path()).empty());
    }
}

// Half-way through the package, the close box, Escape, Alt+F4 or the session's end: the launcher
// ends with 1223 within a second, nothing of the run left, the installer never started, no
// failure dialog, and the log says why.
TEST_F(LauncherWork, ACancelWhileThePackageIsWrittenLeavesNothing) {
    const struct {
        const char* what;
        std::function<void(HWND)> cancel;
    } cases[] = {
        {"the close box", [](HWND d) { driver::ClickCloseBox(d); }},
        {"Escape",
         [](HWND d) {
             driver::Activate(d);
             driver::PressKey(VK_ESCAPE);
         }},
        {"Alt+F4",
         [](HWND d) {
             driver::Activate(d);
             PressAltF4();
         }},
        {"the session's end",
         [](HWND d) {
             DWORD_PTR allowed = 0;
             SendMessageTimeoutA(d, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, 0, 5000, &allowed);
             EXPECT_EQ(TRUE, allowed);
             SendMessageTimeoutA(d, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, 0, 5000, nullptr);
         }},
        {"the session's end, told only of it",
         [](HWND d) {
             SendMessageTimeoutA(d, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, 0, 5000, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(Log().c_str());
        driver::LauncherProcess run(Fixture("slow.exe"), "/LOG=" + Log());
        HWND dialog = StartAndAnswerYes(run);
        ASSERT_NE(nullptr, dialog);
        ASSERT_TRUE(WaitUntilWriting());
        DWORD pressed = GetTickCount();
        c.cancel(dialog);
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_LT(GetTickCount() - pressed, 1000u);
        EXPECT_EQ(DECLINED, code);
        EXPECT_EQ(0, run.failureDialogsSeen());
        EXPECT_TRUE(ListDirectory(m_temp.path()).empty());
        EXPECT_FALSE(InstallerRan());
        std::vector<std::string> steps = LogSteps();
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ("cancel: stopped before the installer started", steps[steps.size() - 3]);
        EXPECT_EQ(0u, steps[steps.size() - 2].find("clean-up: ")) << steps[steps.size() - 2];
        EXPECT_NE(std::string::npos, steps[steps.size() - 2].find("the run folder removed"));
        EXPECT_EQ("exit: status 1223", steps.back());
    }
}

}  // namespace
