// The installer's command line as a table: the path bare or quoted, and the arguments after it:
// the stored ones, the command line's, and for a package msiexec's /i.
#include <gtest/gtest.h>

#include <string>

#include "supervision/installer_command.h"

namespace {

struct CommandCase {
    const wchar_t* program;
    const wchar_t* package;
    const wchar_t* stored;
    const wchar_t* given;
    const wchar_t* commandLine;
    const wchar_t* arguments;  // what follows the program and its space
};

const CommandCase kCases[] = {
    // Without arguments the path stays bare unless a space or a tab would split it.
    {L"C:\\Temp\\setup.exe", nullptr, L"", L"", L"C:\\Temp\\setup.exe", L""},
    {L"C:\\Temp\\setup.exe", nullptr, nullptr, nullptr, L"C:\\Temp\\setup.exe", L""},
    {L"C:\\Documents and Settings\\Jo\\Temp\\setup.exe", nullptr, L"", L"",
     L"\"C:\\Documents and Settings\\Jo\\Temp\\setup.exe\"", L""},
    {L"C:\\Tab\there\\setup.exe", nullptr, L"", L"", L"\"C:\\Tab\there\\setup.exe\"", L""},
    // With arguments the path is always quoted, and the arguments follow as given.
    {L"C:\\Temp\\setup.exe", nullptr, L"", L"/quiet", L"\"C:\\Temp\\setup.exe\" /quiet", L"/quiet"},
    {L"C:\\My Temp\\setup.exe", nullptr, L"", L"/S \"DIR=C:\\a b\"  x ",
     L"\"C:\\My Temp\\setup.exe\" /S \"DIR=C:\\a b\"  x ", L"/S \"DIR=C:\\a b\"  x "},
    {L"C:\\Temp\\setup.exe", nullptr, L"", L"\"\"", L"\"C:\\Temp\\setup.exe\" \"\"", L"\"\""},
    {L"", nullptr, L"", L"", L"", L""},
    // The stored silent arguments first, then the command line's, one space between.
    {L"C:\\T\\setup.exe", nullptr, L"/S", L"", L"\"C:\\T\\setup.exe\" /S", L"/S"},
    {L"C:\\T\\setup.exe", nullptr, L"/S", L"/D=C:\\X", L"\"C:\\T\\setup.exe\" /S /D=C:\\X",
     L"/S /D=C:\\X"},
    {L"C:\\T\\setup.exe", nullptr, L"/quiet /norestart", L"INSTALLDIR=\"C:\\a b\"",
     L"\"C:\\T\\setup.exe\" /quiet /norestart INSTALLDIR=\"C:\\a b\"",
     L"/quiet /norestart INSTALLDIR=\"C:\\a b\""},
    // A Windows Installer package: msiexec, /i and the package in quotes, then the rest.
    {L"C:\\W\\msiexec.exe", L"C:\\T\\p.msi", L"", L"",
     L"\"C:\\W\\msiexec.exe\" /i \"C:\\T\\p.msi\"", L"/i \"C:\\T\\p.msi\""},
    {L"C:\\W\\msiexec.exe", L"C:\\My T\\p.msi", L"/qn", L"A=1",
     L"\"C:\\W\\msiexec.exe\" /i \"C:\\My T\\p.msi\" /qn A=1", L"/i \"C:\\My T\\p.msi\" /qn A=1"},
};

TEST(InstallerCommandLine, QuotesThePathWhenItMustBeAndAppendsTheArguments) {
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE(c.commandLine);
        InstallerCommandLine line(c.program, c.package, c.stored, c.given);
        ASSERT_NE(nullptr, line.Get());
        EXPECT_EQ(std::wstring(c.commandLine), line.Get());
        EXPECT_EQ(std::wstring(c.arguments), line.Arguments());
    }
}

TEST(InstallerCommandLine, IsAWritableCopyOfItsOwn) {
    std::wstring path = L"C:\\Temp\\setup.exe";
    InstallerCommandLine line(path.c_str(), nullptr, L"", L"");
    EXPECT_NE(path.c_str(), line.Get());
    line.Get()[0] = 'D';
    EXPECT_EQ(L"C:\\Temp\\setup.exe", path);
}

}  // namespace
