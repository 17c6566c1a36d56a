// The reference decoder where the build has no liblzma: there is none.
#include "compress/reference_decoder.h"

namespace compress {

bool ReferenceDecoderAvailable() { return false; }

pe::Result ReferenceDecode(const lzma::Header&, const unsigned char*, uint64_t, const Sink&) {
    return pe::Refuse(pe::Refusal::REFUSED, "liblzma is not available in this build");
}

}  // namespace compress
