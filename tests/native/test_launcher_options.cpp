// The launcher's command line as a table: the program name skipped by the system's rules, its
// own options, and the rest handed on as typed.
#include <gtest/gtest.h>

#include <string>

#include "options/launcher_options.h"

namespace {

// A trace of wide text: its ASCII as it is, anything else as '?'.
std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; *text; ++text) narrow.push_back(*text < 0x80 ? char(*text) : '?');
    return narrow;
}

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
    // Text outside any code page in the rest: passed on as it is.
    {L"launcher.exe /S INSTALLDIR=C:\\\u041C\u044E\u043B\u043B\u0435\u0440", true, false,
     L"INSTALLDIR=C:\\\u041C\u044E\u043B\u043B\u0435\u0440"},
    {L"\"C:\\\u4E00\u6642\\launcher.exe\" /S \u30BB", true, false, L"\u30BB"},
};

TEST(LauncherOptions, SplitsOwnOptionsFromTheInstallersArguments) {
    for (const OptionsCase& c : kCases) {
        SCOPED_TRACE(Narrow(c.commandLine));
        options::LauncherOptions o = options::ReadLauncherOptions(c.commandLine);
        EXPECT_EQ(c.silent, o.silent);
        EXPECT_EQ(c.help, o.help);
        EXPECT_EQ(std::wstring(c.setupArguments), o.setupArguments);
        EXPECT_EQ(nullptr, o.logPath);
        EXPECT_FALSE(o.extract);
    }
}

// The log's spellings: the name it gives (null: no log) and what is left for the installer.
struct LogCase {
    const wchar_t* commandLine;
    const wchar_t* logPath;
    const wchar_t* setupArguments;
};

const LogCase kLogCases[] = {
    // Any letter case.
    {L"l.exe /LOG=setup.log", L"setup.log", L""},
    {L"l.exe /log=setup.log /quiet", L"setup.log", L"/quiet"},
    {L"l.exe /Log=C:\\logs\\s.log", L"C:\\logs\\s.log", L""},
    {L"l.exe /lOg=x", L"x", L""},
    // A name with spaces: the value quoted, or the whole word.
    {L"l.exe /LOG=\"C:\\My Logs\\s.log\" /S", L"C:\\My Logs\\s.log", L""},
    {L"l.exe \"/LOG=C:\\My Logs\\s.log\"\t/quiet", L"C:\\My Logs\\s.log", L"/quiet"},
    {L"l.exe \"/log=a b\"", L"a b", L""},
    // Outside any code page.
    {L"l.exe /LOG=C:\\\u4E00\u6642\\s.log", L"C:\\\u4E00\u6642\\s.log", L""},
    // An empty name gives no log, and is still the launcher's.
    {L"l.exe /LOG= /quiet", nullptr, L"/quiet"},
    {L"l.exe /LOG=\"\" /quiet", nullptr, L"/quiet"},
    {L"l.exe \"/LOG=\"", nullptr, L""},
    // The last one counts; an empty last one ends the log.
    {L"l.exe /LOG=a /LOG=b", L"b", L""},
    {L"l.exe /LOG=a /LOG=", nullptr, L""},
    // Among the other options, in any order.
    {L"l.exe /S /LOG=a /? -- /LOG=b", L"a", L"/LOG=b"},
    // After --, or after the first argument that is not an option, it is the installer's.
    {L"l.exe -- /LOG=a", nullptr, L"/LOG=a"},
    {L"l.exe /quiet /LOG=a", nullptr, L"/quiet /LOG=a"},
    // Not the option: another word, a quote left open, more after the closing quote.
    {L"l.exe /LOG", nullptr, L"/LOG"},
    {L"l.exe /LOGFILE=a", nullptr, L"/LOGFILE=a"},
    {L"l.exe /LOG:a", nullptr, L"/LOG:a"},
    {L"l.exe /L0G=a", nullptr, L"/L0G=a"},
    {L"l.exe -LOG=a", nullptr, L"-LOG=a"},
    {L"l.exe /LOG=\"a b", nullptr, L"/LOG=\"a b"},
    {L"l.exe \"/LOG=a b", nullptr, L"\"/LOG=a b"},
    {L"l.exe /LOG=\"a\"b", nullptr, L"/LOG=\"a\"b"},
    {L"l.exe \"/LOG=a\"b c", nullptr, L"\"/LOG=a\"b c"},
    {L"l.exe /LOG=a\"b\"", nullptr, L"/LOG=a\"b\""},
};

TEST(LauncherOptions, TheLogInEachOfItsSpellings) {
    for (const LogCase& c : kLogCases) {
        SCOPED_TRACE(Narrow(c.commandLine));
        options::LauncherOptions o = options::ReadLauncherOptions(c.commandLine);
        if (!c.logPath) {
            EXPECT_EQ(nullptr, o.logPath);
        } else {
            ASSERT_NE(nullptr, o.logPath);
            EXPECT_EQ(std::wstring(c.logPath), std::wstring(o.logPath, o.logPathLength));
        }
        EXPECT_EQ(std::wstring(c.setupArguments), o.setupArguments);
    }
}

