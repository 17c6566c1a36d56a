// A compressed payload's container decoded whole: header checked, stream decoded, size and CRC.
#pragma once

#include <cstdint>
#include <string>

#include "compress/payload_compressor.h"
#include "lzma/lzma_header.h"

namespace pack {

// Which decoder reads the stream: ours (the launcher's, built for this machine) or liblzma's.
enum DecoderChoice { OUR_DECODER, REFERENCE_DECODER };

// The header reader's answer as the builder's: refused, in words, unless HEADER_OK.
pe::Result CheckHeaderResult(lzma::HeaderResult result);

// Reads the header of `size` bytes at `container` into `header`; refused with why (beyond
// ReadHeader: a stream of 4 GiB or more, which the launcher's decoder cannot count).
pe::Result CheckContainerHeader(const unsigned char* container, uint64_t size,
                                lzma::Header* header);

// What the container says it decodes to, for the progress of decoding it; 0 when its header is
// refused.
uint64_t DecodedSize(const unsigned char* container, uint64_t size);

// Decodes the stream of a container whose header checked, handing the bytes to `sink` in pieces
// of at most 1 MiB; done when it decoded to exactly its size with its CRC, else refused with
// the stream's fault. A sink that said stop (`sinkStopped`) keeps its own reason: done too.
pe::Result DecodeContainer(const unsigned char* container, uint64_t size,
                           const lzma::Header& header, DecoderChoice decoder,
                           const compress::Sink& sink, bool* sinkStopped);

}  // namespace pack
