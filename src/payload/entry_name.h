// Entry names: the "setup.exe" comparison and the plain-file-name test in an ANSI code page,
// and the one rule for a name's wide path under the run folder.
#pragma once

#include <stdint.h>

namespace payload {

// A range of double-byte capitals and where their small letters begin, as 16-bit characters
// (lead byte high). Capitals first..last fold to lowerFirst + (c - first).
struct CapitalRange {
    uint16_t first;
    uint16_t last;
    uint16_t lowerFirst;
};

// What the comparison needs to know of a code page.
struct CodePage {
    const CapitalRange* capitals;  // double-byte capitals that fold; none in single-byte pages
    int capitalCount;
    bool isLeadByte[256];  // last, so that the others lie within a short offset
};

// A single-byte code page: no lead bytes, no double-byte capitals.
inline void MakeSingleByteCodePage(CodePage* page) {
    for (bool& lead : page->isLeadByte) lead = false;
    page->capitals = nullptr;
    page->capitalCount = 0;
}

// Marks lead bytes first..last (inclusive) of a double-byte code page.
inline void AddLeadByteRange(CodePage* page, unsigned first, unsigned last) {
    for (unsigned b = first; b <= last && b < 256; ++b) page->isLeadByte[b] = true;
}

// The double-byte capitals that fold in code page `number` (932, 936, 949, 950); none for
// any other page. Returns their count and sets `ranges`.
int DoubleByteCapitals(unsigned number, const CapitalRange** ranges);

// Compares two NUL-terminated texts character by character, folding A-Z and the page's
// double-byte capitals; a lead byte that is a text's last byte ends that text.
bool EqualNoCase(const char* left, const char* right, const CodePage& page);

// The installer's name, as it is compared and as it is started: one copy in the program.
inline constexpr char INSTALLER_NAME[] = "setup.exe";

// The installer entry: the name equals INSTALLER_NAME by EqualNoCase.
bool IsInstallerName(const char* name, const CodePage& page);

// Whether the entry is a Windows Installer package, which msiexec installs: its name ends in
// ".msi" in any letter case.
bool IsInstallerPackageName(const char* name);

// A name that stays inside the directory it is appended to: no '\\', '/' or ':' character,
// and neither "." nor "..". An empty name passes (its open fails on its own).
bool StaysInDirectory(const char* name, const CodePage& page);

// A UTF-16 code unit as the system's wide calls take it.
#ifdef _WIN32
typedef wchar_t WideChar;
#else
typedef char16_t WideChar;
#endif

enum {
    PATH_LIMIT = 259,  // MAX_PATH less its NUL: the longest path without the \\?\ prefix
    FOLDER_PATH_LIMIT =
        247,  // a folder's path leaves room for an 8.3 name, as CreateDirectory asks
    // The run folder as the builder bounds it, not knowing %TEMP%: C:\Users\, a profile folder of
    // up to 36 characters (a 20-character user, a dot, a 15-character domain),
    // \AppData\Local\Temp\, then ~lpXXXXX\.
    BUILDER_RUN_FOLDER_LENGTH = 9 + 36 + 20 + 9,
};

// Why Windows would not write an entry where its name asks.
enum NameFault {
    NAME_OK,
    NAME_EMPTY_PART,       // empty, or a '\\' at either end or twice
    NAME_DOT_PART,         // a part is "." or ".."
    NAME_COLON,            // a drive or an alternate stream
    NAME_FORBIDDEN,        // one of <>"/|?* or a control character
    NAME_TRAILING,         // a part ends in a dot or a space, which Windows drops
    NAME_DEVICE,           // a part is a device's name, with or without an extension
    NAME_PATH_TOO_LONG,    // the run folder and the name take more than PATH_LIMIT
    NAME_FOLDER_TOO_LONG,  // the run folder and a folder of the name take more than
                           // FOLDER_PATH_LIMIT
};

// The rule for an entry's name, NUL-terminated, parts separated by '\\', written under a folder of
// `folderLength` characters (with its backslash). Letter case is the file system's to compare.
NameFault CheckEntryPath(const WideChar* name, unsigned folderLength);

}  // namespace payload
