// The start report: key=value lines, appended so that the window-holding copy can add its own.
#include "report.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lzma/crc32.h"

namespace {

std::string CurrentDirectory() {
    char path[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryA(sizeof path, path);
    // On success the length leaves out the terminator; when the buffer is too small it is the size
    // needed, terminator included. So a length below the buffer size means a whole path, and
    // anything else is reported as empty.
    return std::string(path, length < sizeof path ? length : 0);
}

std::string Variable(const std::string& name) {
    char value[4096];
    DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
    // Zero covers a variable that is missing and one that is set but empty, so the report shows
    // both as <unset>, like a value too long for the buffer.
    if (length == 0 || length >= sizeof value) return "<unset>";
    return std::string(value, length);
}

// Reading the error mode sets it, so it is put back at once.
unsigned ErrorMode() {
    UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

// The parent's inheritable event, named by its handle value: set only if it reached us.
std::string SignalHandle(const std::string& value) {
    if (value.empty()) return "none";
    // Base 0 takes the handle value in decimal or as 0x hex. SetEvent fails when this process has
    // no such event handle, which gives "invalid".
    HANDLE handle = (HANDLE)(UINT_PTR)std::strtoul(value.c_str(), nullptr, 0);
    return SetEvent(handle) ? "signalled" : "invalid";
}

// The arguments as a program that splits its command line the usual way sees them.
void WriteArguments(const std::string& report) {
    AppendReportLine(report, "argc=" + std::to_string(__argc));
    for (int i = 0; i < __argc; ++i)
        AppendReportLine(report, "argv" + std::to_string(i) + "=" + __argv[i]);
}

}  // namespace

void AppendReportLine(const std::string& path, const std::string& line) {
    if (path.empty()) return;
    // Append access alone puts each write at the file's end, whoever wrote last. The file is
    // opened and closed for each line, so it is free for another process in between, and lines
    // already written survive if this process ends early. A line whose open fails is dropped
    // silently.
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(file);
}

void WriteStartReport(const Settings& s) {
    // The ANSI line can lose characters outside the code page; the _utf8 lines carry the same
    // facts whole.
    AppendReportLine(s.report, "command_line=" + std::string(GetCommandLineA()));
    AppendReportLine(s.report, "command_line_utf8=" + Utf8(GetCommandLineW()));
    AppendReportLine(s.report, "module_path_utf8=" + Utf8(OwnPathW()));
    WriteArguments(s.report);
    AppendReportLine(s.report, "current_directory=" + CurrentDirectory());
    AppendReportLine(s.report, "module_path=" + OwnPath());
    AppendReportLine(s.report, "error_mode=" + std::to_string(ErrorMode()));
    AppendReportLine(s.report, "env=" + Variable(s.reportEnv));
    AppendReportLine(s.report, "signal_handle=" + SignalHandle(s.signalHandle));
}

void LeaveFile(const std::string& name) {
    // An older file of that name is emptied first. The 21 below is the text's length without its
    // terminator.
    HANDLE file = CreateFileW(BesideSelfW(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    DWORD written = 0;
    WriteFile(file, "left by the installer", 21, &written, nullptr);
    CloseHandle(file);
}

namespace {

// The system's clock in 100 ns steps, comparable between processes.
unsigned long long Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The cast comes before the shift, so the high half moves up within 64 bits instead of being
    // shifted out of 32.
    return (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime;
}

}  // namespace

void MeetOther(const Settings& s) {
    // Arriving comes before waiting: two installers that each wait for the other's file would
    // otherwise both sit out the full minute.
    if (!s.arriveFile.empty()) {
        HANDLE file = CreateFileA(s.arriveFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    if (s.meetFile.empty()) return;
    bool met = false;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    for (DWORD start = GetTickCount(); !met && GetTickCount() - start < 60000; Sleep(20))
        met = GetFileAttributesA(s.meetFile.c_str()) != INVALID_FILE_ATTRIBUTES;
    AppendReportLine(s.report, std::string("met=") + (met ? "yes" : "no"));
}

void WatchFiles(const Settings& s) {
    bool present = true;
    unsigned long long from = Now();
    DWORD start = GetTickCount();
    // The body runs at least once, so the files are looked at even with a run time of 0. With 120
    // ms it looks at about 0, 50 and 100 ms. Without files to check, the loop only keeps the
    // process running.
    do {
        for (const std::string& name : s.checkFiles)
            present =
                present && GetFileAttributesW(BesideSelfW(name).c_str()) != INVALID_FILE_ATTRIBUTES;
        Sleep(s.runMs < 50 ? s.runMs : 50);
    } while (GetTickCount() - start < s.runMs);
    if (s.checkFiles.empty()) return;
    AppendReportLine(s.report, std::string("files_throughout=") + (present ? "present" : "gone"));
    AppendReportLine(s.report, "watched_from=" + std::to_string(from));
    AppendReportLine(s.report, "watched_to=" + std::to_string(Now()));
}

namespace {

// The size and CRC-32 of a file, read in pieces so that one past 2 GiB needs no more memory.
std::string SizeAndCrc(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // Any failed open ends here, not just an absent file.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    static lzma::Crc32Table table;
    lzma::Crc32Init(&table);
    std::vector<unsigned char> piece(1 << 20);
    uint64_t size = 0;
    uint32_t crc = 0;
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, hence the second test. A file of 2.5
    // MiB takes three filled reads and an empty fourth, the CRC carrying over from piece to piece.
    while (ReadFile(file, piece.data(), DWORD(piece.size()), &got, nullptr) && got) {
        crc = lzma::Crc32Update(table, crc, piece.data(), got);
        size += got;
    }
    CloseHandle(file);
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%08x", (unsigned long long)size, crc);
    return text;
}

}  // namespace

void WriteFileCrcs(const Settings& s) {
    for (const std::string& name : s.crcFiles)
        AppendReportLine(s.report, "crc_" + name + "=" + SizeAndCrc(BesideSelfW(name)));
}

namespace {

void WalkTree(const Settings& s, const std::wstring& folder, const std::wstring& under) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        // In a do-while, continue goes to the condition, so FindNextFileW still moves on. Without
        // this skip the walk would re-enter the same folder or climb to its parent.
        if (name == L"." || name == L"..") continue;
        // `folder` is the full path used for opening, `under` the part below the start that is
        // reported. It is empty at the top, so no path begins with a backslash.
        std::wstring path = under.empty() ? name : under + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            WalkTree(s, folder + L"\\" + name, path);
        else
            AppendReportLine(s.report, "tree " + Utf8(path) + "=" + SizeAndCrc(folder + L"\\" + name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace

void WriteTreeCrcs(const Settings& s) {
    if (!s.crcTree) return;
    std::wstring self = OwnPathW();
    // The last backslash is cut off too, as WalkTree adds its own: C:\t\setup.exe gives C:\t.
    WalkTree(s, self.substr(0, self.rfind(L'\\')), L"");
}
