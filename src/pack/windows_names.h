// Entry names that the launcher takes but Windows does not keep as given.
#pragma once

#include <string>
#include <vector>

namespace pack {

// Why Windows would not keep a file of this name as given: a trailing dot or space, which it
// drops, or a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension),
// which opens the device; "" when it keeps it.
std::string WindowsNameFault(const std::string& name);

// Why two of the names would be one file on Windows, which compares names without regard to
// letter case; "" when they are all distinct there.
std::string CaseDuplicate(const std::vector<std::string>& names);

}  // namespace pack
