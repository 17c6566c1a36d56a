// Whether a text fits the box it is shown in, judged from dialog units alone.
#pragma once

#include <string>

namespace pack {

// Why `text` does not fit a box `width` by `height` dialog units, or "" when it does. A line
// takes 8 units of height at any font (dialog units follow the font); a character is taken
// as 5 units wide (4 is the average letter), a wide East Asian one as 10.
std::string WhyTextDoesNotFit(const std::u16string& text, int width, int height);

// Why `text` cannot be shown at all (empty, or a control character other than a line
// break), or "" when it can.
std::string WhyTextIsUnfit(const std::u16string& text);

// The widest line that fits `width` dialog units, in narrow characters.
int CharactersThatFit(int width);

}  // namespace pack
