// An entry's bytes written to an open file in pieces of a fixed size, straight from the payload.
#pragma once

#include <windows.h>

namespace payload {

enum {
    // Level with 1 MiB under Wine; the better worst case in two runs of three (docs/benchmarks.md).
    EXTRACT_PIECE_BYTES = 1 << 19,
};

// Writes `size` bytes from `data` in pieces of `piece` bytes (0: all at once); false at the
// first piece that fails or comes back short, with nothing after it written.
bool WritePieces(HANDLE file, const unsigned char* data, DWORD size, DWORD piece);

}  // namespace payload
