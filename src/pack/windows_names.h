// What Windows makes of an entry's name: the one path rule in words, and names it takes as one.
#pragma once

#include <string>
#include <vector>

namespace pack {

// A stored entry's name as a Western Windows reads its bytes: in code page 1252.
std::u16string AnsiNameAsWide(const std::string& bytes);

// Why the launcher would not write an entry of this wide name (parts between '\'), in words,
// bounding the run folder by BUILDER_RUN_FOLDER_LENGTH; "" when it would.
std::string EntryPathFault(const std::u16string& name);

// EntryPathFault of a stored entry's name, its bytes read as AnsiNameAsWide reads them.
std::string WindowsNameFault(const std::string& name);

// A character as Windows' file systems compare it: the simple capital of a small letter of the
// Latin, Greek, Cyrillic and Armenian scripts, full-width Latin, Roman numerals and circled
// letters; any other unit as it is.
char16_t FileSystemUpper(char16_t c);

// Why two of the wide names would be one file on Windows, which compares names without regard
// to letter case, each shown as `shown` gives it; "" when they are all distinct there.
std::string CaseDuplicate(const std::vector<std::u16string>& names,
                          const std::vector<std::string>& shown);

// CaseDuplicate of stored entries' names, read as AnsiNameAsWide reads them.
std::string CaseDuplicate(const std::vector<std::string>& names);

}  // namespace pack
