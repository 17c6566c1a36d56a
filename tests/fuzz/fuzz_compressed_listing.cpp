// Fuzzes the tool's reading of compressed launchers: a payload compressed by liblzma lists as
// the stored walk lists it, by our decoder and by liblzma's; one byte changed in the container
// never crashes either, and where both decode it they list it alike.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "compress/payload_compressor.h"
#include "pack/compressed_listing.h"
#include "pack/payload_listing.h"

namespace {

enum { PAYLOAD_CAP = 1 << 16 };

bool SameEntries(const pack::PayloadListing& a, const pack::PayloadListing& b) {
    if (a.entries.size() != b.entries.size() || a.reachedEnd != b.reachedEnd) return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const pack::ListedEntry &x = a.entries[i], &y = b.entries[i];
        if (x.name != y.name || x.size != y.size || x.sizeOffset != y.sizeOffset ||
            x.dataOffset != y.dataOffset)
            return false;
    }
    return !a.reachedEnd || a.endOffset == b.endOffset;
}

bool Same(const pack::PayloadListing& a, const pack::PayloadListing& b) {
    return SameEntries(a, b) && a.fault.text == b.fault.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > PAYLOAD_CAP) return 0;
    // The first byte chooses the filter and the byte to change; the rest is the payload.
    uint8_t choice = data[0];
    const unsigned char* payload = data + 1;
    size_t payloadSize = size - 1;
    compress::Settings settings;
    settings.level = 0;
    settings.x86 = choice & 1 ? compress::X86_ON : compress::X86_OFF;
    std::vector<unsigned char> container;
    if (!compress::CompressPayload(payload, payloadSize, settings, &container).ok())
        __builtin_trap();
    pack::PayloadListing stored = pack::ListPayload(payload, payloadSize);
    for (pack::DecoderChoice decoder : {pack::OUR_DECODER, pack::REFERENCE_DECODER}) {
        pack::CompressedListing c =
            pack::ListCompressed(container.data(), container.size(), decoder, nullptr);
        if (!Same(stored, c.listing)) __builtin_trap();
    }
    size_t at = (size_t(choice) * 2654435761u) % container.size();
    container[at] ^= uint8_t(1 + (choice >> 1));
    pack::CompressedListing ours =
        pack::ListCompressed(container.data(), container.size(), pack::OUR_DECODER, nullptr);
    pack::CompressedListing reference =
        pack::ListCompressed(container.data(), container.size(), pack::REFERENCE_DECODER, nullptr);
    bool bothClean = ours.listing.fault.text.find("corrupt") == std::string::npos &&
                     reference.listing.fault.text.find("corrupt") == std::string::npos;
    if (bothClean && !Same(ours.listing, reference.listing)) __builtin_trap();
    return 0;
}
