// A launcher that wrap branded with every setting, run for real: its texts read back from the
// live windows, its icon and version fields through the system, and a supervision that waits
// for the product's own window classes and not for the built-in ones.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "launcher_driver.h"
#include "run_pack.h"
#include "test_installer.h"
#include "test_support.h"

namespace {

using test_support::Bytes;
using test_support::BytesOf;
using test_support::PackEntry;

// The product's texts, in UTF-8 as a release engineer types them, and as UTF-16.
const char TITLE[] = "M\xC3\xBCller B\xC3\xBCro 2.0 Setup";
const wchar_t TITLE_W[] = L"M\u00FCller B\u00FCro 2.0 Setup";
const char PROMPT[] = "M\xC3\xBCller B\xC3\xBCro jetzt installieren?";
const wchar_t PROMPT_W[] = L"M\u00FCller B\u00FCro jetzt installieren?";
const char WORKING[] = "Bitte warten, M\xC3\xBCller & Co. entpacken...";
// A static shows "&&" as one "&": wrap stores it doubled.
const wchar_t WORKING_W[] = L"Bitte warten, M\u00FCller && Co. entpacken...";
const char FAILURE[] = "Einrichtung gescheitert";
const wchar_t FAILURE_W[] = L"Einrichtung gescheitert";

// The product's installer and the engine window it leaves behind.
const char WIZARD_CLASS[] = "MuellerSetupWizard";
const char ENGINE_CLASS[] = "MuellerSetupEngine";

std::wstring TextW(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

int Wrap(const std::vector<std::string>& options, const std::string& out,
         const std::string& package) {
    std::vector<std::string> args = {
        "launcher-pack", "wrap", "-o", out, "--stub", driver::WindowsPath(LAUNCHER_STUB_EXE)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(package);
    std::string errors;
    int status = RunPack(args, &errors);
    EXPECT_EQ(0, status) << errors;
    return status;
}

// Every branding setting there is.
std::vector<std::string> EveryOption() {
    return {"--title",        TITLE,
            "--prompt",       PROMPT,
            "--working",      WORKING,
            "--failure",      FAILURE,
            "--icon",         driver::WindowsPath(BRAND_ICO),
            "--version-info", "FileVersion=2.0.3.41",
            "--version-info", "ProductVersion=2.0",
            "--version-info", "ProductName=M\xC3\xBCller B\xC3\xBCro",
            "--version-info", "CompanyName=M\xC3\xBCller & S\xC3\xB6hne GmbH",
            "--version-info", "FileDescription=M\xC3\xBCller B\xC3\xBCro Setup",
            "--version-info", "LegalCopyright=(c) 2026 M\xC3\xBCller",
            "--version-info", "OriginalFilename=mueller-setup.exe",
            "--wait-window",  WIZARD_CLASS,
            "--wait-window",  ENGINE_CLASS};
}

// What the launcher's windows show: the caption, the question, the working and failure texts.
struct ShownTexts {
    std::wstring title, prompt, working, failure;
};

class BrandedLauncher : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_work.ok()); }

