// The round trip's two halves: liblzma's container, our decoder's reading of it piece by piece.
#include "lzma_round_trip.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>

#include "lzma/crc32.h"

namespace test_support {

Decoded DecodeContainer(const Bytes& container, const std::vector<size_t>& inPieces,
                        const std::vector<size_t>& outPieces, uint64_t outputCap,
                        uint32_t dictionaryCap) {
    Decoded decoded;
    lzma::Header header;
    decoded.header = lzma::ReadHeader(container.data(), container.size(), &header);
    if (decoded.header != lzma::HEADER_OK) return decoded;
    uint32_t dictionaryBytes = lzma::DictionaryToAllocate(header);
    Bytes dictionary(dictionaryBytes < dictionaryCap ? dictionaryBytes : dictionaryCap);
    std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
    lzma::Setup setup = {header.lc,           header.lp,
                         header.pb,           header.filter == lzma::FILTER_X86,
                         header.decodedBytes, uint32_t(container.size() - lzma::HEADER_BYTES),
                         dictionary.data(),   uint32_t(dictionary.size())};
    if (!lzma::DecoderInit(decoder.get(), setup)) return decoded;
    const unsigned char* stream = container.data() + lzma::HEADER_BYTES;
    size_t streamSize = container.size() - lzma::HEADER_BYTES;
    size_t inPos = 0, round = 0;
    Bytes out;
    for (;;) {
        size_t inEnd = inPos + inPieces[round % inPieces.size()];
        if (inEnd > streamSize) inEnd = streamSize;
        size_t outPiece = outPieces[round % outPieces.size()];
        size_t before = out.size(), inBefore = inPos;
        out.resize(before + outPiece);
        size_t outPos = before;
        decoded.result =
            lzma::Decode(decoder.get(), stream, &inPos, inEnd, out.data(), &outPos, out.size());
        out.resize(outPos);
        ++round;
        if (decoded.result != lzma::DECODE_MORE) break;
        if (out.size() > outputCap || (outPos == before && inPos == inBefore)) {
            decoded.result = lzma::DECODE_ERROR;
            break;
        }
    }
    decoded.inputWhole = inPos == streamSize;
    lzma::Crc32Table table;
    lzma::Crc32Init(&table);
    decoded.crcMatches = lzma::Crc32Update(table, 0, out.data(), out.size()) == header.decodedCrc;
    decoded.bytes.swap(out);
    return decoded;
}

Bytes Compress(const Bytes& data, unsigned level, bool x86, uint32_t dictionary) {
    compress::Settings settings;
    settings.level = level;
    settings.x86 = x86 ? compress::X86_ON : compress::X86_OFF;
    settings.dictionaryBytes = dictionary;
    Bytes container;
    std::string error;
    if (!compress::CompressPayload(data.data(), data.size(), settings, &container, &error)) {
        fprintf(stderr, "compression failed: %s\n", error.c_str());
        abort();
    }
    return container;
}

}  // namespace test_support
