// The reference decoder by liblzma: raw LZMA1 with its end marker, after the x86 filter if set.
#include <lzma.h>

#include <algorithm>
#include <vector>

#include "compress/lzma_filters.h"
#include "compress/reference_decoder.h"

namespace compress {

namespace {

// Decodes a raw LZMA1 stream with liblzma and passes the bytes to a sink in pieces of up to 1 MiB.
// Start sets up the decoder from the header's properties, then ReferenceDecode feeds input and
// drains output until liblzma reports an end or an error. The reason for stopping is worked out
// after the loop, from the last code and the byte counts.
enum : size_t { OUT_PIECE = 1 << 20, IN_PIECE = 1 << 24 };

pe::Result Start(const lzma::Header& h, lzma_stream* stream) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6))
        return pe::Refuse(pe::Refusal::REFUSED, "liblzma has no preset 6");
    options.dict_size = h.dictionaryBytes;
    options.lc = h.lc;
    options.lp = h.lp;
    options.pb = h.pb;
    lzma_filter filters[3];
    FilterChain(h.filter == lzma::FILTER_X86, &options, filters);
    if (lzma_raw_decoder(stream, filters) == LZMA_OK) return pe::Done();
    return pe::BadInput("liblzma does not take the header's properties");
}

std::string Describe(lzma_ret ret) {
    switch (ret) {
        case LZMA_DATA_ERROR:
            return "liblzma: the stream is corrupt";
        case LZMA_BUF_ERROR:
            return "liblzma: the stream ends before its end marker (truncated)";
        case LZMA_MEM_ERROR:
            return "liblzma: out of memory";
        default:
            return "liblzma failed (code " + std::to_string(int(ret)) + ")";
    }
}

bool Good(lzma_ret ret) { return ret == LZMA_OK || ret == LZMA_STREAM_END; }

}  // namespace

bool ReferenceDecoderAvailable() { return true; }

pe::Result ReferenceDecode(const lzma::Header& header, const unsigned char* stream,
                           uint64_t streamBytes, const Sink& sink) {
    lzma_stream s = LZMA_STREAM_INIT;
    pe::Result started = Start(header, &s);
    if (!started.ok()) return started;
    std::vector<unsigned char> out(OUT_PIECE);
    uint64_t given = 0, decoded = 0;
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK) {
        if (s.avail_in == 0 && given < streamBytes) {
            s.next_in = stream + given;
            s.avail_in = size_t(std::min<uint64_t>(IN_PIECE, streamBytes - given));
            given += s.avail_in;
        }
        s.next_out = out.data();
        s.avail_out = out.size();
        ret = lzma_code(&s, given == streamBytes ? LZMA_FINISH : LZMA_RUN);
        size_t made = out.size() - s.avail_out;
        decoded += made;
        // A stream that goes on past its size is not followed further: it may never end.
        if (decoded > header.decodedBytes) ret = LZMA_DATA_ERROR;
        // What comes with an error skipped the x86 filter's inverse: it is not the payload's.
        else if (made && Good(ret) && !sink(out.data(), made))
            ret = LZMA_PROG_ERROR;
    }
    bool leftOver = s.avail_in != 0 || given != streamBytes;
    lzma_end(&s);
    if (ret == LZMA_PROG_ERROR) return pe::BadInput("the decoded payload was refused");
    if (decoded > header.decodedBytes)
        return pe::BadInput("liblzma: the stream goes on past the header's decompressed size");
    if (ret != LZMA_STREAM_END) return pe::BadInput(Describe(ret));
    if (leftOver) return pe::BadInput("liblzma: bytes follow the stream's end marker");
    return pe::Done();
}

}  // namespace compress