    std::string Package(const std::vector<PackEntry>& entries) {
        std::string folder = m_work.PathOf("package");
        RemoveDirectoryA(folder.c_str());
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const PackEntry& e : entries)
            EXPECT_TRUE(test_support::WriteFileBytes(folder + "\\" + e.name, e.data));
        return folder;
    }

    // Runs a launcher with `options` on a package whose installer cannot start: the question,
    // then after Enter the working text and the failure dialog, all as `shown`; then its /? box.
    void ExpectFailureRun(const std::vector<std::string>& options, const ShownTexts& shown) {
        test_support::ScopedTempDir temp;
        ASSERT_TRUE(temp.ok());
        std::string exe = m_work.PathOf("setup-launcher.exe");
        ASSERT_EQ(0, Wrap(options, exe, Package({{"setup.exe", BytesOf("not a program")}})));
        driver::LauncherProcess run(exe);
        HWND dialog = run.WaitForLauncherDialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(shown.title, TextW(dialog));
        EXPECT_EQ(shown.prompt, TextW(GetDlgItem(dialog, 1001)));
        driver::Activate(dialog);
        driver::PressKey(VK_RETURN);
        HWND failure = run.WaitForFailureDialog();
        ASSERT_NE(nullptr, failure);
        EXPECT_EQ(shown.working, TextW(GetDlgItem(dialog, 1001)));
        EXPECT_EQ(shown.title, TextW(failure));
        EXPECT_EQ(shown.failure, TextW(FindWindowExW(failure, nullptr, L"Static", nullptr)));
        driver::PressKey(VK_ESCAPE);
        DWORD code = 0;
        EXPECT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(1u, code);
        // The /? box carries the title as its caption.
        driver::LauncherProcess help(exe, "/?");
        HWND box = help.WaitForFailureDialog();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(shown.title, TextW(box));
        driver::Activate(box);
        driver::PressKey(VK_RETURN);
        code = 1;
        EXPECT_TRUE(help.WaitForExit(&code));
        EXPECT_EQ(0u, code);
    }

    test_support::ScopedTempDir m_work;
};

std::wstring VersionText(const std::vector<BYTE>& block, const wchar_t* name) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

// The size and the first pixel's colour (0xRRGGBB) of the icon the system loads at `size`.
std::pair<int, COLORREF> LoadedIcon(HMODULE module, int size) {
    HICON icon = (HICON)LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0);
    if (!icon) return {0, 0};
    ICONINFO info = {};
    GetIconInfo(icon, &info);
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(size_t(bitmap.bmWidth) * bitmap.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return {bitmap.bmWidth, pixels.empty() ? 0 : COLORREF(pixels[0] & 0xFFFFFF)};
}

}  // namespace

TEST_F(BrandedLauncher, ShowsItsTextsAndWaitsForItsOwnWindowClasses) {
    test_support::ScopedTempDir temp;  // made last, so it is the TMP that the launcher inherits
    ASSERT_TRUE(temp.ok());
    // A program of no relation to the run holding a window of a built-in class all along; two
    // minutes outlast the run's hang guards.
    test_support::WindowHolder builtIn("Tamberlochvin_Win", 120000);
    ASSERT_TRUE(builtIn.running());
    std::string report = m_work.PathOf("report.txt");
    std::string package = Package(
        {{"setup.exe", test_support::TestInstallerBytes()},
         {"setup.cfg", test_support::SettingsFile({{"mode", "wizard"},
                                                   {"wizard_class", WIZARD_CLASS},
                                                   {"linger_classes", ENGINE_CLASS},
                                                   {"linger_ms", "4000"},
                                                   {"linger_dir", m_work.path()},
                                                   {"install_dir", m_work.PathOf("product")},
                                                   {"report", report}})}});
    std::string exe = m_work.PathOf("mueller-setup.exe");
    ASSERT_EQ(0, Wrap(EveryOption(), exe, package));
    driver::LauncherProcess run(exe);
    HWND dialog = run.WaitForLauncherDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(TITLE_W, TextW(dialog));
    EXPECT_EQ(PROMPT_W, TextW(GetDlgItem(dialog, 1001)));
    driver::Activate(dialog);
    driver::ClickCentre(GetDlgItem(dialog, IDOK));
    ASSERT_TRUE(driver::FinishWizard(WIZARD_CLASS));
    DWORD code = 1;
    ASSERT_TRUE(run.WaitForExit(&code));
    EXPECT_EQ(0u, code);
    // It waited for the engine's window (its files were there when that closed), and ended
    // although a window of a built-in class is still up.
    EXPECT_EQ("present", test_support::ReportValue(report, "files_at_close"));
    EXPECT_NE(nullptr, FindWindowA("Tamberlochvin_Win", nullptr));
    EXPECT_EQ(std::vector<std::string>(), test_support::ListDirectory(temp.path()));
}

