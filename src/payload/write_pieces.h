// An entry's bytes written to an open file in pieces of a fixed size, straight from the payload,
// each piece added to the entry's checksum as it is written.
#pragma once

#include <windows.h>

#include "lzma/crc32.h"
#include "payload/run_progress.h"

namespace payload {

enum {
    // Level with 1 MiB under Wine; the better worst case in two runs of three (docs/benchmarks.md).
    EXTRACT_PIECE_BYTES = 1 << 19,
};

// Writes `size` bytes from `data` in pieces of `piece` bytes (0: all at once), adding each to
// the CRC-32 at `crc` and counting it in `progress`; false at the first piece that fails or
// comes back short, or after which the work is asked to stop, with nothing after it written.
bool WritePieces(HANDLE file, const unsigned char* data, DWORD size, DWORD piece,
                 const lzma::Crc32Table& table, uint32_t* crc, RunProgress* progress);

}  // namespace payload
