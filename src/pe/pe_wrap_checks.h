// Whether a stub's image survives a rebuild of its resources: what lies in them or after them.
#pragma once

#include <cstdint>
#include <string>

#include "pe/pe_wrap.h"

namespace pe {

const Section& ResourceSection(const Launcher& stub);

// Where the bytes after the resource section begin: its data padded to the file alignment
// (a linker may leave the last piece short), but never past the file or into a signature.
uint64_t ResourceFileEnd(const Launcher& stub);

// Refuses a stub whose directories, base relocations, sections' file data or symbol table lie
// in the resources, or after them when `moving` (the rebuild moves what follows them).
bool CheckRebuild(const Launcher& stub, bool moving, std::string* why);

// The signature's file range [from, to), which is left out: it cannot stay valid. It must lie
// after the resources and overlap no section's data; empty when there is none.
bool CheckSignature(const Launcher& stub, uint64_t* from, uint64_t* to, std::string* why);

}  // namespace pe