TEST_F(BrandedLauncher, ShowsItsWorkingTextAndItsFailureDialog) {
    ExpectFailureRun(EveryOption(), {TITLE_W, PROMPT_W, WORKING_W, FAILURE_W});
}

// An ANSI program shows only what the system's code page holds: this runs in a Japanese
// locale (code page 932) in a ctest entry of its own, and is skipped elsewhere.
TEST_F(BrandedLauncher, ShowsJapaneseTextsOnAJapaneseSystem) {
    if (!getenv("JAPANESE_SYSTEM")) GTEST_SKIP() << "runs in the Japanese locale's entry";
    if (GetACP() != 932)
        GTEST_SKIP() << "this machine lacks the locale ja_JP.UTF-8 (code page " << GetACP()
                     << " here); make it as root: localedef -i ja_JP -f UTF-8 ja_JP.UTF-8";
    ExpectFailureRun(
        {"--title",
         "\xE3\x83\x9F\xE3\x83\xA5\xE3\x83\xA9\xE3\x83\xBC 2.0 "
         "\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97",
         "--prompt",
         "\xE4\xBB\x8A\xE3\x81\x99\xE3\x81\x90\xE3\x82\xA4\xE3\x83\xB3"
         "\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB\xE3\x81\x97\xE3\x81\xBE"
         "\xE3\x81\x99\xE3\x81\x8B?",
         "--working",
         "\xE3\x81\x8A\xE5\xBE\x85\xE3\x81\xA1\xE3\x81\x8F\xE3\x81\xA0"
         "\xE3\x81\x95\xE3\x81\x84...",
         "--failure",
         "\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97"
         "\xE3\x81\x9F"},
        {L"\u30DF\u30E5\u30E9\u30FC 2.0 \u30BB\u30C3\u30C8\u30A2\u30C3\u30D7",
         L"\u4ECA\u3059\u3050\u30A4\u30F3\u30B9\u30C8\u30FC\u30EB\u3057\u307E\u3059\u304B?",
         L"\u304A\u5F85\u3061\u304F\u3060\u3055\u3044...",
         L"\u5931\u6557\u3057\u307E\u3057\u305F"});
}

TEST_F(BrandedLauncher, ItsIconAndVersionFieldsReadBackThroughTheSystem) {
    std::string exe = m_work.PathOf("mueller-setup.exe");
    ASSERT_EQ(0, Wrap(EveryOption(), exe, Package({{"setup.exe", BytesOf("MZ")}})));
    std::wstring path(exe.begin(), exe.end());
    DWORD ignored = 0;
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, DWORD(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", (void**)&fixed, &length));
    EXPECT_EQ(0x00020000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00030029u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00020000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);
    EXPECT_EQ(L"M\u00FCller B\u00FCro", VersionText(block, L"ProductName"));
    EXPECT_EQ(L"2.0.3.41", VersionText(block, L"FileVersion"));
    EXPECT_EQ(L"2.0", VersionText(block, L"ProductVersion"));
    EXPECT_EQ(L"M\u00FCller & S\u00F6hne GmbH", VersionText(block, L"CompanyName"));
    EXPECT_EQ(L"M\u00FCller B\u00FCro Setup", VersionText(block, L"FileDescription"));
    EXPECT_EQ(L"(c) 2026 M\u00FCller", VersionText(block, L"LegalCopyright"));
    EXPECT_EQ(L"mueller-setup.exe", VersionText(block, L"OriginalFilename"));

    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    // Each size the system picks is the .ico's own image: red, green and the blue PNG.
    EXPECT_EQ(std::make_pair(16, COLORREF(0xC81E1E)), LoadedIcon(module, 16));
    EXPECT_EQ(std::make_pair(32, COLORREF(0x1EA01E)), LoadedIcon(module, 32));
    EXPECT_EQ(std::make_pair(256, COLORREF(0x1E1EC8)), LoadedIcon(module, 256));
    FreeLibrary(module);
}
