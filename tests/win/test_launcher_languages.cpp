// A launcher with the texts of several languages, run for real in the locale its ctest entry
// sets: Windows' resource loader shows the user's language, or the base one for a language the
// launcher lacks, on the question, its buttons, the working text, the failure dialog and /?,
// also where the system's code page is not the language's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "launcher_driver.h"
#include "run_pack.h"
#include "test_support.h"

namespace {

// The settings file: the base language's texts, then three sections.
const char SETTINGS[] =
    "title = Acme Widgets 2026 Setup\n"
    "prompt = Install Acme Widgets now?\n"
    "working = Please wait...\n"
    "failure = Setup failed.\n"
    "usage = /S\\tno questions\\n/?\\tthis help\n"
    "[de]\n"
    "title = Acme Widgets 2026 Einrichtung\n"
    "prompt = Acme Widgets jetzt installieren? Es dauert nur eine Minute.\n"
    "working = Bitte warten...\n"
    "failure = Die Einrichtung ist gescheitert.\n"
    "yes = &Ja\n"
    "no = &Nein\n"
    "cancel = Abbrechen\n"
    "usage = /S\\tohne Fragen\\n/?\\tdiese Hilfe\n"
    "[ja]\n"
    "title = Acme \xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\n"
    "prompt = \xE4\xBB\x8A\xE3\x81\x99\xE3\x81\x90\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83"
    "\x88\xE3\x83\xBC\xE3\x83\xAB\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B?\n"
    "working = \xE3\x81\x8A\xE5\xBE\x85\xE3\x81\xA1\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81"
    "\x84...\n"
    "failure = \xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\n"
    "yes = \xE3\x81\xAF\xE3\x81\x84\n"
    "no = \xE3\x81\x84\xE3\x81\x84\xE3\x81\x88\n"
    "cancel = \xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB\n"
    "usage = /S\\t\xE8\xB3\xAA\xE5\x95\x8F\xE3\x81\xAA\xE3\x81\x97\n"
    "[fr-CA]\n"
    "title = Installation d'Acme Widgets 2026\n"
    "prompt = Voulez-vous installer Acme Widgets maintenant?\n"
    "working = Veuillez patienter...\n"
    "failure = L'installation a \xC3\xA9\x63hou\xC3\xA9.\n"
    "yes = &Oui\n"
    "no = &Non\n"
    "cancel = Annuler\n"
    "usage = /S\\tsans questions\\n/?\\tcette aide\n";

// What one language shows: caption, question, buttons, working text, failure text and button,
// and the /? box's text (tabs and line breaks as the box is handed them).
struct Shown {
    const char* language;
    std::wstring title, prompt, yes, no, working, failure, cancel, usage;
};

const Shown kShown[] = {
    {"base", L"Acme Widgets 2026 Setup", L"Install Acme Widgets now?", L"Yes", L"No",
     L"Please wait...", L"Setup failed.", L"Cancel", L"/S\tno questions\n/?\tthis help"},
    {"de", L"Acme Widgets 2026 Einrichtung",
     L"Acme Widgets jetzt installieren? Es dauert nur eine Minute.", L"&Ja", L"&Nein",
     L"Bitte warten...", L"Die Einrichtung ist gescheitert.", L"Abbrechen",
     L"/S\tohne Fragen\n/?\tdiese Hilfe"},
    {"ja", L"Acme \u30BB\u30C3\u30C8\u30A2\u30C3\u30D7",
     L"\u4ECA\u3059\u3050\u30A4\u30F3\u30B9\u30C8\u30FC\u30EB\u3057\u307E\u3059\u304B?",
     L"\u306F\u3044", L"\u3044\u3044\u3048", L"\u304A\u5F85\u3061\u304F\u3060\u3055\u3044...",
     L"\u5931\u6557\u3057\u307E\u3057\u305F", L"\u30AD\u30E3\u30F3\u30BB\u30EB",
     L"/S\t\u8CEA\u554F\u306A\u3057"},
    {"fr-CA", L"Installation d'Acme Widgets 2026",
     L"Voulez-vous installer Acme Widgets maintenant?", L"&Oui", L"&Non",
     L"Veuillez patienter...", L"L'installation a \u00E9\u0063hou\u00E9.", L"Annuler",
     L"/S\tsans questions\n/?\tcette aide"},
};

std::wstring TextW(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

// The text of the message box's static that holds `part`; "" when none does.
std::wstring BoxText(HWND box, const std::wstring& part) {
    for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(box, child, L"Static", nullptr)) {
        std::wstring text = TextW(child);
        if (text.find(part) != std::wstring::npos) return text;
    }
    return L"";
}

// The texts this locale's entry expects: LAUNCHER_TEST_LANGUAGE names them; null without it.
const Shown* Expected() {
    const char* language = getenv("LAUNCHER_TEST_LANGUAGE");
    for (const Shown& s : kShown) {
        if (language && std::string(language) == s.language) return &s;
    }
    return nullptr;
}

}  // namespace

