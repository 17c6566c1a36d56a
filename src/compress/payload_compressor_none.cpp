// The compressor where the build has no liblzma: every call says it is not available.
#include "compress/payload_compressor.h"

namespace compress {

namespace {
const char NOT_AVAILABLE[] = "compression is not available in this build (no liblzma)";
}

struct StreamCompressor::State {};

bool CompressorAvailable() { return false; }

std::string CompressorName() { return ""; }

uint32_t DictionaryFor(const Settings&, uint64_t) { return 0; }

StreamCompressor::StreamCompressor() : m_state(nullptr) {}
StreamCompressor::~StreamCompressor() {}

bool StreamCompressor::Begin(const Settings&, uint64_t, Sink, std::string* error) {
    *error = NOT_AVAILABLE;
    return false;
}

bool StreamCompressor::Feed(const unsigned char*, size_t, std::string* error) {
    *error = NOT_AVAILABLE;
    return false;
}

bool StreamCompressor::Finish(lzma::Header*, std::string* error) {
    *error = NOT_AVAILABLE;
    return false;
}

bool CompressPayload(const unsigned char*, uint64_t, const Settings&, std::vector<unsigned char>*,
                     std::string* error) {
    *error = NOT_AVAILABLE;
    return false;
}

std::vector<SampleRange> SampleRanges(uint64_t size, uint64_t) { return {{0, size}}; }

bool X86Helps(const unsigned char*, uint64_t, const Settings&, uint64_t) { return false; }

bool X86HelpsSample(const std::vector<unsigned char>&, const Settings&) { return false; }

}  // namespace compress
