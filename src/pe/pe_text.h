// UTF-8 from the command line and UTF-16 as resources hold it, converted both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pe {

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), with its code point in `code`;
// 0 when the bytes there are not one.
size_t Utf8SequenceAt(const std::string& utf8, size_t at, uint32_t* code);

// `utf8` as UTF-16 in `utf16`; false when it is not well-formed UTF-8.
bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16);

// `value` in quotes for a message: its first 60 characters (a byte that is not UTF-8 counts as
// one), and when it is longer "… (N bytes)" after them, so a message stays short whatever
// the value's length. Printing escapes the control characters in it.
std::string Quoted(std::string_view value);

// `value` clipped as Quoted clips it, to `shown` characters, without the quotes.
std::string Clipped(std::string_view value, size_t shown = 60);

// A file's path for a message: clipped only past the longest path a system opens.
std::string ClippedPath(std::string_view path);

// The code point `code` (at most 0x10FFFF) appended to `out` in UTF-8.
void AppendUtf8(uint32_t code, std::string* out);

// `utf16` as UTF-8; a lone surrogate comes out as U+FFFD.
std::string Utf16ToUtf8(const std::u16string& utf16);

}  // namespace pe
