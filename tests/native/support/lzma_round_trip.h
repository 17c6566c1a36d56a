// Compressed containers made by liblzma and read back by our decoder, in pieces of given sizes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "compress/payload_compressor.h"
#include "lzma/lzma_decoder.h"
#include "lzma/lzma_header.h"

namespace test_support {

using Bytes = std::vector<unsigned char>;

// What our decoder made of a container.
struct Decoded {
    lzma::HeaderResult header = lzma::HEADER_OK;
    lzma::DecodeResult result = lzma::DECODE_ERROR;
    bool crcMatches = false;
    bool inputWhole = false;  // every byte of the stream was taken
    Bytes bytes;
};

// Decodes `container` feeding input in pieces of `inPiece` bytes and taking output in pieces of
// `outPiece` (at least OUTPUT_SPACE_MIN); the sizes cycle through the lists given. Stops with
// DECODE_ERROR also when a call makes no progress, or when output passes `outputCap`. The
// dictionary is the header's, or `dictionaryCap` bytes when that is less.
Decoded DecodeContainer(const Bytes& container, const std::vector<size_t>& inPieces,
                        const std::vector<size_t>& outPieces, uint64_t outputCap = ~uint64_t(0),
                        uint32_t dictionaryCap = lzma::DICTIONARY_MAX);

// The container of `data` by liblzma at these settings; aborts the test program on failure.
Bytes Compress(const Bytes& data, unsigned level, bool x86, uint32_t dictionary = 0);

// A raw stream by liblzma at preset 6 with these literal and position bits: the x86 filter first
// if asked, its position starting at `x86Start`; aborts the test program on failure.
Bytes CompressRaw(const Bytes& data, unsigned lc, unsigned lp, unsigned pb, bool x86,
                  uint32_t x86Start = 0);

// The container of CompressRaw's stream (x86Start 0), behind our header.
Bytes CompressWithProperties(const Bytes& data, unsigned lc, unsigned lp, unsigned pb, bool x86);

}  // namespace test_support
