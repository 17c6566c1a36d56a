// A bounded reader of DER, the encoding of PKCS#7 signatures and certificates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/pe_result.h"

namespace signature {

enum : uint8_t {
    DER_INTEGER = 0x02,
    DER_OCTET_STRING = 0x04,
    DER_OID = 0x06,
    DER_UTF8_STRING = 0x0C,
    DER_NUMERIC_STRING = 0x12,
    DER_PRINTABLE_STRING = 0x13,
    DER_T61_STRING = 0x14,
    DER_IA5_STRING = 0x16,
    DER_UTC_TIME = 0x17,
    DER_GENERALIZED_TIME = 0x18,
    DER_VISIBLE_STRING = 0x1A,
    DER_UNIVERSAL_STRING = 0x1C,
    DER_BMP_STRING = 0x1E,
    DER_SEQUENCE = 0x30,
    DER_SET = 0x31,
    DER_CONTEXT_0 = 0xA0,  // [0], constructed
    DER_CONTEXT_1 = 0xA1,
};

// One element: its tag, its contents, and the whole of it with tag and length.
struct DerElement {
    uint8_t tag = 0;
    const unsigned char* contents = nullptr;
    size_t size = 0;
    const unsigned char* whole = nullptr;
    size_t wholeSize = 0;
};

// Reads the elements of a range one after another: false at its end, and false for good (ok()
// false) at a length past the range, the indefinite form, or a tag of more than one byte.
class DerReader {
  public:
    DerReader(const unsigned char* bytes, size_t size) : m_at(bytes), m_end(bytes + size) {}
    explicit DerReader(const DerElement& constructed)
        : DerReader(constructed.contents, constructed.size) {}

    bool Next(DerElement* element);
    // The next element, which must carry `tag`.
    bool Expect(uint8_t tag, DerElement* element);
    bool AtEnd() const { return m_ok && m_at == m_end; }
    bool ok() const { return m_ok; }

  private:
    const unsigned char* m_at;
    const unsigned char* m_end;
    bool m_ok = true;
};

// Whether an element is the object identifier of these encoded bytes.
bool IsOid(const DerElement& element, const unsigned char* oid, size_t size);
template <size_t N>
bool IsOid(const DerElement& element, const unsigned char (&oid)[N]) {
    return IsOid(element, oid, N);
}

// An object identifier in dotted form ("1.2.840.113549.1.7.2"), for messages.
std::string DottedOid(const DerElement& element);

// A UTCTime or GeneralizedTime as "2026-12-23T04:26:40Z" (fractions dropped); refused when it is
// neither or malformed.
pe::Result IsoTime(const DerElement& element, std::string* time);

}  // namespace signature
