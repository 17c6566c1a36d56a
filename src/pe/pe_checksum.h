// The PE image checksum, summed as the bytes stream past, so a large image is never held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/pe_image.h"

namespace pe {

// Sums 16-bit little-endian words with end-around carry; the checksum field must pass as
// zeros. Bytes may arrive in pieces of any length, odd ones included.
class Checksum {
  public:
    void Add(const unsigned char* bytes, size_t size);
    // The value for the header: the folded sum plus the file's length.
    uint32_t Value() const;

  private:
    uint64_t m_sum = 0;
    uint64_t m_length = 0;
    int m_pending = -1;  // the low byte of a word whose high byte has not come yet
};

// The checksum of a whole image whose checksum field lies at `checksumOffset`.
uint32_t ImageChecksum(const unsigned char* bytes, size_t size, size_t checksumOffset);

// Done when the image's checksum field is 0 (never set) or what its bytes give; else refused as
// bad input with "checksum 0x... where its bytes give 0x...".
Result CheckChecksum(const Image& image, const PieceRead& read = nullptr);

}  // namespace pe
