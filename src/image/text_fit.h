// Whether a text fits the box it is shown in, by the measured widths of the font it is shown in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/pe_result.h"

namespace pack {

// The fonts a launcher's texts are shown in: the dialogs' own, and the system's caption font.
enum class TextFont { DIALOG, CAPTION };

// Whether `text` fits a box `width` by `height` dialog units in `font`; refused with why not.
// A line takes 8 units of height at any font (dialog units follow the font); its width is the
// sum of its characters' measured widths, with a margin for Windows' own fonts.
pe::Result CheckTextFits(const std::u16string& text, int width, int height, TextFont font);

// Refused when a text of `bytes` of UTF-8 cannot fit that box in any characters: checked
// before the text is converted, so a huge one costs nothing. No character takes fewer pixels
// per byte than the font's narrowest ASCII one.
pe::Result CheckTextBytesFit(uint64_t bytes, int width, int height, TextFont font);

// How many of `c` fit one line `width` dialog units wide in `font`, and how many lines a box
// `height` units high holds: what help names as a guide.
size_t CopiesThatFit(char16_t c, int width, TextFont font);
int LinesThatFit(int height);

// The lines of `text`, and the least width in dialog units that holds its widest line in `font`.
int LinesOf(const std::u16string& text);
int WidthNeeded(const std::u16string& text, TextFont font);

// Refused when `text` cannot be shown as it is (empty, nothing visible, a control character
// other than a line break, a bidirectional override, a byte-order mark or a non-character).
pe::Result CheckTextShowable(const std::u16string& text);

}  // namespace pack
