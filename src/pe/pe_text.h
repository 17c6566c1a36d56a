// UTF-8 from the command line and UTF-16 as resources hold it, converted both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pe {

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), with its code point in `code`;
// 0 when the bytes there are not one.
size_t Utf8SequenceAt(const std::string& utf8, size_t at, uint32_t* code);

// `utf8` as UTF-16 in `utf16`; false when it is not well-formed UTF-8.
bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16);

// `utf16` as UTF-8; a lone surrogate comes out as U+FFFD.
std::string Utf16ToUtf8(const std::u16string& utf16);

}  // namespace pe
