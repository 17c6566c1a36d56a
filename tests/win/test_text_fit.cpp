// What wrap judges of texts and wait classes, against the system itself: the widest texts it
// accepts fit the live controls and captions of its output, and every class spelling that
// finds the launcher's own dialog is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "image/launcher_brand.h"
#include "image/text_fit.h"
#include "launcher_driver.h"
#include "run_pack.h"
#include "test_support.h"

namespace {

// The question's box and the failure dialog's caption in the stub as built, grown to 1.8 times
// the dialogs' widths (217 and 186 units), in dialog units.
const int QUESTION_WIDTH = 205 + 390 - 217, QUESTION_HEIGHT = 10, CAPTION_WIDTH = 334 - 40;

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::wstring TextW(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

// The longest run of `c` that wrap's fit accepts in a box `width` units wide.
std::string WidestAccepted(char c, int width, pack::TextFont font) {
    std::string text;
    while (pack::CheckTextFits(std::u16string(text.size() + 1, char16_t(c)), width, QUESTION_HEIGHT,
                               font)
               .ok())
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

namespace {

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], int(wide.size())) - 1);
    return wide;
}

std::string Times(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// A control's rectangle in its dialog's client coordinates.
RECT ItemRect(HWND dialog, int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// How far off the client area's centre the buttons `left` to `right` lie, doubled, in pixels.
int OffCentre(HWND dialog, int left, int right) {
    RECT client = {};
    GetClientRect(dialog, &client);
    return ItemRect(dialog, left).left + ItemRect(dialog, right).right - client.right;
}

// The stub's own dialog `id`'s buttons off centre, as OffCentre: the template's layout.
int StubOffCentre(int id, int left, int right) {
    HMODULE module = LoadLibraryExA(LAUNCHER_STUB_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), nullptr, Quiet, 0);
    int off = OffCentre(dialog, left, right);
    DestroyWindow(dialog);
    FreeLibrary(module);
    return off;
}

// Every control inside the client area, and the buttons `left` and `right` (the same for one)
// as centred as the stub has them, to a pixel.
void ExpectLaidOut(HWND dialog, int left, int right, int stubOff, const std::string& what) {
    RECT client = {};
    GetClientRect(dialog, &client);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r = ItemRect(dialog, GetDlgCtrlID(c));
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                    r.bottom <= client.bottom)
            << what << ": control " << GetDlgCtrlID(c) << " outside the dialog";
    }
    EXPECT_LE(abs(OffCentre(dialog, left, right) - stubOff), 2) << what << ": buttons off centre";
}

// The text `shown` whole on `control`: each line within its width, the lines within its height.
void ExpectShownWhole(HWND control, const std::wstring& shown, const std::string& what) {
    RECT box = {};
    GetClientRect(control, &box);
    HFONT font = (HFONT)SendMessageW(control, WM_GETFONT, 0, 0);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    int lines = 0;
    for (size_t from = 0; from <= shown.size(); ++lines) {
        size_t end = std::min(shown.find(L'\n', from), shown.size());
        EXPECT_LE(TextWidth(control, font, shown.substr(from, end - from)), box.right)
            << what << ": line " << lines + 1;
        from = end + 1;
    }
    EXPECT_LE(lines * metrics.tmHeight, box.bottom) << what << ": " << lines << " lines";
}

}  // namespace

