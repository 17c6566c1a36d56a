// The round trip's two halves: liblzma's container, our decoder's reading of it piece by piece.
#include "lzma_round_trip.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>

#include <lzma.h>

#include "compress/lzma_filters.h"
#include "lzma/crc32.h"

namespace test_support {

Decoded DecodeContainer(const Bytes& container, const std::vector<size_t>& inPieces,
                        const std::vector<size_t>& outPieces, uint64_t outputCap,
                        uint32_t dictionaryCap) {
    Decoded decoded;
    lzma::Header header;
    decoded.header = lzma::ReadHeader(container.data(), container.size(), &header);
    // The result keeps its initial DECODE_ERROR here and when DecoderInit refuses, so a caller
    // testing only for DECODE_END is not misled.
    if (decoded.header != lzma::HEADER_OK) return decoded;
    uint32_t dictionaryBytes = lzma::DictionaryToAllocate(header);
    // The cap keeps a header that asks for a huge dictionary from forcing an allocation of that
    // size.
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
        // Counted from what was really consumed, so bytes the decoder left are offered again. With
        // pieces {5, 1} the rounds offer 5, 1, 5 and so on; once the end is reached, further
        // rounds only drain output.
        size_t inEnd = inPos + inPieces[round % inPieces.size()];
        if (inEnd > streamSize) inEnd = streamSize;
        size_t outPiece = outPieces[round % outPieces.size()];
        size_t before = out.size(), inBefore = inPos;
        // Room for one piece is added before the call and cut back to outPos after it, so between
        // rounds `out` holds decoded bytes only. Its data pointer is taken afresh each round
        // because growing may move it.
        out.resize(before + outPiece);
        size_t outPos = before;
        decoded.result =
            lzma::Decode(decoder.get(), stream, &inPos, inEnd, out.data(), &outPos, out.size());
        out.resize(outPos);
        ++round;
        if (decoded.result != lzma::DECODE_MORE) break;
        // Checked only while the decoder wants to go on: a stream that ends in the round that
        // passes the cap still counts as ended. Output can therefore exceed the cap by up to one
        // piece. A round that moves neither position would repeat forever, hence the error.
        if (out.size() > outputCap || (outPos == before && inPos == inBefore)) {
            decoded.result = lzma::DECODE_ERROR;
            break;
        }
    }
    // Both flags are set after a failed decode too, from whatever was reached, so they mean
    // something only together with the result.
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
    pe::Result compressed =
        compress::CompressPayload(data.data(), data.size(), settings, &container);
    if (!compressed.ok()) {
        fprintf(stderr, "compression failed: %s\n", compressed.text.c_str());
        abort();
    }
    return container;
}

Bytes CompressRaw(const Bytes& data, unsigned lc, unsigned lp, unsigned pb, bool x86,
                  uint32_t x86Start) {
    lzma_options_lzma options;
    // The preset fills the whole structure, so it has to come before the fields set below or it
    // would overwrite them.
    lzma_lzma_preset(&options, 6);
    options.lc = lc;
    options.lp = lp;
    options.pb = pb;
    options.dict_size = 1 << 20;
    // Room for the x86 filter, the LZMA filter and the terminator liblzma expects at the end of a
    // chain.
    lzma_filter filters[3];
    compress::FilterChain(x86, &options, filters);
    lzma_options_bcj bcj = {x86Start};
    // The chain keeps only pointers, so `bcj` and `options` must live until the encode call
    // returns.
    if (x86) filters[0].options = &bcj;
    // Data that doesn't compress grows a little, and empty data still yields some bytes; 1000
    // bytes of input get 5596 of room. Too little room would make the encoder fail and abort the
    // program.
    Bytes stream(data.size() + data.size() / 2 + 4096);
    size_t size = 0;
    lzma_ret ret = lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), stream.data(),
                                          &size, stream.size());
    if (ret != LZMA_OK) {
        fprintf(stderr, "liblzma failed: %d\n", int(ret));
        abort();
    }
    stream.resize(size);
    return stream;
}

Bytes CompressWithProperties(const Bytes& data, unsigned lc, unsigned lp, unsigned pb, bool x86) {
    Bytes stream = CompressRaw(data, lc, lp, pb, x86);
    lzma::Crc32Table table;
    lzma::Crc32Init(&table);
    // The dictionary size must agree with the dict_size CompressRaw encodes with, as matches may
    // reach that far back. The CRC is of the plain data, before the x86 filter, because
    // DecodeContainer compares it with the final output.
    lzma::Header header = {x86 ? unsigned(lzma::FILTER_X86) : unsigned(lzma::FILTER_NONE),
                           lc,
                           lp,
                           pb,
                           1 << 20,
                           data.size(),
                           lzma::Crc32Update(table, 0, data.data(), data.size()),
                           false,
                           false};
    Bytes container(lzma::HEADER_BYTES);
    if (!lzma::WriteHeader(header, container.data())) abort();
    container.insert(container.end(), stream.begin(), stream.end());
    return container;
}

}  // namespace test_support
