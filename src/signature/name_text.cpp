// Names read element by element within their bounds, as the certificate comes from the file.
#include "signature/name_text.h"

#include <cstdint>
#include <vector>

#include "pe/pe_text.h"
#include "signature/der.h"

namespace signature {

namespace {

struct Attribute {
    const char* oid;
    const char* key;
};

const Attribute kAttributes[] = {
    {"2.5.4.3", "CN"},
    {"2.5.4.4", "SN"},
    {"2.5.4.5", "serialNumber"},
    {"2.5.4.6", "C"},
    {"2.5.4.7", "L"},
    {"2.5.4.8", "ST"},
    {"2.5.4.9", "street"},
    {"2.5.4.10", "O"},
    {"2.5.4.11", "OU"},
    {"2.5.4.12", "title"},
    {"2.5.4.15", "businessCategory"},
    {"2.5.4.17", "postalCode"},
    {"2.5.4.42", "GN"},
    {"2.5.4.97", "organizationIdentifier"},
    {"1.2.840.113549.1.9.1", "emailAddress"},
    {"0.9.2342.19200300.100.1.1", "UID"},
    {"0.9.2342.19200300.100.1.25", "DC"},
    {"1.3.6.1.4.1.311.60.2.1.1", "jurisdictionL"},
    {"1.3.6.1.4.1.311.60.2.1.2", "jurisdictionST"},
    {"1.3.6.1.4.1.311.60.2.1.3", "jurisdictionC"},
};

std::string KeyOf(const DerElement& oid) {
    std::string dotted = DottedOid(oid);
    for (const Attribute& a : kAttributes)
        if (dotted == a.oid) return a.key;
    return dotted;
}

// A string of code units of `width` bytes, big-endian (BMPString, UniversalString), in UTF-8;
// false when it is cut or carries no character there.
bool WideText(const DerElement& value, size_t width, std::string* out) {
    if (value.size % width) return false;
    const unsigned char* p = value.contents;
    for (size_t i = 0; i < value.size; i += width) {
        uint32_t c = 0;
        for (size_t b = 0; b < width; ++b) c = c << 8 | p[i + b];
        if (width == 2 && c >= 0xD800 && c < 0xDC00 && i + 4 <= value.size) {
            uint32_t low = uint32_t(p[i + 2]) << 8 | p[i + 3];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        pe::AppendUtf8(c, out);
    }
    return true;
}

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// RFC 2253's escapes: its specials by a backslash, a leading '#' or space and a trailing space
// too, and a control character by its two hex digits.
std::string Escaped(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        bool special = std::string(",+\"\\<>;").find(char(c)) != std::string::npos ||
                       (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' ');
        if (c < 0x20 || c == 0x7F)
            out += "\\" + Hex(&c, 1);
        else if (special)
            out += std::string("\\") + char(c);
        else
            out += char(c);
    }
    return out;
}

// An attribute's value as text: a string type in UTF-8, escaped; any other as '#' and the hex
// of its whole encoding.
bool ValueText(const DerElement& value, std::string* out) {
    std::string text;
    switch (value.tag) {
        case DER_UTF8_STRING:
        case DER_NUMERIC_STRING:
        case DER_PRINTABLE_STRING:
        case DER_IA5_STRING:
        case DER_VISIBLE_STRING:
            text.assign(reinterpret_cast<const char*>(value.contents), value.size);
            break;
        case DER_T61_STRING:  // read as Latin-1, as certificates use it
            for (size_t i = 0; i < value.size; ++i) pe::AppendUtf8(value.contents[i], &text);
            break;
        case DER_BMP_STRING:
            if (!WideText(value, 2, &text)) return false;
            break;
        case DER_UNIVERSAL_STRING:
            if (!WideText(value, 4, &text)) return false;
            break;
        default:
            *out += "#" + Hex(value.whole, value.wholeSize);
            return true;
    }
    *out += Escaped(text);
    return true;
}

struct Part {
    std::string text;
    bool joined;  // to the part before it, within one multi-valued set
};

// The parts of a Name in their order in the file; false when it is not one.
bool ReadParts(const unsigned char* der, size_t size, std::vector<Part>* parts) {
    DerReader whole(der, size);
    DerElement name;
    if (!whole.Expect(DER_SEQUENCE, &name) || !whole.AtEnd()) return false;
    DerReader sets(name);
    DerElement set;
    while (sets.Next(&set)) {
        if (set.tag != DER_SET) return false;
        DerReader values(set);
        DerElement pair;
        bool first = true;
        while (values.Next(&pair)) {
            DerReader fields(pair);
            DerElement oid, value;
            Part part{"", !first};
            if (pair.tag != DER_SEQUENCE || !fields.Expect(DER_OID, &oid) || !fields.Next(&value) ||
                !fields.AtEnd())
                return false;
            part.text = KeyOf(oid) + "=";
            if (!ValueText(value, &part.text)) return false;
            parts->push_back(part);
            first = false;
        }
        if (!values.ok() || first) return false;
    }
    return sets.ok();
}

}  // namespace

pe::Result NameText(const unsigned char* der, size_t size, std::string* text) {
    std::vector<Part> parts;
    text->clear();
    if (!ReadParts(der, size, &parts)) return pe::BadInput("its signer's subject is not a name");
    for (size_t i = parts.size(); i-- > 0;) {
        *text += parts[i].text;
        if (i > 0) *text += parts[i].joined ? " + " : ", ";
    }
    return pe::Done();
}

}  // namespace signature
