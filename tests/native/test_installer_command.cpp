// The installer's command line as a table: the path bare or quoted, and the arguments after it.
#include <gtest/gtest.h>

#include <string>

#include "supervision/installer_command.h"

namespace {

struct CommandCase {
    const wchar_t* path;
    const wchar_t* arguments;
    const wchar_t* commandLine;
};

const CommandCase kCases[] = {
    // Without arguments the path stays bare unless a space or a tab would split it.
    {L"C:\\Temp\\setup.exe", L"", L"C:\\Temp\\setup.exe"},
    {L"C:\\Temp\\setup.exe", nullptr, L"C:\\Temp\\setup.exe"},
    {L"C:\\Documents and Settings\\Jo\\Temp\\setup.exe", L"",
     L"\"C:\\Documents and Settings\\Jo\\Temp\\setup.exe\""},
    {L"C:\\Tab\there\\setup.exe", L"", L"\"C:\\Tab\there\\setup.exe\""},
    // With arguments the path is always quoted, and the arguments follow as given.
    {L"C:\\Temp\\setup.exe", L"/quiet", L"\"C:\\Temp\\setup.exe\" /quiet"},
    {L"C:\\My Temp\\setup.exe", L"/S \"DIR=C:\\a b\"  x ",
     L"\"C:\\My Temp\\setup.exe\" /S \"DIR=C:\\a b\"  x "},
    {L"C:\\Temp\\setup.exe", L"\"\"", L"\"C:\\Temp\\setup.exe\" \"\""},
    {L"", L"", L""},
};

TEST(InstallerCommandLine, QuotesThePathWhenItMustBeAndAppendsTheArguments) {
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE(c.path);
        InstallerCommandLine line(c.path, c.arguments);
        ASSERT_NE(nullptr, line.Get());
        EXPECT_EQ(std::wstring(c.commandLine), line.Get());
    }
}

TEST(InstallerCommandLine, IsAWritableCopyOfItsOwn) {
    std::wstring path = L"C:\\Temp\\setup.exe";
    InstallerCommandLine line(path.c_str(), L"");
    EXPECT_NE(path.c_str(), line.Get());
    line.Get()[0] = 'D';
    EXPECT_EQ(L"C:\\Temp\\setup.exe", path);
}

}  // namespace
