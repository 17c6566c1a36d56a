// The installer's command line as a table: the path bare or quoted, and the arguments after it.
#include <gtest/gtest.h>

#include <string>

#include "supervision/installer_command.h"

namespace {

struct CommandCase {
    const char* path;
    const char* arguments;
    const char* commandLine;
};

const CommandCase kCases[] = {
    // Without arguments the path stays bare unless a space or a tab would split it.
    {"C:\\Temp\\setup.exe", "", "C:\\Temp\\setup.exe"},
    {"C:\\Temp\\setup.exe", nullptr, "C:\\Temp\\setup.exe"},
    {"C:\\Documents and Settings\\Jo\\Temp\\setup.exe", "",
     "\"C:\\Documents and Settings\\Jo\\Temp\\setup.exe\""},
    {"C:\\Tab\there\\setup.exe", "", "\"C:\\Tab\there\\setup.exe\""},
    // With arguments the path is always quoted, and the arguments follow as given.
    {"C:\\Temp\\setup.exe", "/quiet", "\"C:\\Temp\\setup.exe\" /quiet"},
    {"C:\\My Temp\\setup.exe", "/S \"DIR=C:\\a b\"  x ",
     "\"C:\\My Temp\\setup.exe\" /S \"DIR=C:\\a b\"  x "},
    {"C:\\Temp\\setup.exe", "\"\"", "\"C:\\Temp\\setup.exe\" \"\""},
    {"", "", ""},
};

TEST(InstallerCommandLine, QuotesThePathWhenItMustBeAndAppendsTheArguments) {
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE(c.path);
        InstallerCommandLine line(c.path, c.arguments);
        ASSERT_NE(nullptr, line.Get());
        EXPECT_EQ(std::string(c.commandLine), line.Get());
    }
}

TEST(InstallerCommandLine, IsAWritableCopyOfItsOwn) {
    std::string path = "C:\\Temp\\setup.exe";
    InstallerCommandLine line(path.c_str(), "");
    EXPECT_NE(path.c_str(), line.Get());
    line.Get()[0] = 'D';
    EXPECT_EQ("C:\\Temp\\setup.exe", path);
}

}  // namespace
