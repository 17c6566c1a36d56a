// An entry's bytes written to an open file in pieces of a fixed size, straight from the payload.
#pragma once

#include <windows.h>

namespace payload {

enum {
    // The size that measured fastest under Wine at every payload size (docs/benchmarks.md).
    EXTRACT_PIECE_BYTES = 1 << 19,
};

// Writes `size` bytes from `data` in pieces of `piece` bytes (0: all at once); false at the
// first piece that fails or comes back short, with nothing after it written.
bool WritePieces(HANDLE file, const unsigned char* data, DWORD size, DWORD piece);

}  // namespace payload
