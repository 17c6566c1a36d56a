// Entry names in an ANSI code page: the "setup.exe" comparison and the plain-file-name test.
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
void MakeSingleByteCodePage(CodePage* page);

// Marks lead bytes first..last (inclusive) of a double-byte code page.
void AddLeadByteRange(CodePage* page, unsigned first, unsigned last);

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

}  // namespace payload