// From short texts to the widest and tallest the dialogs grow to, and one past: each fits the
// live windows of the launcher that wrap wrote (every character within its control or caption,
// every control within its dialog, the buttons centred) or is refused with the measure.
TEST_F(TextFit, DialogsGrowToShowEachTextWholeOrRefuseIt) {
    const std::string M56 = std::string(56, 'M'), ZHE = "\xD0\x96", SE = "\xE3\x82\xBB";
    const std::string GERMAN =
        "M\xC3\xB6\x63hten Sie Acme Widgets Professional Enterprise Edition 2026 jetzt "
        "installieren?";
    struct Case {
        const char* option;
        std::string text;
        const char* refusal;  // null when it fits
    } cases[] = {
        {"--prompt", "Install Acme now?", nullptr},
        {"--prompt", GERMAN, nullptr},
        {"--prompt", GERMAN + "\n" + GERMAN + "\n" + GERMAN, nullptr},
        {"--prompt", GERMAN + "\n" + GERMAN + "\n" + GERMAN + "\nx",
         "it has 4 lines where 3 fit"},
        {"--prompt", M56, nullptr},
        {"--prompt", M56 + "M", "57 characters; at most 56 fit"},
        {"--prompt", Times(ZHE, 45), nullptr},
        {"--prompt", Times(ZHE, 46), "46 characters; at most 45 fit"},
        {"--prompt", Times(SE, 42), nullptr},
        {"--prompt", Times(SE, 43), "43 characters; at most 42 fit"},
        {"--failure", GERMAN.substr(0, 60) + "\n" + GERMAN.substr(0, 60), nullptr},
        {"--title", "Acme Widgets Professional Enterprise Edition 2026 Setup", nullptr},
        {"--title", "M\xC3\xBCller B\xC3\xBCro Professional 2026 Einrichtung", nullptr},
        {"--title", std::string(39, 'M'), nullptr},
        {"--title", std::string(40, 'M'), "40 characters; at most 39 fit"},
        {"--title", Times(ZHE, 23), nullptr},
        {"--title", Times(ZHE, 24), "24 characters; at most 23 fit"},
        {"--title", Times(SE, 24), nullptr},
    };
    HFONT captionFont = CaptionFont();
    int questionOff = StubOffCentre(102, IDOK, IDCANCEL);
    int failureOff = StubOffCentre(132, IDCANCEL, IDCANCEL);
    for (const Case& c : cases) {
        std::string exe = m_work.PathOf("grown.exe"), what = c.option + (" " + c.text), errors;
        DeleteFileA(exe.c_str());
        int status = RunPack({"launcher-pack", "wrap", "-q", "-o", exe, "--stub",
                              driver::WindowsPath(LAUNCHER_STUB_EXE), c.option, c.text, m_package},
                             &errors);
        if (c.refusal) {
            EXPECT_EQ(1, status) << what;
            EXPECT_NE(std::string::npos, errors.find(c.refusal)) << what << ": " << errors;
            continue;
        }
        ASSERT_EQ(0, status) << what << ": " << errors;
        HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module);
        HWND question = CreateDialogParamW(module, MAKEINTRESOURCEW(102), nullptr, Quiet, 0);
        HWND failure = CreateDialogParamW(module, MAKEINTRESOURCEW(132), nullptr, Quiet, 0);
        ASSERT_TRUE(question && failure) << what;
        ExpectLaidOut(question, IDOK, IDCANCEL, questionOff, what);
        ExpectLaidOut(failure, IDCANCEL, IDCANCEL, failureOff, what);
        std::wstring text = Wide(c.text);
        if (std::string(c.option) == "--prompt")
            ExpectShownWhole(GetDlgItem(question, 1001), text, what);
        if (std::string(c.option) == "--failure")
            ExpectShownWhole(FindWindowExW(failure, nullptr, L"Static", nullptr), text, what);
        for (HWND dialog : {question, failure}) {
            if (std::string(c.option) != "--title") continue;
            EXPECT_EQ(text, TextW(dialog)) << what;
            EXPECT_LE(TextWidth(dialog, captionFont, text), CaptionRoom(dialog)) << what;
        }
        DestroyWindow(question);
        DestroyWindow(failure);
        FreeLibrary(module);
    }
    DeleteObject(captionFont);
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
        EXPECT_EQ(c.refused, !pack::CheckWaitClassName(c.name).ok()) << c.name;
    }
    DestroyWindow(dialog);
}
