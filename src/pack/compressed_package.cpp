// Compressing the package's payload as it streams from the files, after judging the x86 filter.
#include "pack/compressed_package.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pack {

namespace {

enum { COPY_BYTES = 1 << 20 };

// What a payload's sinks answer to Patch: a payload only ever streams forward.
pe::Result NotPatched() { return pe::Refused("a payload's bytes cannot be patched"); }

// Collects the slices of the payload that the x86 filter is judged on, as the payload passes.
class SampleSink : public pe::ByteSink {
  public:
    explicit SampleSink(uint64_t size)
        : m_ranges(compress::SampleRanges(size, compress::X86_SAMPLE_BYTES)) {}
    pe::Result Write(const unsigned char* bytes, size_t size) override {
        for (const compress::SampleRange& r : m_ranges) {
            uint64_t from = std::max(r.offset, m_at), to = std::min(r.offset + r.size, m_at + size);
            if (from < to) sample.insert(sample.end(), bytes + (from - m_at), bytes + (to - m_at));
        }
        m_at += size;
        return pe::Done();
    }
    pe::Result Patch(uint64_t, const unsigned char*, size_t) override { return NotPatched(); }
    std::vector<unsigned char> sample;

  private:
    std::vector<compress::SampleRange> m_ranges;
    uint64_t m_at = 0;
};

// Feeds what the payload writes to the compressor.
class CompressorSink : public pe::ByteSink {
  public:
    explicit CompressorSink(compress::StreamCompressor& compressor) : m_compressor(compressor) {}
    pe::Result Write(const unsigned char* bytes, size_t size) override {
        pe::Result fed = m_compressor.Feed(bytes, size);
        return fed.ok() ? fed : pe::Refused("cannot be compressed: " + fed.text);
    }
    pe::Result Patch(uint64_t, const unsigned char*, size_t) override { return NotPatched(); }

  private:
    compress::StreamCompressor& m_compressor;
};

// Whether the filter is used: judged on samples when it is left to judge.
pe::Result ChooseX86(pe::PayloadSource& payload, compress::Settings* settings, WorkSink& sink,
                     const std::string& subject) {
    if (settings->x86 != compress::X86_AUTO) return pe::Done();
    SampleSink samples(payload.Size());
    ProgressRun progress(sink, subject, "reading samples for the x86 filter", payload.Size());
    ProgressPayload counted(payload, progress);
    pe::Result read = counted.WriteTo(samples);
    if (!read.ok()) return read;
    progress.Finish();
    ProgressRun judging(sink, subject, "compressing the samples, with and without the x86 filter",
                        2 * uint64_t(samples.sample.size()));
    bool helps = compress::X86HelpsSample(samples.sample, *settings,
                                          [&judging](uint64_t bytes) { judging.Add(bytes); });
    settings->x86 = helps ? compress::X86_ON : compress::X86_OFF;
    return pe::Done();
}

// The refusal of a step of the temporary file, with the system's reason.
pe::Result SystemError(const char* what) {
    return pe::Refused(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

pe::Result CompressedPayload::Compress(pe::PayloadSource& payload, const compress::Settings& given,
                                       WorkSink& sink, const std::string& subject) {
    compress::Settings settings = given;
    if (settings.x86 == compress::X86_AUTO && payload.Size() <= compress::X86_SAMPLE_BYTES) {
        // The samples would be the whole payload: both ways are compressed, the smaller kept.
        ProgressRun progress(sink, subject, "compressing, with and without the x86 filter",
                             2 * payload.Size());
        CompressedPayload without;
        settings.x86 = compress::X86_OFF;
        pe::Result compressed = without.CompressWith(payload, settings, progress);
        settings.x86 = compress::X86_ON;
        if (compressed.ok()) compressed = CompressWith(payload, settings, progress);
        if (compressed.ok() && without.m_size <= m_size) *this = std::move(without);
        return compressed;
    }
    pe::Result chosen = ChooseX86(payload, &settings, sink, subject);
    if (!chosen.ok()) return chosen;
    ProgressRun progress(sink, subject, "compressing", payload.Size());
    return CompressWith(payload, settings, progress);
}

pe::Result CompressedPayload::CompressWith(pe::PayloadSource& payload,
                                           const compress::Settings& settings,
                                           ProgressRun& progress) {
    m_file.reset(std::tmpfile());
    if (!m_file) return SystemError("no temporary file for the compressed payload");
    std::FILE* file = m_file.get();
    std::vector<unsigned char> header(lzma::HEADER_BYTES, 0);
    compress::Sink toFile = [file](const unsigned char* bytes, size_t size) {
        return std::fwrite(bytes, 1, size, file) == size;
    };
    compress::StreamCompressor compressor;
    CompressorSink feed(compressor);
    ProgressPayload counted(payload, progress);
    if (!toFile(header.data(), header.size()))
        return SystemError("the compressed payload cannot be written to a temporary file");
    pe::Result compressed = compressor.Begin(settings, payload.Size(), toFile);
    if (!compressed.ok()) return pe::Within("cannot be compressed: ", compressed);
    compressed = counted.WriteTo(feed);
    if (!compressed.ok()) return compressed;
    compressed = compressor.Finish(&m_header);
    if (!compressed.ok()) return pe::Within("cannot be compressed: ", compressed);
    // What is compressed is the container's body: its records, each with its checksum.
    m_header.container = true;
    if (!lzma::WriteHeader(m_header, header.data()))
        return pe::Refused("cannot be compressed: its header would be refused");
    if (std::fseek(file, 0, SEEK_SET) != 0 || !toFile(header.data(), header.size()) ||
        std::fflush(file) != 0)
        return SystemError("the compressed payload cannot be written to a temporary file");
    m_size = lzma::HEADER_BYTES + compressor.StreamBytes();
    return pe::Done();
}

pe::Result CompressedPayload::WriteTo(pe::ByteSink& sink) {
    std::FILE* file = m_file.get();
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return SystemError("the compressed payload cannot be read back");
    std::vector<unsigned char> buffer(COPY_BYTES);
    uint64_t copied = 0;
    for (size_t got;
         copied < m_size && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;
         copied += got) {
        pe::Result written = sink.Write(buffer.data(), got);
        if (!written.ok()) return written;
    }
    if (copied != m_size) return SystemError("the compressed payload cannot be read back");
    return pe::Done();
}

}  // namespace pack
