// CRC-32 by a table built at run time, long runs folded by carry-less multiplication if there.
#include "lzma/crc32.h"

#include <string.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define LZMA_CRC32_FOLDS 1
#endif

namespace lzma {

namespace {

#ifdef LZMA_CRC32_FOLDS
// The launcher's one SSE function, unaligned moves only: nothing rests on the stack's alignment.
__attribute__((target("sse2,pclmul"))) void FoldLanes(const unsigned char* p, size_t size,
                                                      unsigned char* lanes) {
    __m128i by = _mm_loadu_si128((const __m128i*)kCrc32FoldBy);
    for (size_t i = 0; i < size; i += 16) {
        // Each half of the lane, times its multiplier, lands on the bytes a lanes' width further.
        __m128i* lane = (__m128i*)(lanes + (i & (kCrc32FoldBytes - 1)));
        __m128i was = _mm_loadu_si128(lane);
        __m128i moved =
            _mm_xor_si128(_mm_clmulepi64_si128(was, by, 0x00), _mm_clmulepi64_si128(was, by, 0x11));
        _mm_storeu_si128(lane, _mm_xor_si128(moved, _mm_loadu_si128((const __m128i*)(p + i))));
    }
}

// The CRC of `size` bytes, a multiple of the lanes' width; apart, to keep the lanes out of the
// table loop's frame.
__attribute__((noinline)) uint32_t Folded(const Crc32Table& table, uint32_t crc,
                                          const unsigned char* p, size_t size) {
    uint32_t lanes[kCrc32FoldBytes / 4];
    memcpy(lanes, p, sizeof lanes);
    lanes[0] ^= ~crc;  // the register, added to the first bytes as the table's loop adds it
    FoldLanes(p + sizeof lanes, size - sizeof lanes, (unsigned char*)lanes);
    // Their CRC from a register of 0 is the folded bytes'; a width of lanes is never folded.
    return Crc32Update(table, ~0u, lanes, sizeof lanes);
}
#endif

}  // namespace

void Crc32Init(Crc32Table* table) {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = c >> 1 ^ (0xEDB88320u & (0u - (c & 1)));
        table->entries[i] = c;
    }
    table->foldsFrom = SIZE_MAX;
#ifdef LZMA_CRC32_FOLDS
    // Every system the launcher loads on (Windows 2000 and later) has CPUID and saves SSE state.
    unsigned a, b, c, d;
    __cpuid(1, a, b, c, d);
    if (c & bit_PCLMUL) table->foldsFrom = kCrc32FoldBytes + 1;
#endif
}

uint32_t Crc32Update(const Crc32Table& table, uint32_t crc, const void* bytes, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
#ifdef LZMA_CRC32_FOLDS
    if (size >= table.foldsFrom) {
        size_t folded = size & ~(kCrc32FoldBytes - 1);
        crc = Folded(table, crc, p, folded);
        p += folded;
        size -= folded;
    }
#endif
    crc = ~crc;
    while (size--) crc = table.entries[(crc ^ *p++) & 0xFF] ^ crc >> 8;
    return ~crc;
}

}  // namespace lzma
