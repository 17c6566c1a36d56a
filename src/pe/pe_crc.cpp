// CRC-32 with the reflected polynomial 0xEDB88320, one bit at a time.
#include "pe/pe_crc.h"

namespace pe {

uint32_t Crc32(const unsigned char* bytes, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
    }
    return ~crc;
}

}  // namespace pe
