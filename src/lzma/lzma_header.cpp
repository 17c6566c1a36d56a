// The compressed payload's header: its layout, every field checked both ways.
#include "lzma/lzma_header.h"

#include "lzma/lzma_decoder.h"

namespace lzma {

namespace {

enum {
    MAGIC = 'L' | 'P' << 8 | 'K' << 16 | 'Z' << 24,  // "LPKZ" as a little-endian word
    VERSION_AT = 4,
    FILTER_AT = 5,
    LC_AT = 6,
    LP_AT = 7,
    PB_AT = 8,
    RESERVED_AT = 9,  // three bytes, zero; in version 2 the first is the method
    METHOD_STORED = 0,
    METHOD_LZMA = 1,
    CONTAINER_END_BYTES = 14,  // the end record, the least body of version 2
    DICTIONARY_AT = 12,
    SIZE_AT = 16,
    CRC_AT = 24,
};

// Inlined: a load where the call costs more than the load.
inline __attribute__((always_inline)) uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(value >> 8 * i);
}

HeaderResult Check(const Header& h) {
    if (h.stored) {
        // No stream: its LZMA fields and its CRC (each entry has one) are all zero.
        if (!h.container || (h.filter | h.lc | h.lp | h.pb | h.dictionaryBytes | h.decodedCrc))
            return HEADER_BAD_METHOD;
    } else {
        if (h.filter > FILTER_X86) return HEADER_BAD_FILTER;
        if (h.lc + h.lp > LITERAL_BITS_MAX || h.pb > POSITION_BITS_MAX)
            return HEADER_BAD_PROPERTIES;
        if (h.dictionaryBytes < DICTIONARY_MIN || h.dictionaryBytes > DICTIONARY_MAX)
            return HEADER_BAD_DICTIONARY;
    }
    uint64_t least = h.container ? CONTAINER_END_BYTES : 4;
    uint64_t most = h.container ? CONTAINER_BODY_MAX : DECODED_MAX;
    if (h.decodedBytes < least || h.decodedBytes > most) return HEADER_BAD_SIZE;
    return HEADER_OK;
}

}  // namespace

HeaderResult ReadHeader(const unsigned char* bytes, uint64_t size, Header* header) {
    // Set first: a header refused before them is still one WriteHeader can judge.
    header->container = header->stored = false;
    if (size < HEADER_BYTES) return HEADER_TOO_SHORT;
    if (Get32(bytes) != MAGIC) return HEADER_BAD_MAGIC;
    unsigned version = bytes[VERSION_AT];
    if (version != HEADER_VERSION && version != HEADER_CONTAINER_VERSION)
        return HEADER_BAD_VERSION;
    header->container = version == HEADER_CONTAINER_VERSION;
    unsigned method = header->container ? bytes[RESERVED_AT] : 0;
    if (method > METHOD_LZMA) return HEADER_BAD_METHOD;
    header->stored = header->container && method == METHOD_STORED;
    if ((bytes[RESERVED_AT] ^ method) | bytes[RESERVED_AT + 1] | bytes[RESERVED_AT + 2])
        return HEADER_BAD_PROPERTIES;
    header->filter = bytes[FILTER_AT];
    header->lc = bytes[LC_AT];
    header->lp = bytes[LP_AT];
    header->pb = bytes[PB_AT];
    header->dictionaryBytes = Get32(bytes + DICTIONARY_AT);
    header->decodedBytes = Get32(bytes + SIZE_AT) | uint64_t(Get32(bytes + SIZE_AT + 4)) << 32;
    header->decodedCrc = Get32(bytes + CRC_AT);
    return Check(*header);
}

bool WriteHeader(const Header& h, unsigned char* bytes) {
    if (Check(h) != HEADER_OK) return false;
    for (int i = 0; i < HEADER_BYTES; ++i) bytes[i] = 0;
    Put32(bytes, MAGIC);
    bytes[VERSION_AT] = h.container ? HEADER_CONTAINER_VERSION : HEADER_VERSION;
    if (h.container) bytes[RESERVED_AT] = h.stored ? METHOD_STORED : METHOD_LZMA;
    bytes[FILTER_AT] = (unsigned char)h.filter;
    bytes[LC_AT] = (unsigned char)h.lc;
    bytes[LP_AT] = (unsigned char)h.lp;
    bytes[PB_AT] = (unsigned char)h.pb;
    Put32(bytes + DICTIONARY_AT, h.dictionaryBytes);
    Put32(bytes + SIZE_AT, uint32_t(h.decodedBytes));
    Put32(bytes + SIZE_AT + 4, uint32_t(h.decodedBytes >> 32));
    Put32(bytes + CRC_AT, h.decodedCrc);
    return true;
}

// 10,000 decoded bytes under a 64 MiB dictionary give 10,000; the cast loses nothing, the size
// being below a 32-bit value there.
uint32_t DictionaryToAllocate(const Header& h) {
    // Never asked of a stored body, whose dictionary field is 0.
    return h.decodedBytes < h.dictionaryBytes ? uint32_t(h.decodedBytes) : h.dictionaryBytes;
}

}  // namespace lzma
