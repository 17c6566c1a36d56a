// The PE checksum: a ones'-complement-style sum of 16-bit words plus the file length.
#include "pe/pe_checksum.h"

#include <algorithm>
#include <cstdio>

#include "pe/pe_bytes.h"

namespace pe {

namespace {

uint64_t Fold(uint64_t sum) {
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
}

}  // namespace

void Checksum::Add(const unsigned char* bytes, size_t size) {
    m_length += size;
    size_t i = 0;
    if (m_pending >= 0 && size > 0) {
        m_sum += uint32_t(m_pending) | uint32_t(bytes[0]) << 8;
        m_pending = -1;
        i = 1;
    }
    uint64_t sum = 0;
    for (; i + 1 < size; i += 2) sum += uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8;
    // A 64-bit sum of 16-bit words cannot overflow within one piece of any real size.
    m_sum = Fold(m_sum + Fold(sum));
    if (i < size) m_pending = bytes[i];
}

uint32_t Checksum::Value() const {
    uint64_t sum = m_sum + (m_pending >= 0 ? uint32_t(m_pending) : 0);
    return uint32_t(Fold(sum) + m_length);
}

uint32_t ImageChecksum(const unsigned char* bytes, size_t size, size_t checksumOffset) {
    static const unsigned char zeros[4] = {0, 0, 0, 0};
    Checksum checksum;
    checksum.Add(bytes, checksumOffset);
    checksum.Add(zeros, 4);
    checksum.Add(bytes + checksumOffset + 4, size - checksumOffset - 4);
    return checksum.Value();
}

Result CheckChecksum(const Image& image, const PieceRead& read) {
    size_t at = image.optionalOffset + OPTIONAL_CHECKSUM;
    uint32_t stored = ByteReader(image.bytes, image.size).U32At(at);
    if (stored == 0) return Done();
    static const unsigned char zeros[4] = {0, 0, 0, 0};
    Checksum checksum;
    checksum.Add(image.bytes, at);
    checksum.Add(zeros, 4);
    if (read) read(image.bytes, at + 4);
    for (size_t from = at + 4; from < image.size; from += PASS_PIECE_BYTES) {
        size_t size = std::min<size_t>(PASS_PIECE_BYTES, image.size - from);
        checksum.Add(image.bytes + from, size);
        if (read) read(image.bytes + from, size);
    }
    uint32_t computed = checksum.Value();
    if (stored == computed) return Done();
    char text[64];
    std::snprintf(text, sizeof text, "checksum 0x%08X where its bytes give 0x%08X", stored,
                  computed);
    return BadInput(text);
}

}  // namespace pe
