// Payload bytes from entries, and the rules an entry list must meet for the launcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_result.h"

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

// Refused, with why, when the launcher would refuse an entry of this name.
pe::Result CheckEntryName(const std::string& name);

// The entry a launcher runs unless wrap names another.
inline const std::string INSTALLER_ENTRY = "setup.exe";

// Whether the launcher takes the entry for the program it runs, `program` (setup.exe unless
// wrap named another) in any letter case.
bool IsInstallerEntry(const std::string& name, const std::string& program = INSTALLER_ENTRY);

// Refused, with why, when the launcher would refuse the list as a whole (count, exactly one
// entry named as the program it runs, two names that are one file on Windows).
pe::Result CheckEntryList(const std::vector<std::string>& names,
                          const std::string& program = INSTALLER_ENTRY);

// The CRC-32 of `size` more bytes after `crc` (0 to begin): an entry's checksum is that of its
// name's bytes and then its data's, in either layout.
uint32_t ChecksumUpdate(uint32_t crc, const void* bytes, size_t size);

// Refused, with why, when the container would not carry an entry of this name (UTF-8, '\\'
// between folders): at most 1023 bytes, UTF-8, each part a plain Windows name.
pe::Result CheckContainerName(const std::string& name);

// Whether the name's bytes are UTF-8 as Windows converts it (no overlong forms, no surrogates).
bool IsUtf8Name(const std::string& name);

// Refused, with why, when the launcher would refuse the container's list as a whole (count,
// installer).
pe::Result CheckContainerList(const std::vector<std::string>& names,
                              const std::string& program = INSTALLER_ENTRY);

// Appends a container record's fixed part and name: what precedes its data.
void AppendContainerRecordHeader(std::vector<unsigned char>* out, const std::string& name,
                                 uint64_t dataSize, uint32_t crc);

// The container's end record.
void AppendContainerEnd(std::vector<unsigned char>* out);

// The container's body of `entries`, each with its checksum, and the end record; checks nothing.
std::vector<unsigned char> BuildContainerBody(const std::vector<PackEntry>& entries);

// A stored container: its header, then the body.
std::vector<unsigned char> BuildStoredContainer(const std::vector<PackEntry>& entries);

}  // namespace pack
