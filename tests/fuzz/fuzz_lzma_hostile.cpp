// Fuzzes our LZMA decoder on hostile headers and streams: a clean result, never a fault or a hang.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "lzma_round_trip.h"

namespace {

enum {
    OUTPUT_CAP = 1 << 20,      // a stream may rightly decode to far more: this much tells enough
    DICTIONARY_CAP = 1 << 20,  // the decoder knows only the buffer it is given
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    test_support::Bytes container(data, data + size);
    lzma::Header header;
    if (lzma::ReadHeader(container.data(), container.size(), &header) != lzma::HEADER_OK) return 0;
    // A header written back reads the same.
    unsigned char again[lzma::HEADER_BYTES];
    if (!lzma::WriteHeader(header, again) || memcmp(again, data, lzma::HEADER_BYTES) != 0)
        __builtin_trap();
    size_t piece = 1 + size % 61;
    test_support::Decoded decoded = test_support::DecodeContainer(
        container, {piece, 4096}, {lzma::OUTPUT_SPACE_MIN, 777}, OUTPUT_CAP, DICTIONARY_CAP);
    if (decoded.result == lzma::DECODE_END &&
        (decoded.bytes.size() != header.decodedBytes || !decoded.inputWhole))
        __builtin_trap();
    return 0;
}