// Which arguments the installer is handed, with silent arguments stored or not: under /S the
// stored ones first, whatever the command line adds after them; never without /S.
TEST(LauncherOptions, StoredSilentArgumentsGoFirstUnderSAndOnlyThere) {
    const wchar_t STORED[] = L"/VERYSILENT";
    const struct {
        const wchar_t* commandLine;
        const wchar_t* stored;  // with STORED stored
        const wchar_t* given;   // from the command line, stored or not
    } cases[] = {
        {L"l.exe /S", STORED, L""},
        {L"l.exe /s /LOG=x", STORED, L""},
        {L"l.exe /S   ", STORED, L""},
        {L"l.exe /S --", STORED, L""},
        {L"l.exe /S -- ", STORED, L""},
        {L"l.exe /S -- /other", STORED, L"/other"},
        {L"l.exe /S /other", STORED, L"/other"},
        {L"l.exe /S /D=C:\\X", STORED, L"/D=C:\\X"},
        {L"l.exe /S -- /D=C:\\X", STORED, L"/D=C:\\X"},
        {L"l.exe /S \"\"", STORED, L"\"\""},
        {L"l.exe /EXTRACT=d /S", STORED, L""},
        {L"l.exe", L"", L""},
        {L"l.exe /quiet", L"", L"/quiet"},
        {L"l.exe -- /S", L"", L"/S"},
        {L"l.exe /quiet /S", L"", L"/quiet /S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.commandLine));
        options::LauncherOptions o = options::ReadLauncherOptions(c.commandLine, STORED);
        EXPECT_EQ(std::wstring(c.stored), o.storedArguments);
        EXPECT_EQ(std::wstring(c.given), o.setupArguments);
        for (const wchar_t* none : {L"", (const wchar_t*)nullptr}) {
            options::LauncherOptions n = options::ReadLauncherOptions(c.commandLine, none);
            EXPECT_EQ(std::wstring(), n.storedArguments);
            EXPECT_EQ(std::wstring(c.given), n.setupArguments);
        }
    }
}

// /EXTRACT=DIR in the spellings of /LOG=: the folder it names (null for an empty name) and
// what is left for the installer.
TEST(LauncherOptions, TheExtractFolderInEachOfItsSpellings) {
    const struct {
        const wchar_t* commandLine;
        bool extract;
        const wchar_t* folder;
        const wchar_t* setupArguments;
    } cases[] = {
        {L"l.exe /EXTRACT=C:\\out", true, L"C:\\out", L""},
        {L"l.exe /extract=out /S", true, L"out", L""},
        {L"l.exe /S /Extract=out", true, L"out", L""},
        {L"l.exe /eXtRaCt=C:\\a\\", true, L"C:\\a\\", L""},
        {L"l.exe /EXTRACT=\"C:\\My Files\\out\" /quiet", true, L"C:\\My Files\\out", L"/quiet"},
        {L"l.exe \"/EXTRACT=C:\\My Files\"\t/S", true, L"C:\\My Files", L""},
        {L"l.exe /EXTRACT=C:\\\u4E00\u6642", true, L"C:\\\u4E00\u6642", L""},
        {L"l.exe /EXTRACT=a /EXTRACT=b", true, L"b", L""},
        // An empty name asks for extraction all the same, and names no folder: it fails.
        {L"l.exe /EXTRACT=", true, nullptr, L""},
        {L"l.exe /EXTRACT=\"\" x", true, nullptr, L"x"},
        // After --, or after the first argument that is not an option, it is the installer's.
        {L"l.exe -- /EXTRACT=a", false, nullptr, L"/EXTRACT=a"},
        {L"l.exe /quiet /EXTRACT=a", false, nullptr, L"/quiet /EXTRACT=a"},
        // Not the option.
        {L"l.exe /EXTRACT", false, nullptr, L"/EXTRACT"},
        {L"l.exe /EXTRACTED=a", false, nullptr, L"/EXTRACTED=a"},
        {L"l.exe /EXTRACT:a", false, nullptr, L"/EXTRACT:a"},
        {L"l.exe -EXTRACT=a", false, nullptr, L"-EXTRACT=a"},
        {L"l.exe /EXTRACT=\"a b", false, nullptr, L"/EXTRACT=\"a b"},
        {L"l.exe /EXTRACT=a\"b\"", false, nullptr, L"/EXTRACT=a\"b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.commandLine));
        options::LauncherOptions o = options::ReadLauncherOptions(c.commandLine);
        EXPECT_EQ(c.extract, o.extract);
        if (!c.folder) {
            EXPECT_EQ(nullptr, o.extractPath);
        } else {
            ASSERT_NE(nullptr, o.extractPath);
            EXPECT_EQ(std::wstring(c.folder), std::wstring(o.extractPath, o.extractPathLength));
        }
        EXPECT_EQ(std::wstring(c.setupArguments), o.setupArguments);
        EXPECT_EQ(nullptr, o.logPath);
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
    EXPECT_EQ(std::wstring(), o.setupArguments);
    EXPECT_EQ(std::wstring(), o.storedArguments);
    EXPECT_EQ(nullptr, o.logPath);
    EXPECT_FALSE(o.extract);
}

}  // namespace
