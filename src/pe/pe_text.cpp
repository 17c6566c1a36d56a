// Strict UTF-8 decoding (no overlong forms, no surrogates) and UTF-8 encoding of UTF-16.
#include "pe/pe_text.h"

#include <cstdint>

namespace pe {

namespace {

// The length of a sequence from its lead byte, and the bits the lead byte carries; 0 when bad.
int SequenceLength(unsigned char lead, uint32_t* bits) {
    // The comma operator stores the lead byte's payload first and then returns the length, so each
    // accepted lead sets `bits`; the mask strips the length marker, as 0xE2 & 0x0F leaves 2.
    if (lead < 0x80) return *bits = lead, 1;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only spell codes below 0x80 in
    // two bytes; both groups fall through to 0.
    if (lead >= 0xC2 && lead < 0xE0) return *bits = lead & 0x1F, 2;
    if (lead >= 0xE0 && lead < 0xF0) return *bits = lead & 0x0F, 3;
    if (lead >= 0xF0 && lead < 0xF5) return *bits = lead & 0x07, 4;
    return 0;
}

// Catches what the lead byte alone cannot: `kLeast` is indexed by sequence length, so E0 80 80,
// which decodes to 0 in three bytes, fails against 0x800, and ED A0 80 fails as the surrogate
// 0xD800.
bool InRange(uint32_t code, int length) {
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

void AppendUtf16(uint32_t code, std::u16string* out) {
    if (code < 0x10000) {
        out->push_back(char16_t(code));
        return;
    }
    // Twenty bits remain, ten for each surrogate: U+1F600 becomes 0xF600, giving 0xD83D and
    // 0xDE00.
    code -= 0x10000;
    out->push_back(char16_t(0xD800 + (code >> 10)));
    out->push_back(char16_t(0xDC00 + (code & 0x3FF)));
}

}  // namespace

void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // U+20AC takes this branch: 0xE2, 0x82, 0xAC.
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

size_t Utf8SequenceAt(const std::string& utf8, size_t at, uint32_t* code) {
    int length = SequenceLength((unsigned char)utf8[at], code);
    // `at` may equal the size but not exceed it, since the subtraction would wrap.
    if (length == 0 || utf8.size() - at < size_t(length)) return 0;
    for (int k = 1; k < length; ++k) {
        unsigned char c = (unsigned char)utf8[at + k];
        if ((c & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (c & 0x3F);
    }
    // After a failure `code` may hold a partly built value, so only the returned length tells
    // whether to use it.
    return InRange(*code, length) ? size_t(length) : 0;
}

bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16) {
    utf16->clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code;
        size_t length = Utf8SequenceAt(utf8, i, &code);
        // The units decoded before the bad sequence stay in `utf16`.
        if (length == 0) return false;
        AppendUtf16(code, utf16);
        i += length;
    }
    return true;
}

std::string Clipped(std::string_view value, size_t characters) {
    enum : size_t { UTF8_MOST = 4 };
    // Only the bytes that can be shown are copied, whatever the value's length.
    std::string shown(value.substr(0, characters * UTF8_MOST));
    size_t at = 0;
    for (size_t count = 0; at < shown.size() && count < characters; ++count) {
        uint32_t code;
        size_t length = Utf8SequenceAt(shown, at, &code);
        at += length ? length : 1;
    }
    if (at == value.size()) return shown;
    return shown.substr(0, at) + "\xE2\x80\xA6 (" + std::to_string(value.size()) + " bytes)";
}

std::string ClippedPath(std::string_view path) {
    enum : size_t { PATH_CHARACTERS = 4096 };  // Linux's PATH_MAX
    return Clipped(path, PATH_CHARACTERS);
}

std::string Quoted(std::string_view value) { return "'" + Clipped(value) + "'"; }

std::string Utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t code = utf16[i];
        bool high = code >= 0xD800 && code < 0xDC00;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            // The increment consumes the low surrogate too; without it the loop would meet that
            // unit again as a lone one.
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(code, &out);
    }
    return out;
}

}  // namespace pe
