// What wrap judges of texts and wait classes, against the system itself: the widest texts it
// accepts fit the live controls and captions of its output, and every class spelling that
// finds the launcher's own dialog is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "image/launcher_brand.h"
#include "image/text_fit.h"
#include "launcher_driver.h"
#include "run_pack.h"
#include "test_support.h"

namespace {

// The question's box and the failure dialog's caption in the stub as built, in dialog units.
const int QUESTION_WIDTH = 205, QUESTION_HEIGHT = 10, CAPTION_WIDTH = 186 - 40;

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The longest run of `c` that wrap's fit accepts in a box `width` units wide.
std::string WidestAccepted(char c, int width, pack::TextFont font) {
    std::string text;
    while (pack::WhyTextDoesNotFit(std::u16string(text.size() + 1, char16_t(c)), width,
                                   QUESTION_HEIGHT, font)
               .empty())
        text.push_back(c);
    return text;
}

// The width in pixels of `text` in `font` on `window`'s screen.
int TextWidth(HWND window, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// The caption's room for its text: the window less its frame, its icon and its close box.
int CaptionRoom(HWND dialog) {
    RECT window = {};
    GetWindowRect(dialog, &window);
    return window.right - window.left - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) -
           GetSystemMetrics(SM_CXSMICON) - GetSystemMetrics(SM_CXSIZE) - 4;
}

HFONT CaptionFont() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfCaptionFont);
}

class TextFit : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        m_package = m_work.PathOf("package");
        CreateDirectoryA(m_package.c_str(), nullptr);
        ASSERT_TRUE(
            test_support::WriteFileBytes(m_package + "\\setup.exe", test_support::BytesOf("MZ")));
    }

    // The status of wrap with `option` `text`, writing `out`.
    int Wrap(const std::string& option, const std::string& text, const std::string& out) {
        std::string errors;
        return RunPack({"launcher-pack", "wrap", "-q", "-o", out, "--stub",
                        driver::WindowsPath(LAUNCHER_STUB_EXE), option, text, m_package},
                       &errors);
    }

    test_support::ScopedTempDir m_work;
    std::string m_package;
};

}  // namespace

// The longest line of each character that the fit takes for the question is shown whole by
// the question's control of a launcher that wrap wrote; wrap takes that line and refuses one
// more character.
TEST_F(TextFit, TheWidestQuestionAcceptedFitsTheLiveControl) {
    std::string exe = m_work.PathOf("fit.exe");
    std::string ms = WidestAccepted('M', QUESTION_WIDTH, pack::TextFont::DIALOG);
    ASSERT_EQ(1, Wrap("--prompt", ms + "M", exe));
    ASSERT_EQ(0, Wrap("--prompt", ms, exe));
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(102), nullptr, Quiet, 0);
    ASSERT_NE(nullptr, dialog);
    HWND control = GetDlgItem(dialog, 1001);
    RECT box = {};
    GetClientRect(control, &box);
    HFONT font = (HFONT)SendMessageW(control, WM_GETFONT, 0, 0);
    wchar_t shown[256] = L"";
    GetWindowTextW(control, shown, 256);
    EXPECT_EQ(std::wstring(ms.begin(), ms.end()), shown);
    for (int c = 0x21; c < 0x7F; ++c) {
        std::string text = WidestAccepted(char(c), QUESTION_WIDTH, pack::TextFont::DIALOG);
        std::wstring wide(text.begin(), text.end());
        SetWindowTextW(control, wide.c_str());
        EXPECT_LE(TextWidth(control, font, wide), box.right)
            << text.size() << " of '" << char(c) << "' in " << box.right << " pixels";
    }
    DestroyWindow(dialog);
    FreeLibrary(module);
}

// The title, in the system's caption font, within the failure dialog's caption.
TEST_F(TextFit, TheWidestTitleAcceptedFitsTheCaption) {
    std::string exe = m_work.PathOf("fit.exe");
    HFONT font = CaptionFont();
    std::string ms = WidestAccepted('M', CAPTION_WIDTH, pack::TextFont::CAPTION);
    ASSERT_EQ(1, Wrap("--title", ms + "M", exe));
    ASSERT_EQ(0, Wrap("--title", ms, exe));
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(132), nullptr, Quiet, 0);
    ASSERT_NE(nullptr, dialog);
    for (int c = 0x21; c < 0x7F; ++c) {
        std::string text = WidestAccepted(char(c), CAPTION_WIDTH, pack::TextFont::CAPTION);
        EXPECT_LE(TextWidth(dialog, font, std::wstring(text.begin(), text.end())),
                  CaptionRoom(dialog))
            << text.size() << " of '" << char(c) << "'";
    }
    DestroyWindow(dialog);
    FreeLibrary(module);
    DeleteObject(font);
}

// FindWindowA takes "#" and decimal digits for an integer atom: each spelling it resolves to the
// dialog class finds a dialog, and each of those wrap refuses (and the low 16 bits as well).
TEST_F(TextFit, EveryClassNameThatFindsADialogIsRefused) {
    const char TITLE[] = "text-fit dialog-class probe";
    HWND dialog = CreateWindowExA(0, MAKEINTATOM(32770), TITLE, WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dialog);
    struct Case {
        std::string name;
        bool findsTheDialog;
        bool refused;
    } cases[] = {
        {"#32770", true, true},       {"#032770", true, true},
        {"#00032770", true, true},    {"#" + std::string(249, '0') + "32770", true, true},
        {"#98306", false, true},  // 32770 + 65536: refused for a system keeping 16 bits
        {"# 32770", false, false},    {"#+32770", false, false},
        {"#32770 ", false, false},    {" #32770", false, false},
        {"#0x8002", false, false},    {"#32770.", false, false},
        {"#4295000066", false, true},  // 32770 + 2 to the 32nd
        {"#32769", false, false},     {"32770", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.findsTheDialog, FindWindowA(c.name.c_str(), TITLE) == dialog) << c.name;
        EXPECT_EQ(c.refused, !pack::WhyWaitClassIsBad(c.name).empty()) << c.name;
    }
    DestroyWindow(dialog);
}
