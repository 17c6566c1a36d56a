// The container's road: the header read; a stored body fed in place, or one block for the
// dictionary and the decoder, the stream decoded straight from the resource into the record
// extractor.
#include "payload/extract_compressed.h"

#include <new>

#include "lzma/crc32.h"
#include "lzma/lzma_decoder.h"
#include "lzma/lzma_header.h"
#include "platform/os.h"
#include "ui/run_log.h"

namespace payload {

namespace {

enum {
    // The x86 filter's inverse must not touch the dictionary, so decoded bytes pass through a
    // window of their own; small beside the dictionary, large enough for few writes.
    WINDOW_BYTES = 1 << 17,
};

// Everything the road needs beyond the stack, in one block; the dictionary follows it. The
// record extractor is here too: large on the stack, it would put every local past a short
// offset from the frame.
struct DecodeWork {
    RecordExtractor records;
    lzma::Decoder decoder;
    unsigned char window[WINDOW_BYTES];
};

bool Refuse(RunFailure* failure, PayloadReason reason) {
    return NoteRefusal(failure, reason, 0, nullptr);
}

bool Decoded(DecodeWork* work, const lzma::Header& header, const unsigned char* stream,
             uint32_t streamBytes, RunFailure* failure) {
    RecordExtractor* records = &work->records;
    uint32_t crc = 0;
    size_t inPos = 0;
    FeedResult fed = FEED_MORE;
    for (;;) {
        size_t outPos = 0;
        lzma::DecodeResult result = lzma::Decode(&work->decoder, stream, &inPos, streamBytes,
                                                 work->window, &outPos, WINDOW_BYTES);
        crc = lzma::Crc32Update(records->CrcTable(), crc, work->window, outPos);
        // Bytes after the end marker are never parsed, only checked with the rest.
        if (fed == FEED_MORE) fed = records->Feed(work->window, outPos);
        if (fed == FEED_FAILED) return false;
        if (result == lzma::DECODE_END) {
            if (crc != header.decodedCrc) return Refuse(failure, REASON_STREAM_CRC);
            return (fed == FEED_END || Refuse(failure, REASON_STREAM)) && records->Complete();
        }
        // A call that gives nothing more would give nothing ever.
        if (result == lzma::DECODE_ERROR || outPos == 0) {
            records->Abandon();
            return Refuse(failure, REASON_STREAM);
        }
    }
}

// The compressed body, decoded in one block of the dictionary, the decoder and its extractor.
bool ExtractDecoded(const unsigned char* container, DWORD size, const lzma::Header& header,
                    const RunFiles& files, RunFailure* failure) {
    uint32_t dictionaryBytes = lzma::DictionaryToAllocate(header);
    files.log->Line("payload: compressed, %u-byte dictionary", dictionaryBytes);
    platform::Os& os = platform::os();
    DecodeWork* work = (DecodeWork*)os.VirtualAlloc(nullptr, sizeof(DecodeWork) + dictionaryBytes,
                                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!work) {
        NoteFailure(failure, STEP_DECODE_MEMORY, nullptr);
        return false;
    }
    lzma::Setup setup = {header.lc,
                         header.lp,
                         header.pb,
                         header.filter == lzma::FILTER_X86,
                         header.decodedBytes,
                         size - lzma::HEADER_BYTES,
                         (unsigned char*)(work + 1),
                         dictionaryBytes};
    new (&work->records)
        RecordExtractor(header.decodedBytes, header.container, files, failure, ClassicChecksums());
    BeginProgress(files.progress, header.decodedBytes);
    bool written = (lzma::DecoderInit(&work->decoder, setup) || Refuse(failure, REASON_HEADER)) &&
                   Decoded(work, header, container + lzma::HEADER_BYTES, setup.streamBytes, failure);
    os.VirtualFree(work, 0, MEM_RELEASE);
    return written;
}

}  // namespace

bool ExtractInPlace(const unsigned char* body, DWORD size, bool container, const RunFiles& files,
                    RunFailure* failure, ClassicChecksums sums) {
    BeginProgress(files.progress, size);
    RecordExtractor records(size, container, files, failure, sums);
    return records.Feed(body, size) == FEED_END && records.Complete();
}

bool ExtractContainer(const unsigned char* container, DWORD size, const RunFiles& files,
                      RunFailure* failure) {
    lzma::Header header;
    if (lzma::ReadHeader(container, size, &header) != lzma::HEADER_OK)
        return Refuse(failure, REASON_HEADER);
    if (!header.stored) return ExtractDecoded(container, size, header, files, failure);
    // The body is the rest of the resource, exactly.
    if (header.decodedBytes != size - lzma::HEADER_BYTES) return Refuse(failure, REASON_HEADER);
    return ExtractInPlace(container + lzma::HEADER_BYTES, size - lzma::HEADER_BYTES, true, files,
                          failure, ClassicChecksums());
}

}  // namespace payload
