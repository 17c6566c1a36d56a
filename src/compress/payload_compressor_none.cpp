// The compressor where the build has no liblzma: every call says it is not available.
#include "compress/payload_compressor.h"

namespace compress {

namespace {
pe::Result NotAvailable() {
    return pe::Refuse(pe::Refusal::REFUSED,
                      "compression is not available in this build (no liblzma)");
}
}  // namespace

// Completes the type the header declares; m_state stays null, so the destructor has nothing to
// free.
struct StreamCompressor::State {};

bool CompressorAvailable() { return false; }

std::string CompressorName() { return ""; }

// 0 is no usable dictionary size, as a real one is at least 4 KiB.
uint32_t DictionaryFor(const Settings&, uint64_t) { return 0; }

StreamCompressor::StreamCompressor() : m_state(nullptr) {}
StreamCompressor::~StreamCompressor() {}

pe::Result StreamCompressor::Begin(const Settings&, uint64_t, Sink) { return NotAvailable(); }

pe::Result StreamCompressor::Feed(const unsigned char*, size_t) { return NotAvailable(); }

pe::Result StreamCompressor::Finish(lzma::Header*) { return NotAvailable(); }

pe::Result CompressPayload(const unsigned char*, uint64_t, const Settings&,
                           std::vector<unsigned char>*) {
    return NotAvailable();
}

// One slice covers the whole payload, whatever sample size is asked.
std::vector<SampleRange> SampleRanges(uint64_t size, uint64_t) { return {{0, size}}; }

bool X86Helps(const unsigned char*, uint64_t, const Settings&, uint64_t) { return false; }

bool X86HelpsSample(const std::vector<unsigned char>&, const Settings&, const Compressed&) {
    return false;
}

}  // namespace compress
