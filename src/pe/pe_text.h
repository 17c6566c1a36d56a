// UTF-8 from the command line and UTF-16 as resources hold it, converted both ways.
#pragma once

#include <string>

namespace pe {

// `utf8` as UTF-16 in `utf16`; false when it is not well-formed UTF-8.
bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16);

// `utf16` as UTF-8; a lone surrogate comes out as U+FFFD.
std::string Utf16ToUtf8(const std::u16string& utf16);

}  // namespace pe
