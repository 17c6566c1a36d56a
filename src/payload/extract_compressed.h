// A compressed payload's entries written as our own decoder gives back its records.
#pragma once

#include <windows.h>

#include "payload/record_extractor.h"

namespace payload {

// Decodes the container (header, then raw stream) of `size` bytes in place, in pieces, into
// the run folder; true when every entry was written, exactly one is the installer, and the
// stream gave back its header's size and CRC-32. On false the entry being written is deleted.
bool ExtractCompressed(const unsigned char* container, DWORD size, const RunFiles& files,
                       RunFailure* failure);

}  // namespace payload
