// The container's entries (resource FILE 2): stored, walked in place, or compressed, decoded by
// our own decoder as the record extractor takes its pieces.
#pragma once

#include <windows.h>

#include "payload/record_extractor.h"

namespace payload {

// Walks the records of `size` bytes at `body` in place (the classic layout with its `sums`, or
// a stored container's) into the run folder; true when every entry was written and checked.
bool ExtractInPlace(const unsigned char* body, DWORD size, bool container, const RunFiles& files,
                    RunFailure* failure, ClassicChecksums sums);

// Reads the container of `size` bytes in place (header, then its body stored or as a raw
// stream decoded in pieces) into the run folder; true when every entry was written with its
// checksum, exactly one is the installer, and a stream gave back its header's size and CRC-32.
// On false the entry being written is deleted and the refusal noted.
bool ExtractContainer(const unsigned char* container, DWORD size, const RunFiles& files,
                      RunFailure* failure);

}  // namespace payload
