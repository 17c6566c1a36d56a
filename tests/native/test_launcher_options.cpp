// The launcher's command line as a table: the program name skipped by the system's rules, its
// own options, and the rest handed on as typed.
#include <gtest/gtest.h>

#include <string>

#include "options/launcher_options.h"

namespace {

struct OptionsCase {
    const wchar_t* commandLine;
    bool silent;
    bool help;
    const wchar_t* setupArguments;
};

const OptionsCase kCases[] = {
    // No arguments.
    {L"launcher.exe", false, false, L""},
    {L"\"C:\\Program Files\\launcher.exe\"", false, false, L""},
    {L"launcher.exe   \t ", false, false, L""},
    {L"", false, false, L""},
    // The program name, quoted or not.
    {L"launcher.exe /S", true, false, L""},
    {L"\"C:\\My Files\\launcher.exe\" /S", true, false, L""},
    {L"\"C:\\My Files\\launcher.exe\"/S", true, false, L""},
    {L"\"C:\\My Files\\launcher.exe /S\"", false, false, L""},
    {L"C:\\My\tFiles\\launcher.exe /S", false, false, L"Files\\launcher.exe /S"},
    {L"\"C:\\my /S\\launcher.exe\" /quiet", false, false, L"/quiet"},
    // /S in any letter case, and only as a word of its own.
    {L"launcher.exe /s", true, false, L""},
    {L"launcher.exe /S /s", true, false, L""},
    {L"launcher.exe /Silent", false, false, L"/Silent"},
    {L"launcher.exe /S/quiet", false, false, L"/S/quiet"},
    {L"launcher.exe S", false, false, L"S"},
    {L"launcher.exe -S", false, false, L"-S"},
    {L"launcher.exe \"/S\"", false, false, L"\"/S\""},
    // Help, wherever it stands among the options.
    {L"launcher.exe /?", false, true, L""},
    {L"launcher.exe /S /?", true, true, L""},
    {L"launcher.exe /? /S x", true, true, L"x"},
    {L"launcher.exe x /?", false, false, L"x /?"},
    // The first argument that is not an option starts the rest, kept as typed.
    {L"launcher.exe /S /quiet /norestart", true, false, L"/quiet /norestart"},
    {L"launcher.exe /quiet /S", false, false, L"/quiet /S"},
    {L"launcher.exe /S \"INSTALLDIR=C:\\Program Files\\X\"  /l*v  log.txt ", true, false,
     L"\"INSTALLDIR=C:\\Program Files\\X\"  /l*v  log.txt "},
    {L"launcher.exe /unknown", false, false, L"/unknown"},
    // -- ends the options: what follows goes on, options of ours too.
    {L"launcher.exe -- /S", false, false, L"/S"},
    {L"launcher.exe /S -- /S", true, false, L"/S"},
    {L"launcher.exe /S --", true, false, L""},
    {L"launcher.exe -- -- x", false, false, L"-- x"},
    {L"launcher.exe --x", false, false, L"--x"},
    {L"launcher.exe --\t\"a b\"", false, false, L"\"a b\""},
    // Tabs separate as spaces do.
    {L"launcher.exe\t/S\t/quiet", true, false, L"/quiet"},
    {L"\"launcher.exe\"\t\t/s\targ", true, false, L"arg"},
    // Empty arguments are arguments.
    {L"launcher.exe \"\" /S", false, false, L"\"\" /S"},
    {L"launcher.exe /S \"\"", true, false, L"\"\""},
    {L"launcher.exe /S \"\" \"\"", true, false, L"\"\" \"\""},
    // Unbalanced quotes: a program name without its closing quote takes the whole line.
    {L"\"C:\\launcher.exe /S", false, false, L""},
    {L"\"", false, false, L""},
    {L"launcher.exe /S \"unbalanced arg", true, false, L"\"unbalanced arg"},
    {L"launcher.exe /S a\"b", true, false, L"a\"b"},
    // Text outside any ANSI code page: passed on character for character.
    {L"launcher.exe /S INSTALLDIR=C:\\\u041c\u044e\u043b\u043b\u0435\u0440", true, false,
     L"INSTALLDIR=C:\\\u041c\u044e\u043b\u043b\u0435\u0440"},
};

TEST(LauncherOptions, SplitsOwnOptionsFromTheInstallersArguments) {
    for (const OptionsCase& c : kCases) {
        SCOPED_TRACE(c.commandLine);
        options::LauncherOptions o = options::ReadLauncherOptions(c.commandLine);
        EXPECT_EQ(c.silent, o.silent);
        EXPECT_EQ(c.help, o.help);
        EXPECT_EQ(std::wstring(c.setupArguments), o.setupArguments);
    }
}

TEST(LauncherOptions, TheArgumentsLieInsideTheCommandLine) {
    const wchar_t line[] = L"launcher.exe /S /quiet";
    options::LauncherOptions o = options::ReadLauncherOptions(line);
    EXPECT_EQ(line + 16, o.setupArguments);
}

TEST(LauncherOptions, NoCommandLineAtAll) {
    options::LauncherOptions o = options::ReadLauncherOptions(nullptr);
    EXPECT_FALSE(o.silent);
    EXPECT_FALSE(o.help);
    EXPECT_STREQ(L"", o.setupArguments);
}

}  // namespace
