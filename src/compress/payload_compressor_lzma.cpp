// The compressor by liblzma: LZMA1 in raw form, after the x86 filter when asked, level 0 to 9.
#include <lzma.h>

#include <algorithm>

#include "compress/lzma_filters.h"
#include "compress/payload_compressor.h"
#include "lzma/crc32.h"

namespace compress {

namespace {

// Compresses a payload into one raw LZMA1 stream and describes it in a header. A StreamCompressor
// takes Begin, then Feed as often as needed, then Finish; the last two drive liblzma through Run,
// which hands each piece of output to the sink. State carries the encoder, the running CRC and the
// byte counts between these calls. CompressPayload goes through the sequence for a payload in
// memory, and X86HelpsSample does so twice on samples to choose the filter.
enum {
    LC = 3,
    LP = 0,
    PB = 2,
    OUT_PIECE = 1 << 16,
    FEED_PIECE = 1 << 24,  // lzma_stream counts in size_t, fed here in bounded steps anyway
};

std::string Describe(lzma_ret ret) {
    switch (ret) {
        case LZMA_MEM_ERROR:
            return "out of memory";
        case LZMA_OPTIONS_ERROR:
            return "the compression settings are not supported";
        default:
            return "liblzma failed (code " + std::to_string(int(ret)) + ")";
    }
}

}  // namespace

struct StreamCompressor::State {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma options;
    Sink sink;
    lzma::Crc32Table table;
    uint32_t crc = 0;
    // fed never exceeds expected. Both fed and crc are zeroed only here, so each payload needs a
    // StreamCompressor of its own.
    uint64_t expected = 0, fed = 0;
    lzma::Header header;
    unsigned char out[OUT_PIECE];
};

bool CompressorAvailable() { return true; }

std::string CompressorName() { return std::string("liblzma ") + lzma_version_string(); }

uint32_t DictionaryFor(const Settings& settings, uint64_t size) {
    uint64_t dictionary = settings.dictionaryBytes;
    if (dictionary == 0) {
        lzma_options_lzma options;
        if (lzma_lzma_preset(&options, settings.level > 9 ? 9 : settings.level)) return 0;
        dictionary = options.dict_size;
    }
    // The minimum comes after the payload's size, so a 100-byte payload still gets DICTIONARY_MIN,
    // while a 10 MiB one at a level of 64 MiB gets 10 MiB.
    if (dictionary > size) dictionary = size;
    if (dictionary < lzma::DICTIONARY_MIN) dictionary = lzma::DICTIONARY_MIN;
    if (dictionary > lzma::DICTIONARY_MAX) dictionary = lzma::DICTIONARY_MAX;
    return uint32_t(dictionary);
}

StreamCompressor::StreamCompressor() : m_state(new State) {}

StreamCompressor::~StreamCompressor() {
    lzma_end(&m_state->stream);
    delete m_state;
}

pe::Result StreamCompressor::Begin(const Settings& settings, uint64_t decodedBytes, Sink sink) {
    State& s = *m_state;
    if (settings.level > 9 || settings.x86 == X86_AUTO ||
        lzma_lzma_preset(&s.options, settings.level))
        return pe::Refused("the compression settings are not supported");
    s.options.dict_size = DictionaryFor(settings, decodedBytes);
    s.options.lc = LC;
    s.options.lp = LP;
    s.options.pb = PB;
    lzma_filter filters[3];
    FilterChain(settings.x86 == X86_ON, &s.options, filters);
    lzma_ret ret = lzma_raw_encoder(&s.stream, filters);
    if (ret != LZMA_OK) return pe::Refused(Describe(ret));
    s.sink = std::move(sink);
    lzma::Crc32Init(&s.table);
    s.expected = decodedBytes;
    s.header = {settings.x86 == X86_ON ? unsigned(lzma::FILTER_X86) : unsigned(lzma::FILTER_NONE),
                LC,
                LP,
                PB,
                s.options.dict_size,
                decodedBytes,
                0,
                false,
                false};
    m_streamBytes = 0;
    return pe::Done();
}

pe::Result StreamCompressor::Run(const unsigned char* bytes, size_t size, bool finish) {
    State& s = *m_state;
    s.stream.next_in = bytes;
    s.stream.avail_in = size;
    for (;;) {
        s.stream.next_out = s.out;
        s.stream.avail_out = sizeof s.out;
        lzma_ret ret = lzma_code(&s.stream, finish ? LZMA_FINISH : LZMA_RUN);
        size_t made = sizeof s.out - s.stream.avail_out;
        if (ret != LZMA_OK && ret != LZMA_STREAM_END) return pe::Refused(Describe(ret));
        if (made && !s.sink(s.out, made))
            return pe::Refused("the compressed stream could not be written");
        m_streamBytes += made;
        if (ret == LZMA_STREAM_END) return pe::Done();
        if (!finish && s.stream.avail_in == 0 && s.stream.avail_out != 0) return pe::Done();
    }
}

pe::Result StreamCompressor::Feed(const unsigned char* bytes, size_t size) {
    State& s = *m_state;
    if (size > s.expected - s.fed)
        return pe::Refused("more bytes than the payload's size were given to the compressor");
    s.fed += size;
    s.crc = lzma::Crc32Update(s.table, s.crc, bytes, size);
    while (size) {
        size_t piece = size < size_t(FEED_PIECE) ? size : size_t(FEED_PIECE);
        pe::Result ran = Run(bytes, piece, false);
        if (!ran.ok()) return ran;
        bytes += piece;
        size -= piece;
    }
    return pe::Done();
}

pe::Result StreamCompressor::Finish(lzma::Header* header) {
    State& s = *m_state;
    if (s.fed != s.expected)
        return pe::Refused("fewer bytes than the payload's size were given to the compressor");
    pe::Result ran = Run(nullptr, 0, true);
    if (!ran.ok()) return ran;
    *header = s.header;
    header->decodedCrc = s.crc;
    return pe::Done();
}

pe::Result CompressPayload(const unsigned char* bytes, uint64_t size, const Settings& settings,
                           std::vector<unsigned char>* container) {
    Settings chosen = settings;
    if (chosen.x86 == X86_AUTO)
        chosen.x86 = X86Helps(bytes, size, settings, X86_SAMPLE_BYTES) ? X86_ON : X86_OFF;
    container->assign(lzma::HEADER_BYTES, 0);
    StreamCompressor compressor;
    Sink append = [container](const unsigned char* piece, size_t n) {
        container->insert(container->end(), piece, piece + n);
        return true;
    };
    lzma::Header header;
    pe::Result made = compressor.Begin(chosen, size, append);
    if (made.ok()) made = compressor.Feed(bytes, size_t(size));
    if (made.ok()) made = compressor.Finish(&header);
    if (made.ok() && !lzma::WriteHeader(header, container->data()))
        return pe::Refused("the payload cannot be described by the compressed header");
    return made;
}

std::vector<SampleRange> SampleRanges(uint64_t size, uint64_t sampleBytes) {
    // The filter's effect is local, the cost of both runs not.
    enum { SLICES = 16 };
    if (size <= sampleBytes) return {{0, size}};
    std::vector<SampleRange> ranges;
    uint64_t slice = sampleBytes / SLICES;
    // The first slice starts at 0 and the last ends at the payload's end, or a few bytes before it
    // through rounding. With size 1000 and sampleBytes 160, slices of 10 bytes start at 0, 66, 132
    // and so on to 990. They cannot overlap, because size is greater than sixteen slices.
    for (int i = 0; i < SLICES; ++i) ranges.push_back({(size - slice) / (SLICES - 1) * i, slice});
    return ranges;
}

bool X86Helps(const unsigned char* bytes, uint64_t size, const Settings& settings,
              uint64_t sampleBytes) {
    std::vector<unsigned char> sample;
    for (const SampleRange& r : SampleRanges(size, sampleBytes))
        sample.insert(sample.end(), bytes + r.offset, bytes + r.offset + r.size);
    return X86HelpsSample(sample, settings);
}

bool X86HelpsSample(const std::vector<unsigned char>& sample, const Settings& settings,
                    const Compressed& told) {
    const size_t PIECE = size_t(1) << 20;  // the progress moves about every MiB
    uint64_t made[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        Settings trial = settings;
        trial.x86 = way ? X86_ON : X86_OFF;
        StreamCompressor compressor;
        lzma::Header header;
        Sink count = [](const unsigned char*, size_t) { return true; };
        pe::Result trialMade = compressor.Begin(trial, sample.size(), count);
        for (size_t at = 0; trialMade.ok() && at < sample.size(); at += PIECE) {
            size_t piece = std::min(PIECE, sample.size() - at);
            trialMade = compressor.Feed(sample.data() + at, piece);
            if (told) told(piece);
        }
        if (trialMade.ok()) trialMade = compressor.Finish(&header);
        if (!trialMade.ok()) return false;
        made[way] = compressor.StreamBytes();
    }
    return made[1] < made[0];
}

}  // namespace compress
