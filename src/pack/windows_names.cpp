// The names Windows changes or takes for devices, and names equal without regard to case.
#include "pack/windows_names.h"

#include "payload/entry_name.h"

namespace pack {

namespace {

// Written in small letters because DeviceStem lowers the name before the comparison.
const char* const kDevices[] = {"con", "prn", "aux", "nul"};
const char* const kNumberedDevices[] = {"com", "lpt"};

// Changes only A to Z and leaves other bytes alone, independent of the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The part before the first dot, in small letters, without the spaces Windows ignores there.
std::string DeviceStem(const std::string& name) {
    // Without a dot, find returns npos and substr takes the whole name. "CON .tar.gz" gives "CON
    // ", then "con" once the space is dropped and the letters lowered.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = Lower(c);
    return stem;
}

bool IsDeviceName(const std::string& name) {
    std::string stem = DeviceStem(name);
    for (const char* device : kDevices) {
        if (stem == device) return true;
    }
    for (const char* device : kNumberedDevices) {
        // The length test comes first, so stem[3] exists. "LPT1.txt" matches through its stem
        // "lpt1"; "com0" fails on the digit and "com10" on the length.
        if (stem.size() == 4 && stem.compare(0, 3, device) == 0 && stem[3] >= '1' && stem[3] <= '9')
            return true;
    }
    return false;
}

}  // namespace

std::string WindowsNameFault(const std::string& name) {
    // back() on an empty string is undefined, hence the test for empty first.
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return "the name ends in a dot or a space, which Windows drops";
    if (IsDeviceName(name))
        return "the name is a device on Windows (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with "
               "any extension)";
    return "";
}

std::string CaseDuplicate(const std::vector<std::string>& names) {
    payload::CodePage page;
    payload::MakeSingleByteCodePage(&page);
    for (size_t i = 0; i < names.size(); ++i) {
        // Starting at i + 1 compares each pair once and no name with itself. Identical names count
        // as duplicates too, and the first pair found is the one reported: for "a", "B", "b" that
        // is 'B' and 'b'.
        for (size_t j = i + 1; j < names.size(); ++j) {
            if (payload::EqualNoCase(names[i].c_str(), names[j].c_str(), page))
                return "'" + names[i] + "' and '" + names[j] +
                       "' are one file on Windows, which ignores letter case";
        }
    }
    return "";
}

}  // namespace pack
