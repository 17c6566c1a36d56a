// Payload bytes from entries, and the rules an entry list must meet for the launcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

struct PackEntry {
    std::string name;
    std::vector<unsigned char> data;
};

// The records of `entries` in the order given, then the end marker. Checks nothing, so
// tests can also build payloads that the launcher must refuse.
std::vector<unsigned char> BuildPayload(const std::vector<PackEntry>& entries);

// Appends one record's size field and name with its NUL: what precedes its data.
void AppendRecordHeader(std::vector<unsigned char>* out, const std::string& name,
                        uint32_t dataSize);

// Why the launcher would refuse an entry of this name, or "" when it accepts it.
std::string CheckEntryName(const std::string& name);

// The entry a launcher runs unless wrap names another.
inline const std::string INSTALLER_ENTRY = "setup.exe";

// Whether the launcher takes the entry for the program it runs, `program` (setup.exe unless
// wrap named another) in any letter case.
bool IsInstallerEntry(const std::string& name, const std::string& program = INSTALLER_ENTRY);

// Why the launcher would refuse the list as a whole (count, exactly one entry named as the
// program it runs, two names that are one file on Windows), or "".
std::string CheckEntryList(const std::vector<std::string>& names,
                           const std::string& program = INSTALLER_ENTRY);

}  // namespace pack
