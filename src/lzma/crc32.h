// CRC-32 (the polynomial of zip and PNG), small enough for the launcher.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace lzma {

// The table the CRC is computed with; Crc32Init fills it, once, before the first update.
struct Crc32Table {
    uint32_t entries[256];
};

void Crc32Init(Crc32Table* table);

// The CRC of `size` more bytes after a CRC of `crc` (0 to begin).
uint32_t Crc32Update(const Crc32Table& table, uint32_t crc, const void* bytes, size_t size);

}  // namespace lzma
