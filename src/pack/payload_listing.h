// A payload's records as the launcher walks them, and the first of its rules they break.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pack/payload_builder.h"

namespace pack {

struct ListedEntry {
    std::string name;
    uint32_t size;
    uint64_t sizeOffset;  // where its record begins (a compressed payload's may pass 4 GiB)
    uint64_t dataOffset;
};

struct PayloadListing {
    std::vector<ListedEntry> entries;  // every record read whole before a fault
    bool reachedEnd = false;
    uint64_t endOffset = 0;  // where the end marker stands, when reached
    uint64_t bytes = 0;
    bool container = false;  // the container's records, else the classic layout's
    pe::Result fault;  // done when the launcher accepts the payload, else the first rule broken
};

// Walks `size` bytes of a payload as the launcher does and checks them by its rules, `program`
// being the entry it runs.
PayloadListing ListPayload(const unsigned char* bytes, uint64_t size,
                           const std::string& program = INSTALLER_ENTRY);

// "record N at offset O: ", for the record after those listed.
std::string RecordPlace(const PayloadListing& listing, uint64_t offset);

// The rules of the whole list (count, the program to run), once every record was read; refused
// with the fault.
pe::Result CheckListedEntries(const PayloadListing& listing,
                              const std::string& program = INSTALLER_ENTRY);

// What the launcher takes but may write otherwise than its name says: each name that is not
// ASCII, whose bytes Windows reads in its own code page.
std::vector<std::string> NameWarnings(const PayloadListing& listing);

class WorkSink;

// Tells `sink` of each name in the listing of `file` that Windows would not keep as given.
void WarnAboutNames(const std::string& file, const PayloadListing& listing, WorkSink& sink);

}  // namespace pack
