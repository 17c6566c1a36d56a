// The host's compressor of payloads: one solid raw LZMA1 stream by liblzma, behind our header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "lzma/lzma_header.h"
#include "pe/pe_result.h"

namespace compress {

// Whether the x86 branch filter goes before LZMA.
enum X86Choice { X86_OFF, X86_ON, X86_AUTO };

struct Settings {
    unsigned level = 9;            // liblzma's presets, 0 to 9
    uint32_t dictionaryBytes = 0;  // 0: the level's own; always capped at the payload's size
    X86Choice x86 = X86_AUTO;
};

// False where this build has no liblzma (launcher-pack.exe built without its source package).
bool CompressorAvailable();

// The compressing library and its version, as "liblzma 5.4.1"; "" where there is none.
std::string CompressorName();

// The dictionary a payload of `size` bytes is compressed with: the asked or the level's size,
// at most the payload's (at least 4 KiB) and at most 64 MiB.
uint32_t DictionaryFor(const Settings& settings, uint64_t size);

// Where the compressed stream goes, piece by piece; false stops the compression.
using Sink = std::function<bool(const unsigned char* bytes, size_t size)>;

// Streams a payload into one raw stream; the header, which needs the CRC, comes last.
class StreamCompressor {
  public:
    StreamCompressor();
    ~StreamCompressor();
    StreamCompressor(const StreamCompressor&) = delete;
    StreamCompressor& operator=(const StreamCompressor&) = delete;

    // `decodedBytes` is what Feed will be given in all; x86 must be X86_ON or X86_OFF. Each
    // step is refused with why the compression cannot go on.
    pe::Result Begin(const Settings& settings, uint64_t decodedBytes, Sink sink);
    pe::Result Feed(const unsigned char* bytes, size_t size);
    // Ends the stream; `header` then describes it (with the CRC of all that was fed).
    pe::Result Finish(lzma::Header* header);
    uint64_t StreamBytes() const { return m_streamBytes; }

  private:
    pe::Result Run(const unsigned char* bytes, size_t size, bool finish);

    struct State;
    State* m_state;
    uint64_t m_streamBytes = 0;
};

// The whole container (header, then stream) of a payload in memory.
pe::Result CompressPayload(const unsigned char* bytes, uint64_t size, const Settings& settings,
                           std::vector<unsigned char>* container);

// How much of a payload the x86 filter is judged on.
const uint64_t X86_SAMPLE_BYTES = uint64_t(16) << 20;

// A slice of the payload that the filter is judged on: [offset, offset + size).
struct SampleRange {
    uint64_t offset, size;
};

// Evenly spread slices of at most `sampleBytes` in all (the whole payload when it is smaller).
std::vector<SampleRange> SampleRanges(uint64_t size, uint64_t sampleBytes);

// Whether the x86 filter makes this payload smaller: both ways on the samples of SampleRanges.
bool X86Helps(const unsigned char* bytes, uint64_t size, const Settings& settings,
              uint64_t sampleBytes);

// Told of each piece compressed, so that a long judgement can show its progress.
using Compressed = std::function<void(uint64_t bytes)>;

// Whether the x86 filter makes `sample` (the samples already cut out) smaller; `told` hears of
// the 2 * sample.size() bytes compressed as they go.
bool X86HelpsSample(const std::vector<unsigned char>& sample, const Settings& settings,
                    const Compressed& told = nullptr);

}  // namespace compress
