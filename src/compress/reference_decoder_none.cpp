// The reference decoder where the build has no liblzma: there is none.
#include "compress/reference_decoder.h"

namespace compress {

bool ReferenceDecoderAvailable() { return false; }

bool ReferenceDecode(const lzma::Header&, const unsigned char*, uint64_t, const Sink&,
                     std::string* why) {
    *why = "liblzma is not available in this build";
    return false;
}

}  // namespace compress
