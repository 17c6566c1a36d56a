// CRC-32 (the polynomial of zip and PNG), small enough for the launcher.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace lzma {

// The table the CRC is computed with; Crc32Init fills it, once, before the first update.
struct Crc32Table {
    uint32_t entries[256];
    // The shortest run folded (SIZE_MAX: none, the processor cannot); the table gives the same.
    size_t foldsFrom;
};

void Crc32Init(Crc32Table* table);

// The CRC of `size` more bytes after a CRC of `crc` (0 to begin).
uint32_t Crc32Update(const Crc32Table& table, uint32_t crc, const void* bytes, size_t size);

// The folding's eight lanes of 16 bytes: eight multiplies under way at once.
constexpr size_t kCrc32FoldBytes = 128;

// {0, x^1087, 0, x^1023} modulo the polynomial, bit-reflected: a lane's halves moved 1024 bits
// on. In a file of their own, so that they stay 4-byte words, not a 16-aligned vector constant.
extern const uint32_t kCrc32FoldBy[4];

}  // namespace lzma
