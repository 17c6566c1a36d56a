// The fit of a text: lines against the box's height, estimated widths against its width.
#include "image/text_fit.h"

namespace pack {

namespace {

enum { LINE_HEIGHT = 8, NARROW_WIDTH = 5, WIDE_WIDTH = 10 };

// East Asian wide and full-width characters, which take two columns.
bool IsWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0xD800 && c <= 0xDBFF);
}

int WidthOf(char16_t c) {
    if (c >= 0xDC00 && c <= 0xDFFF) return 0;  // the second half of a pair, counted with the first
    return IsWide(c) ? WIDE_WIDTH : NARROW_WIDTH;
}

}  // namespace

int CharactersThatFit(int width) { return width / NARROW_WIDTH; }

std::string WhyTextIsUnfit(const std::u16string& text) {
    if (text.empty()) return "it is empty";
    for (char16_t c : text) {
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return "it holds a control character (" + std::to_string(int(c)) + ")";
    }
    return "";
}

std::string WhyTextDoesNotFit(const std::u16string& text, int width, int height) {
    int linesHeld = height < LINE_HEIGHT ? 1 : height / LINE_HEIGHT;
    int lines = 1, lineWidth = 0;
    for (char16_t c : text) {
        if (c == '\n') {
            ++lines;
            lineWidth = 0;
            continue;
        }
        lineWidth += WidthOf(c);
        if (lineWidth > width)
            return "a line of it is too long: at most " + std::to_string(CharactersThatFit(width)) +
                   " characters fit (half as many wide East Asian ones)";
    }
    if (lines > linesHeld)
        return "it has " + std::to_string(lines) + " lines where " + std::to_string(linesHeld) +
               (linesHeld == 1 ? " fits" : " fit");
    return "";
}

}  // namespace pack
