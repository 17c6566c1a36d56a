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

// Whether the launcher takes the entry for its installer, setup.exe in any letter case.
bool IsInstallerEntry(const std::string& name);

// Why the launcher would refuse the list as a whole (count, installer entry, two names that are
// one file on Windows), or "".
std::string CheckEntryList(const std::vector<std::string>& names);

// The CRC-32 of `size` more bytes after `crc` (0 to begin): an entry's checksum is that of its
// name's bytes and then its data's, in either layout.
uint32_t ChecksumUpdate(uint32_t crc, const void* bytes, size_t size);

// Why the container would not carry an entry of this name (UTF-8, '\\' between folders), or "":
// at most 1023 bytes, UTF-8, each part a plain Windows name.
std::string ContainerNameFault(const std::string& name);

// Whether the name's bytes are UTF-8 as Windows converts it (no overlong forms, no surrogates).
bool IsUtf8Name(const std::string& name);

// Why the launcher would refuse the container's list as a whole (count, installer), or "".
std::string ContainerListFault(const std::vector<std::string>& names);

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