TEST(LauncherLanguages, EveryWindowSpeaksTheUsersLanguageOrTheBase) {
    const Shown* shown = Expected();
    if (!shown) GTEST_SKIP() << "runs in the entries that set a locale";
    if (std::string(shown->language) == "ja" &&
        PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_JAPANESE)
        GTEST_SKIP() << "this machine lacks the locale ja_JP.UTF-8 (language "
                     << GetUserDefaultUILanguage()
                     << " here); make it as root: localedef -i ja_JP -f UTF-8 ja_JP.UTF-8";
    // The entries that show a language on another code page than its own say which.
    const char* codePage = getenv("LAUNCHER_TEST_CODE_PAGE");
    if (codePage) {
        ASSERT_EQ(UINT(atoi(codePage)), GetACP());
    }
    test_support::ScopedTempDir work;
    ASSERT_TRUE(work.ok());
    std::string package = work.PathOf("package"), settings = work.PathOf("branding.conf");
    ASSERT_TRUE(CreateDirectoryA(package.c_str(), nullptr));
    ASSERT_TRUE(test_support::WriteFileBytes(package + "\\setup.exe",
                                             test_support::BytesOf("not a program")));
    ASSERT_TRUE(test_support::WriteFileBytes(settings, test_support::BytesOf(SETTINGS)));
    std::string exe = work.PathOf("acme-setup.exe"), errors;
    ASSERT_EQ(0, RunPack({"launcher-pack", "wrap", "-q", "-o", exe, "--stub",
                          driver::WindowsPath(LAUNCHER_STUB_EXE), "--settings", settings, package},
                         &errors))
        << errors;

    driver::LauncherProcess run(exe);
    HWND dialog = run.WaitForLauncherDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(shown->title, TextW(dialog));
    EXPECT_EQ(shown->prompt, TextW(GetDlgItem(dialog, 1001)));
    EXPECT_EQ(shown->yes, TextW(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(shown->no, TextW(GetDlgItem(dialog, IDCANCEL)));
    driver::Activate(dialog);
    driver::PressKey(VK_RETURN);
    HWND failure = run.WaitForFailureDialog();
    ASSERT_NE(nullptr, failure);
    EXPECT_EQ(shown->working, TextW(GetDlgItem(dialog, 1001)));
    EXPECT_EQ(shown->title, TextW(failure));
    EXPECT_EQ(shown->failure, TextW(FindWindowExW(failure, nullptr, L"Static", nullptr)));
    EXPECT_EQ(shown->cancel, TextW(GetDlgItem(failure, IDCANCEL)));
    driver::PressKey(VK_ESCAPE);
    DWORD code = 0;
    EXPECT_TRUE(run.WaitForExit(&code));
    EXPECT_EQ(1u, code);

    driver::LauncherProcess help(exe, "/?");
    HWND box = help.WaitForFailureDialog();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(shown->title, TextW(box));
    EXPECT_EQ(0u, BoxText(box, L"/S\t").find(shown->usage)) << BoxText(box, L"/S\t").c_str();
    driver::Activate(box);
    driver::PressKey(VK_RETURN);
    code = 1;
    EXPECT_TRUE(help.WaitForExit(&code));
    EXPECT_EQ(0u, code);
}
