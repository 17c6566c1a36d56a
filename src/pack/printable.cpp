// Escapes of control characters, byte by byte, with the well-formed UTF-8 around them kept.
#include "pack/printable.h"

#include <cstdint>
#include <cstdio>

#include "pe/pe_text.h"

namespace pack {

namespace {

// Whether a terminal could take the character for a command, or reorder what follows it.
bool ActsOnTerminal(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void AppendHex(const std::string& bytes, std::string* out) {
    for (unsigned char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        *out += escaped;
    }
}

}  // namespace

std::string Printable(const std::string& text, bool backslashes) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = pe::Utf8SequenceAt(text, at, &code);
        std::string bytes = text.substr(at, length ? length : 1);
        at += bytes.size();
        if (length == 0 || (ActsOnTerminal(code) && code != '\t' && code != '\n'))
            AppendHex(bytes, &out);
        else if (code == '\t' || code == '\n')
            out += code == '\t' ? "\\t" : "\\n";
        else if (code == '\\' && backslashes)
            out += "\\\\";
        else
            out += bytes;
    }
    return out;
}

}  // namespace pack
