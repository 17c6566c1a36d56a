// Whether a text fits the box it is shown in, by the measured widths of the font it is shown in.
#pragma once

#include <string>

namespace pack {

// The fonts a launcher's texts are shown in: the dialogs' own, and the system's caption font.
enum class TextFont { DIALOG, CAPTION };

// Why `text` does not fit a box `width` by `height` dialog units in `font`, or "" when it does.
// A line takes 8 units of height at any font (dialog units follow the font); its width is the
// sum of its characters' measured widths, with a margin for Windows' own fonts.
std::string WhyTextDoesNotFit(const std::u16string& text, int width, int height, TextFont font);

// Why `text` cannot be shown as it is (empty, nothing visible, a control character other than a
// line break, a bidirectional override, a byte-order mark or a non-character), or "" when it can.
std::string WhyTextIsUnfit(const std::u16string& text);

}  // namespace pack
