// The launcher's command line as a table: the program name skipped by the system's rules, its
// own options, and the rest handed on as typed.
#include <gtest/gtest.h>

#include <string>

#include "options/launcher_options.h"

namespace {

struct OptionsCase {
    const char* commandLine;
    bool silent;
    bool help;
    const char* setupArguments;
};

const OptionsCase kCases[] = {
    // No arguments.
    {"launcher.exe", false, false, ""},
    {"\"C:\\Program Files\\launcher.exe\"", false, false, ""},
    {"launcher.exe   \t ", false, false, ""},
    {"", false, false, ""},
    // The program name, quoted or not.
    {"launcher.exe /S", true, false, ""},
    {"\"C:\\My Files\\launcher.exe\" /S", true, false, ""},
    {"\"C:\\My Files\\launcher.exe\"/S", true, false, ""},
    {"\"C:\\My Files\\launcher.exe /S\"", false, false, ""},
    {"C:\\My\tFiles\\launcher.exe /S", false, false, "Files\\launcher.exe /S"},
    {"\"C:\\my /S\\launcher.exe\" /quiet", false, false, "/quiet"},
    // /S in any letter case, and only as a word of its own.
    {"launcher.exe /s", true, false, ""},
    {"launcher.exe /S /s", true, false, ""},
    {"launcher.exe /Silent", false, false, "/Silent"},
    {"launcher.exe /S/quiet", false, false, "/S/quiet"},
    {"launcher.exe S", false, false, "S"},
    {"launcher.exe -S", false, false, "-S"},
    {"launcher.exe \"/S\"", false, false, "\"/S\""},
    // Help, wherever it stands among the options.
    {"launcher.exe /?", false, true, ""},
    {"launcher.exe /S /?", true, true, ""},
    {"launcher.exe /? /S x", true, true, "x"},
    {"launcher.exe x /?", false, false, "x /?"},
    // The first argument that is not an option starts the rest, kept as typed.
    {"launcher.exe /S /quiet /norestart", true, false, "/quiet /norestart"},
    {"launcher.exe /quiet /S", false, false, "/quiet /S"},
    {"launcher.exe /S \"INSTALLDIR=C:\\Program Files\\X\"  /l*v  log.txt ", true, false,
     "\"INSTALLDIR=C:\\Program Files\\X\"  /l*v  log.txt "},
    {"launcher.exe /unknown", false, false, "/unknown"},
    // -- ends the options: what follows goes on, options of ours too.
    {"launcher.exe -- /S", false, false, "/S"},
    {"launcher.exe /S -- /S", true, false, "/S"},
    {"launcher.exe /S --", true, false, ""},
    {"launcher.exe -- -- x", false, false, "-- x"},
    {"launcher.exe --x", false, false, "--x"},
    {"launcher.exe --\t\"a b\"", false, false, "\"a b\""},
    // Tabs separate as spaces do.
    {"launcher.exe\t/S\t/quiet", true, false, "/quiet"},
    {"\"launcher.exe\"\t\t/s\targ", true, false, "arg"},
    // Empty arguments are arguments.
    {"launcher.exe \"\" /S", false, false, "\"\" /S"},
    {"launcher.exe /S \"\"", true, false, "\"\""},
    {"launcher.exe /S \"\" \"\"", true, false, "\"\" \"\""},
    // Unbalanced quotes: a program name without its closing quote takes the whole line.
    {"\"C:\\launcher.exe /S", false, false, ""},
    {"\"", false, false, ""},
    {"launcher.exe /S \"unbalanced arg", true, false, "\"unbalanced arg"},
    {"launcher.exe /S a\"b", true, false, "a\"b"},
    // Double-byte text in the rest: passed on byte for byte.
    {"launcher.exe /S \x83\x5c\x83\x74\x83\x67", true, false, "\x83\x5c\x83\x74\x83\x67"},
};

TEST(LauncherOptions, SplitsOwnOptionsFromTheInstallersArguments) {
    for (const OptionsCase& c : kCases) {
        SCOPED_TRACE(c.commandLine);
        options::LauncherOptions o = options::ReadLauncherOptions(c.commandLine);
        EXPECT_EQ(c.silent, o.silent);
        EXPECT_EQ(c.help, o.help);
        EXPECT_EQ(std::string(c.setupArguments), o.setupArguments);
    }
}

TEST(LauncherOptions, TheArgumentsLieInsideTheCommandLine) {
    const char line[] = "launcher.exe /S /quiet";
    options::LauncherOptions o = options::ReadLauncherOptions(line);
    EXPECT_EQ(line + 16, o.setupArguments);
}

TEST(LauncherOptions, NoCommandLineAtAll) {
    options::LauncherOptions o = options::ReadLauncherOptions(nullptr);
    EXPECT_FALSE(o.silent);
    EXPECT_FALSE(o.help);
    EXPECT_STREQ("", o.setupArguments);
}

}  // namespace
