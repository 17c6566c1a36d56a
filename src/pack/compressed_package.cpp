// Compressing the package's payload as it streams from the files, after judging the x86 filter.
#include "pack/compressed_package.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pack {

namespace {

enum { COPY_BYTES = 1 << 20 };

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// Collects the slices of the payload that the x86 filter is judged on, as the payload passes.
class SampleSink : public pe::ByteSink {
  public:
    explicit SampleSink(uint64_t size)
        : m_ranges(compress::SampleRanges(size, compress::X86_SAMPLE_BYTES)) {}
    bool Write(const unsigned char* bytes, size_t size) override {
        for (const compress::SampleRange& r : m_ranges) {
            uint64_t from = std::max(r.offset, m_at), to = std::min(r.offset + r.size, m_at + size);
            if (from < to) sample.insert(sample.end(), bytes + (from - m_at), bytes + (to - m_at));
        }
        m_at += size;
        return true;
    }
    bool Patch(uint64_t, const unsigned char*, size_t) override { return false; }
    std::vector<unsigned char> sample;

  private:
    std::vector<compress::SampleRange> m_ranges;
    uint64_t m_at = 0;
};

// Feeds what the payload writes to the compressor.
class CompressorSink : public pe::ByteSink {
  public:
    explicit CompressorSink(compress::StreamCompressor& compressor) : m_compressor(compressor) {}
    bool Write(const unsigned char* bytes, size_t size) override {
        pe::Result fed = m_compressor.Feed(bytes, size);
        error = fed.text;
        return fed.ok();
    }
    bool Patch(uint64_t, const unsigned char*, size_t) override { return false; }
    std::string error;

  private:
    compress::StreamCompressor& m_compressor;
};

// Whether the filter is used: judged on samples when it is left to judge.
bool ChooseX86(pe::PayloadSource& payload, compress::Settings* settings, WorkSink& sink,
               const std::string& subject, std::string* why) {
    if (settings->x86 != compress::X86_AUTO) return true;
    SampleSink samples(payload.Size());
    ProgressRun progress(sink, subject, "reading samples for the x86 filter", payload.Size());
    ProgressPayload counted(payload, progress);
    if (!counted.WriteTo(samples, why)) return false;
    progress.Finish();
    ProgressRun judging(sink, subject, "compressing the samples, with and without the x86 filter",
                        2 * uint64_t(samples.sample.size()));
    bool helps = compress::X86HelpsSample(samples.sample, *settings,
                                          [&judging](uint64_t bytes) { judging.Add(bytes); });
    settings->x86 = helps ? compress::X86_ON : compress::X86_OFF;
    return true;
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool CompressedPayload::Compress(pe::PayloadSource& payload, const compress::Settings& given,
                                 WorkSink& sink, const std::string& subject, std::string* why) {
    compress::Settings settings = given;
    if (settings.x86 == compress::X86_AUTO && payload.Size() <= compress::X86_SAMPLE_BYTES) {
        // The samples would be the whole payload: both ways are compressed, the smaller kept.
        ProgressRun progress(sink, subject, "compressing, with and without the x86 filter",
                             2 * payload.Size());
        CompressedPayload without;
        settings.x86 = compress::X86_OFF;
        if (!without.CompressWith(payload, settings, progress, why)) return false;
        settings.x86 = compress::X86_ON;
        if (!CompressWith(payload, settings, progress, why)) return false;
        if (without.m_size <= m_size) *this = std::move(without);
        return true;
    }
    if (!ChooseX86(payload, &settings, sink, subject, why)) return false;
    ProgressRun progress(sink, subject, "compressing", payload.Size());
    return CompressWith(payload, settings, progress, why);
}

bool CompressedPayload::CompressWith(pe::PayloadSource& payload, const compress::Settings& settings,
                                     ProgressRun& progress, std::string* why) {
    m_file.reset(std::tmpfile());
    if (!m_file) return Fail(why, SystemError("no temporary file for the compressed payload"));
    std::FILE* file = m_file.get();
    std::vector<unsigned char> header(lzma::HEADER_BYTES, 0);
    compress::Sink toFile = [file](const unsigned char* bytes, size_t size) {
        return std::fwrite(bytes, 1, size, file) == size;
    };
    compress::StreamCompressor compressor;
    CompressorSink feed(compressor);
    ProgressPayload counted(payload, progress);
    if (!toFile(header.data(), header.size()))
        return Fail(why,
                    SystemError("the compressed payload cannot be written to a temporary file"));
    pe::Result compressed = compressor.Begin(settings, payload.Size(), toFile);
    if (!compressed.ok()) return Fail(why, "cannot be compressed: " + compressed.text);
    if (!counted.WriteTo(feed, why))
        return Fail(why, feed.error.empty() ? *why : "cannot be compressed: " + feed.error);
    compressed = compressor.Finish(&m_header);
    if (!compressed.ok()) return Fail(why, "cannot be compressed: " + compressed.text);
    // What is compressed is the container's body: its records, each with its checksum.
    m_header.container = true;
    if (!lzma::WriteHeader(m_header, header.data()))
        return Fail(why, "cannot be compressed: its header would be refused");
    if (std::fseek(file, 0, SEEK_SET) != 0 || !toFile(header.data(), header.size()) ||
        std::fflush(file) != 0)
        return Fail(why,
                    SystemError("the compressed payload cannot be written to a temporary file"));
    m_size = lzma::HEADER_BYTES + compressor.StreamBytes();
    return true;
}

bool CompressedPayload::WriteTo(pe::ByteSink& sink, std::string* why) {
    std::FILE* file = m_file.get();
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return Fail(why, SystemError("the compressed payload cannot be read back"));
    std::vector<unsigned char> buffer(COPY_BYTES);
    uint64_t copied = 0;
    for (size_t got;
         copied < m_size && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;
         copied += got) {
        if (!sink.Write(buffer.data(), got)) return Fail(why, "the output cannot be written");
    }
    if (copied != m_size)
        return Fail(why, SystemError("the compressed payload cannot be read back"));
    return true;
}

}  // namespace pack
