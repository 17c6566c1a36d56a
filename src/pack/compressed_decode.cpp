// Driving our decoder or liblzma's over a container in memory, and checking what comes out.
#include "pack/compressed_decode.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "compress/reference_decoder.h"
#include "lzma/crc32.h"
#include "lzma/lzma_decoder.h"

namespace pack {

namespace {

enum : size_t { OUT_PIECE = 1 << 20 };

// Our decoder, as the launcher runs it, into a dictionary of the size the header asks; a sink
// that says stop keeps its own reason.
pe::Result DecodeOurs(const lzma::Header& h, const unsigned char* stream, uint64_t streamBytes,
                      const compress::Sink& sink) {
    std::vector<unsigned char> dictionary(lzma::DictionaryToAllocate(h));
    std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
    lzma::Setup setup = {h.lc,
                         h.lp,
                         h.pb,
                         h.filter == lzma::FILTER_X86,
                         h.decodedBytes,
                         uint32_t(streamBytes),
                         dictionary.data(),
                         uint32_t(dictionary.size())};
    if (!lzma::DecoderInit(decoder.get(), setup))
        return pe::BadInput("our decoder does not take the header's properties");
    std::vector<unsigned char> out(OUT_PIECE);
    size_t inPos = 0;
    for (;;) {
        size_t outPos = 0, inBefore = inPos;
        lzma::DecodeResult result = lzma::Decode(decoder.get(), stream, &inPos, size_t(streamBytes),
                                                 out.data(), &outPos, out.size());
        if (outPos && !sink(out.data(), outPos)) return pe::BadInput("");
        if (result == lzma::DECODE_END) return pe::Done();
        if (result == lzma::DECODE_ERROR || (outPos == 0 && inPos == inBefore))
            return pe::BadInput(
                "our decoder: the stream is corrupt or truncated (found at stream byte " +
                std::to_string(inPos) + " of " + std::to_string(streamBytes) + ")");
    }
}

}  // namespace

pe::Result CheckHeaderResult(lzma::HeaderResult result) {
    switch (result) {
        case lzma::HEADER_OK:
            return pe::Done();
        case lzma::HEADER_TOO_SHORT:
            return pe::BadInput("it is shorter than its header (" +
                                std::to_string(int(lzma::HEADER_BYTES)) + " bytes)");
        case lzma::HEADER_BAD_MAGIC:
            return pe::BadInput("its header does not begin with LPKZ");
        case lzma::HEADER_BAD_VERSION:
            return pe::BadInput(
                "its header's version is neither 1 nor 2: a later launcher-pack made it");
        case lzma::HEADER_BAD_METHOD:
            return pe::BadInput(
                "its header's method is neither stored nor LZMA, or a stored body has LZMA's "
                "fields or a CRC-32 set");
        case lzma::HEADER_BAD_FILTER:
            return pe::BadInput("its header names a filter other than none and x86");
        case lzma::HEADER_BAD_PROPERTIES:
            return pe::BadInput(
                "its header's lc, lp and pb are not ones the launcher's decoder takes (lc + lp "
                "at most 4, pb at most 4, the reserved bytes 0)");
        case lzma::HEADER_BAD_DICTIONARY:
            return pe::BadInput("its header's dictionary is not 4 KiB to 64 MiB");
        case lzma::HEADER_BAD_SIZE:
            return pe::BadInput(
                "its header's body size is below an end marker or more than its records hold");
    }
    return pe::BadInput("its header is refused");
}

pe::Result CheckContainerHeader(const unsigned char* container, uint64_t size,
                                lzma::Header* header) {
    pe::Result read = CheckHeaderResult(lzma::ReadHeader(container, size, header));
    if (read.ok() && header->stored && header->decodedBytes != size - lzma::HEADER_BYTES)
        read = pe::BadInput("its header's body size is " + std::to_string(header->decodedBytes) +
                            " bytes; " + std::to_string(size - lzma::HEADER_BYTES) + " follow it");
    else if (read.ok() && size - lzma::HEADER_BYTES > UINT32_MAX)
        read =
            pe::BadInput("its stream is 4 GiB or more, which the launcher's decoder cannot count");
    return pe::Within("the compressed payload is refused: ", read);
}

uint64_t DecodedSize(const unsigned char* container, uint64_t size) {
    lzma::Header header;
    return CheckContainerHeader(container, size, &header).ok() ? header.decodedBytes : 0;
}

pe::Result DecodeContainer(const unsigned char* container, uint64_t size,
                           const lzma::Header& header, DecoderChoice decoder,
                           const compress::Sink& sink, bool* sinkStopped) {
    lzma::Crc32Table table;
    lzma::Crc32Init(&table);
    uint32_t crc = 0;
    uint64_t decoded = 0;
    *sinkStopped = false;
    compress::Sink checked = [&](const unsigned char* bytes, size_t n) {
        crc = lzma::Crc32Update(table, crc, bytes, n);
        decoded += n;
        return (*sinkStopped = !sink(bytes, n)) == false;
    };
    const unsigned char* stream = container + lzma::HEADER_BYTES;
    uint64_t streamBytes = size - lzma::HEADER_BYTES;
    if (header.stored) {
        // No stream: the body is handed on in place, in the same pieces.
        for (uint64_t at = 0; at < streamBytes; at += OUT_PIECE)
            if (!checked(stream + at, size_t(std::min<uint64_t>(OUT_PIECE, streamBytes - at))))
                break;
        return pe::Done();
    }
    pe::Result done = decoder == OUR_DECODER
                          ? DecodeOurs(header, stream, streamBytes, checked)
                          : compress::ReferenceDecode(header, stream, streamBytes, checked);
    if (*sinkStopped) return pe::Done();
    if (!done.ok()) return pe::BadInput("the compressed payload is corrupt: " + done.text);
    if (decoded != header.decodedBytes)
        return pe::BadInput("the compressed payload is corrupt: it decodes to " +
                            std::to_string(decoded) + " bytes; its header says " +
                            std::to_string(header.decodedBytes));
    if (crc != header.decodedCrc)
        return pe::BadInput(
            "the compressed payload is corrupt: the CRC-32 of what it decodes to "
            "does not match its header's");
    return pe::Done();
}

}  // namespace pack
