// CRC-32 by a table of 256 entries built at run time, so the launcher's file carries none.
#include "lzma/crc32.h"

namespace lzma {

void Crc32Init(Crc32Table* table) {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = c >> 1 ^ (0xEDB88320u & (0u - (c & 1)));
        table->entries[i] = c;
    }
}

uint32_t Crc32Update(const Crc32Table& table, uint32_t crc, const void* bytes, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    crc = ~crc;
    while (size--) crc = table.entries[(crc ^ *p++) & 0xFF] ^ crc >> 8;
    return ~crc;
}

}  // namespace lzma
