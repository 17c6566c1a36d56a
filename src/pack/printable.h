// Text from files and command lines made safe to print on a terminal.
#pragma once

#include <string>

namespace pack {

// `text` with every byte a terminal could act on written as an escape: `\t`, `\n`, and `\xNN`
// for each byte of another control character (C0, DEL, C1), of a bidirectional override and
// of what is not UTF-8. With `backslashes`, a backslash is written `\\`, so the escapes can
// be undone.
std::string Printable(const std::string& text, bool backslashes = false);

}  // namespace pack
