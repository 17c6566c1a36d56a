// liblzma's decoder of a compressed payload's stream: the reference our own decoder is checked by.
#pragma once

#include <cstdint>
#include <string>

#include "compress/payload_compressor.h"
#include "lzma/lzma_header.h"

namespace compress {

// False where this build has no liblzma (launcher-pack.exe for Windows).
bool ReferenceDecoderAvailable();

// Decodes the raw stream that `header` describes, handing the bytes to `sink` in pieces; refused
// as bad input, with the reason, for a stream that is corrupt, ends before its end marker, goes
// on past the header's size or leaves bytes after its end marker. The size and CRC are the
// caller's to check.
pe::Result ReferenceDecode(const lzma::Header& header, const unsigned char* stream,
                           uint64_t streamBytes, const Sink& sink);

}  // namespace compress
