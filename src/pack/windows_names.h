// What Windows makes of an entry's name: the one path rule in words, and names it takes as one.
#pragma once

#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace pack {

// A stored entry's name as a Western Windows reads its bytes: in code page 1252.
std::u16string AnsiNameAsWide(const std::string& bytes);

// Refused, in words, when the launcher would not write an entry of this wide name (parts
// between '\'), bounding the run folder by BUILDER_RUN_FOLDER_LENGTH.
pe::Result CheckWindowsPath(const std::u16string& name);

// CheckWindowsPath of a stored entry's name, its bytes read as AnsiNameAsWide reads them.
pe::Result CheckWindowsName(const std::string& name);

// A character as Windows' file systems compare it: the simple capital of a small letter of the
// Latin, Greek, Cyrillic and Armenian scripts, full-width Latin, Roman numerals and circled
// letters; any other unit as it is.
char16_t FileSystemUpper(char16_t c);

// Refused when two of the wide names would be one file on Windows, which compares names without
// regard to letter case, each shown as `shown` gives it.
pe::Result CheckCaseDistinct(const std::vector<std::u16string>& names,
                             const std::vector<std::string>& shown);

// CheckCaseDistinct of stored entries' names, read as AnsiNameAsWide reads them.
pe::Result CheckCaseDistinct(const std::vector<std::string>& names);

}  // namespace pack
