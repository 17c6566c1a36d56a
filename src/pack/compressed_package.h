// wrap's payload compressed: into an anonymous temporary file first, since the plan needs its size.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pack/work_sink.h"
#include "compress/payload_compressor.h"
#include "image/launcher_image.h"
#include "lzma/lzma_header.h"

namespace pack {

// The container of a compressed payload (header, then stream), ready to be streamed into the
// launcher as resource "FILE" 2.
class CompressedPayload : public pe::PayloadSource {
  public:
    // Compresses the records of `payload`; with the x86 filter left to judge, it reads samples of
    // the payload first, or compresses a payload no larger than the samples both ways. Tells
    // `sink` the progress of each pass, as of `subject`.
    pe::Result Compress(pe::PayloadSource& payload, const compress::Settings& settings,
                        WorkSink& sink, const std::string& subject);

    uint64_t Size() const override { return m_size; }
    pe::Result WriteTo(pe::ByteSink& sink) override;
    const lzma::Header& header() const { return m_header; }

  private:
    // Compresses with the x86 filter decided.
    pe::Result CompressWith(pe::PayloadSource& payload, const compress::Settings& settings,
                            ProgressRun& progress);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    uint64_t m_size = 0;
    lzma::Header m_header = {};
};

}  // namespace pack
