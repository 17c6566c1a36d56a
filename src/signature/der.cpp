// DER elements read within their range, as every byte of a signature comes from the file.
#include "signature/der.h"

#include <cstring>

namespace signature {

bool DerReader::Next(DerElement* element) {
    if (!m_ok || m_at == m_end) return false;
    if (m_end - m_at < 2) return m_ok = false;
    const unsigned char* start = m_at;
    uint8_t tag = *m_at++;
    if ((tag & 0x1F) == 0x1F) return m_ok = false;  // a tag number past 30: none here uses one
    size_t length = *m_at++;
    if (length & 0x80) {
        size_t bytes = length & 0x7F;
        // DER's long form carries at most the 4 bytes that any real signature needs.
        if (bytes == 0 || bytes > 4 || size_t(m_end - m_at) < bytes) return m_ok = false;
        length = 0;
        for (size_t i = 0; i < bytes; ++i) length = length << 8 | *m_at++;
    }
    if (length > size_t(m_end - m_at)) return m_ok = false;
    *element = {tag, m_at, length, start, size_t(m_at - start) + length};
    m_at += length;
    return true;
}

bool DerReader::Expect(uint8_t tag, DerElement* element) {
    if (!Next(element)) return false;
    if (element->tag != tag) m_ok = false;
    return m_ok;
}

bool IsOid(const DerElement& element, const unsigned char* oid, size_t size) {
    return element.tag == DER_OID && element.size == size &&
           std::memcmp(element.contents, oid, size) == 0;
}

std::string DottedOid(const DerElement& element) {
    std::string text;
    uint64_t value = 0;
    for (size_t i = 0; i < element.size && value < (uint64_t(1) << 56); ++i) {
        value = value << 7 | (element.contents[i] & 0x7F);
        if (element.contents[i] & 0x80) continue;
        if (text.empty())
            text = value < 80 ? std::to_string(value / 40) + "." + std::to_string(value % 40)
                              : "2." + std::to_string(value - 80);
        else
            text += "." + std::to_string(value);
        value = 0;
    }
    return text.empty() ? "?" : text;
}

pe::Result IsoTime(const DerElement& element, std::string* time) {
    time->clear();
    size_t yearDigits = element.tag == DER_UTC_TIME ? 2 : 4;
    const pe::Result malformed =
        pe::BadInput("its time is not a UTCTime or GeneralizedTime of DER");
    if ((element.tag != DER_UTC_TIME && element.tag != DER_GENERALIZED_TIME) ||
        element.size < yearDigits + 10)
        return malformed;
    const unsigned char* t = element.contents;
    for (size_t i = 0; i < yearDigits + 10; ++i)
        if (t[i] < '0' || t[i] > '9') return malformed;
    std::string digits(reinterpret_cast<const char*>(t), yearDigits + 10);
    // A UTCTime's two digits of the year stand for 1950 to 2049.
    if (yearDigits == 2) digits.insert(0, digits[0] >= '5' ? "19" : "20");
    *time = digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) + "T" +
            digits.substr(8, 2) + ":" + digits.substr(10, 2) + ":" + digits.substr(12, 2) + "Z";
    return pe::Done();
}

}  // namespace signature
