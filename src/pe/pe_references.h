// The addresses the loader follows from the data directories, beyond each directory's own range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_image.h"

namespace pe {

// A range the loader (or the delay-load helper) reads or writes, by relative virtual address; a
// size of 0 marks an address whose extent the format does not give.
struct Reference {
    std::string what;  // "the import directory's DLL name", ...
    uint64_t rva;
    uint64_t size;
};

// Every range that the import, delay-import, TLS, load-configuration and export directories lead
// to: descriptors, names, lookup and address tables, callbacks, the tables of the load
// configuration. Refused as bad input, with the reason, when a table that must be read to follow
// it lies outside the file or has no end there; the work is bounded by the file's size.
Result FollowDirectories(const Image& image, std::vector<Reference>* references);

}  // namespace pe
