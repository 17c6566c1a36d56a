// CRC-32 of the polynomial PNG chunks carry, bit by bit: images are small, no table is kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pe {

// The CRC of `size` bytes after a CRC of `crc` (0 to begin).
uint32_t Crc32(const unsigned char* bytes, size_t size, uint32_t crc = 0);

}  // namespace pe
