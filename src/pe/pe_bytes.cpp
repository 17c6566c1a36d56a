// ByteReader and ByteWriter: checked reads, and writes padded as resource formats pad.
#include "pe/pe_bytes.h"

namespace pe {

// Reads and builds little-endian data, wider values being composed from 16-bit halves. Sequential
// reads pass through this check, which keeps the position within the range, so the subtraction
// cannot wrap; one failure makes later reads give zero, and callers can test ok() once at the end.
bool ByteReader::Has(size_t count) {
    if (m_ok && count <= m_size - m_at) return true;
    m_ok = false;
    return false;
}

uint8_t ByteReader::U8() { return Has(1) ? m_bytes[m_at++] : 0; }

uint16_t ByteReader::U16() {
    if (!Has(2)) return 0;
    uint16_t value = uint16_t(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
    m_at += 2;
    return value;
}

// With only two bytes left, the low half is still returned and consumed, so a nonzero result does
// not prove success.
uint32_t ByteReader::U32() {
    uint32_t low = U16();
    return low | (uint32_t(U16()) << 16);
}

std::u16string ByteReader::Text() {
    std::u16string text;
    for (;;) {
        char16_t c = U16();
        // A failed read also gives 0, so a cut text comes back as far as it got, with ok() false.
        if (!m_ok || c == 0) return text;
        text.push_back(c);
    }
}

void ByteReader::AlignTo4() {
    // Position 5 needs 3 bytes of padding, position 8 none.
    size_t pad = (4 - m_at % 4) % 4;
    if (pad > m_size - m_at) pad = m_size - m_at;  // the padding of the last item may be cut
    m_at += pad;
}

void ByteReader::Take(size_t count, std::vector<unsigned char>* out) {
    if (!Has(count)) return;
    out->assign(m_bytes + m_at, m_bytes + m_at + count);
    m_at += count;
}

void ByteReader::SkipTo(size_t offset) {
    // The end itself is allowed; a later read there fails.
    if (offset > m_size) {
        m_ok = false;
        return;
    }
    m_at = offset;
}

uint16_t ByteReader::U16At(size_t offset) {
    if (!m_ok || offset > m_size || m_size - offset < 2) {
        m_ok = false;
        return 0;
    }
    return uint16_t(m_bytes[offset] | (m_bytes[offset + 1] << 8));
}

uint32_t ByteReader::U32At(size_t offset) {
    uint32_t low = U16At(offset);
    // If the low half failed, this one fails too, even should `offset + 2` wrap.
    return low | (uint32_t(U16At(offset + 2)) << 16);
}

void ByteWriter::U16(uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
    U16(uint16_t(value));
    U16(uint16_t(value >> 16));
}

void ByteWriter::Text(const std::u16string& text) {
    for (char16_t c : text) U16(c);
    U16(0);
}

void ByteWriter::AlignTo4() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
}

// Overwrites in place without a bounds check: both bytes must already have been written.
void ByteWriter::Put16At(size_t offset, uint16_t value) {
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
}

}  // namespace pe
