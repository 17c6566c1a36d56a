// Whether a stub's image survives a rebuild of its resources: what lies in them or after them.
#pragma once

#include <cstdint>
#include <string>

#include "image/launcher_image.h"
#include "pe/pe_result.h"

namespace pe {

const Section& ResourceSection(const Launcher& stub);

// Where the bytes after the resource section begin: its data padded to the file alignment
// (a linker may leave the last piece short), but never past the file or into a signature.
uint64_t ResourceFileEnd(const Launcher& stub);

// How the resources are rebuilt: whether what follows them moves, and where in the file the
// new resource section begins.
struct Rebuild {
    bool moving;
    uint64_t resourceOffset;
};

// Refuses a stub whose directories, what they lead to (as the loader follows them), base
// relocations, sections' file data or symbol table lie in the resources, in bytes before them
// that are dropped, or after them when what follows them moves.
Result CheckRebuild(const Launcher& stub, const Rebuild& rebuild);

// The signature's file range [from, to), which is left out: it cannot stay valid. It must lie
// at the end, after every section's data and the symbol table; empty when there is none.
Result CheckSignature(const Launcher& stub, uint64_t* from, uint64_t* to);

}  // namespace pe
