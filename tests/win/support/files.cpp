// Whole-file reads and writes, directory listings and removal for tests.
#include <ctype.h>

#include <algorithm>

#include "test_support.h"

namespace test_support {

namespace {

// Lets callers pass a directory with or without its final backslash: "C:\t\" and "C:\t" both
// become "C:\t", so adding "\name" never doubles the separator.
std::string WithoutBackslash(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

std::vector<std::string> ListDirectory(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((WithoutBackslash(directory) + "\\*").c_str(), &found);
    // A directory that cannot be searched, such as a missing one, gives the same empty list as an
    // empty directory.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The file system promises no order of its own, so sorting keeps comparisons in tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Works depth first, because RemoveDirectoryA refuses a directory that still has entries.
// ListDirectory has closed its search handle by the time deletion starts, so no open search holds
// the directory.
void RemoveTree(const std::string& directory) {
    std::string root = WithoutBackslash(directory);
    for (const std::string& name : ListDirectory(root)) {
        std::string path = root + "\\" + name;
        // Read before the next call overwrites them: the directory bit decides below between
        // recursion and deletion. Resetting to normal clears the read-only flag, which would make
        // the deletion fail.
        DWORD attributes = GetFileAttributesA(path.c_str());
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a failed query
        // would pass for a directory.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            RemoveTree(path);
        else
            DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(root.c_str());
}

namespace {

std::wstring ToWide(UINT page, const std::string& text) {
    // The first call only measures and the second fills. Passing the size explicitly leaves the
    // terminating NUL out of the count and carries embedded NULs across; empty text measures 0 and
    // stays empty.
    int length = MultiByteToWideChar(page, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(page, 0, text.data(), (int)text.size(), &wide[0], length);
    return wide;
}

std::string FromWide(UINT page, const std::wstring& wide) {
    int length =
        WideCharToMultiByte(page, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string text(length, '\0');
    WideCharToMultiByte(page, 0, wide.data(), (int)wide.size(), &text[0], length, nullptr, nullptr);
    return text;
}

}  // namespace

std::wstring Widen(const std::string& ansi) { return ToWide(CP_ACP, ansi); }
std::string Narrow(const std::wstring& wide) { return FromWide(CP_ACP, wide); }
std::wstring WidenUtf8(const std::string& utf8) { return ToWide(CP_UTF8, utf8); }
std::string Utf8(const std::wstring& wide) { return FromWide(CP_UTF8, wide); }

bool IsRunFolderIn(const std::string& temp, const std::string& folder) {
    // The 9 is "~lp" (3), five digits and the backslash. With temp "C:\t\" (5 characters), the
    // folder must have 14: the digits are at 8 to 12 and the backslash at 13.
    if (folder.size() != temp.size() + 9 || folder.compare(0, temp.size(), temp) != 0) return false;
    if (folder.compare(temp.size(), 3, "~lp") != 0 || folder.back() != '\\') return false;
    for (size_t i = temp.size() + 3; i < folder.size() - 1; ++i)
        if (!isxdigit((unsigned char)folder[i])) return false;
    return true;
}

std::string RunFolderIn(const std::string& temp) {
    std::vector<std::string> names = ListDirectory(temp);
    // The name is appended directly, so `temp` must end in a backslash. A second entry of any
    // kind, even a plain file, makes the result empty.
    if (names.size() != 1 || !IsRunFolderIn(temp, temp + names[0] + "\\")) return "";
    return temp + names[0] + "\\";
}

// True for directories as well as files.
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Bytes ReadFileBytes(const std::string& path) {
    Bytes bytes;
    // Sharing for writing lets the read succeed while another handle still has the file open for
    // writing, provided that handle shares reading.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    // A failed or short read drops everything, so a caller never gets part of a file. An empty
    // file skips the read and returns the same empty result as a failure.
    if (!bytes.empty() && (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure even when WriteFile itself reports success.
    return ok && written == bytes.size();
}

}  // namespace test_support
