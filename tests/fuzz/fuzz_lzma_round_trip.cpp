// Fuzzes our LZMA decoder against liblzma: what liblzma compresses, we must give back byte for
// byte.
#include <stddef.h>
#include <stdint.h>

#include "lzma_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the level, the filter and the pieces; the rest is the payload.
    if (size < 1 + 4) return 0;
    unsigned choice = data[0];
    test_support::Bytes payload(data + 1, data + size);
    test_support::Bytes container =
        test_support::Compress(payload, choice % 10, (choice / 10) & 1, 4096 << (choice >> 6));
    size_t inPiece = 1 + (payload.size() * 7 + choice) % 97;
    size_t outPiece = lzma::OUTPUT_SPACE_MIN + (payload.size() * 13 + choice) % 4099;
    test_support::Decoded decoded =
        test_support::DecodeContainer(container, {inPiece, 1, 4096}, {outPiece, 5, 65536});
    if (decoded.result != lzma::DECODE_END || !decoded.inputWhole || !decoded.crcMatches ||
        decoded.bytes != payload)
        __builtin_trap();
    return 0;
}
