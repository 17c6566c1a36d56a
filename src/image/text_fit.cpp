// The fit of a text: lines against the box's height, measured character widths against its width.
#include "image/text_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace pack {

namespace {

enum { LINE_HEIGHT = 8 };

// The measurements were taken where a dialog unit across is a quarter of a 6-pixel base unit.
enum { BASE_UNIT_PIXELS = 6, UNITS_PER_BASE = 4 };

// Windows' own fonts and other screen resolutions round otherwise than Wine's at 96 dpi: a
// line must fit with an eighth of the box to spare.
enum { MARGIN_NUMERATOR = 9, MARGIN_DENOMINATOR = 8 };

// The widths in pixels of a font at 96 dpi.
struct FontWidths {
    unsigned char ascii[0x7F - 0x20];  // 0x20 to 0x7E, measured
    int widest;                        // any other narrow character: the font's widest
    int wide;  // a wide East Asian character: an em of a 9-point font, rounded up
};

// MS Sans Serif 8 of the stub's templates: GetTextExtentPoint32 of each character on the live
// control 1001 under Wine (tests/win/measure_dialog_font.cpp).
// Sixteen characters a row, as the tool prints them.
// clang-format off
const FontWidths kDialogFont = {
    { 3,  3,  5,  7,  6,  8,  6,  2,  3,  3,  4,  6,  3,  3,  3,  5,
      6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  3,  3,  6,  6,  6,  6,
     11,  7,  7,  7,  8,  7,  6,  8,  8,  3,  5,  7,  6,  9,  8,  8,
      7,  8,  8,  7,  7,  8,  7, 11,  7,  7,  7,  3,  5,  3,  6,  6,
      3,  6,  6,  6,  6,  6,  3,  6,  6,  2,  2,  6,  2,  8,  6,  6,
      6,  6,  3,  5,  3,  6,  6,  8,  5,  5,  5,  4,  2,  4,  7},
    11,
    12};

// The system's caption font as Wine sets it (Tahoma of 11-pixel characters), measured by the
// same tool.
const FontWidths kCaptionFont = {
    { 3,  3,  6,  9,  7, 14,  9,  4,  5,  5,  8,  9,  3,  5,  3,  6,
      7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  4,  4,  9,  9,  9,  6,
     11,  8,  8,  8,  8,  7,  6,  8,  9,  6,  6,  8,  6, 10,  9,  9,
      7,  9,  8,  7,  7,  8,  7, 11,  8,  8,  8,  5,  6,  5,  9,  7,
      6,  7,  7,  6,  8,  7,  4,  8,  8,  4,  4,  7,  4, 10,  7,  7,
      7,  8,  5,  6,  5,  8,  6, 10,  7,  6,  6,  7,  7,  7,  9},
    17,
    12};
// clang-format on

// East Asian wide and full-width characters, which take two columns.
bool IsWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

bool IsFirstHalf(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool IsSecondHalf(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

int WidthOf(char16_t c, const FontWidths& font) {
    if (IsSecondHalf(c)) return 0;  // counted with the first half
    if (c >= 0x20 && c < 0x7F) return font.ascii[c - 0x20];
    // Beyond the basic plane (a first half) no width was measured: the widest of either kind.
    if (IsFirstHalf(c)) return font.wide > font.widest ? font.wide : font.widest;
    return IsWide(c) ? font.wide : font.widest;
}

// Whether `pixels` of text fit `width` dialog units with the margin to spare.
bool Fits(int64_t pixels, int width) {
    return pixels * MARGIN_NUMERATOR * UNITS_PER_BASE <=
           int64_t(width) * BASE_UNIT_PIXELS * MARGIN_DENOMINATOR;
}

int LinesHeld(int height) { return height < LINE_HEIGHT ? 1 : height / LINE_HEIGHT; }

std::string CodePoint(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

bool IsNonCharacter(uint32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Refused, saying what `c` is, when no shown text may hold it.
pe::Result CheckCharacter(uint32_t c) {
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F))
        return pe::Refused("a control character (" + CodePoint(c) + ")");
    if (c == 0x61C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
        return pe::Refused("a bidirectional override (" + CodePoint(c) + ")");
    if (c == 0xFEFF) return pe::Refused("a byte-order mark (U+FEFF)");
    if (IsNonCharacter(c)) return pe::Refused("a non-character (" + CodePoint(c) + ")");
    return pe::Done();
}

// Spaces, line breaks and the characters that take no room: a text of these alone shows nothing.
bool IsInvisible(uint32_t c) {
    return c == ' ' || c == '\n' || c == 0xA0 || c == 0xAD || c == 0x34F || c == 0x61C ||
           c == 0x115F || c == 0x1160 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x2064) || c == 0x3000 ||
           c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 ||
           (c >= 0xE0000 && c <= 0xE007F);
}

// The code point at `*i`, moving past it; a pair of halves is one.
uint32_t NextCodePoint(const std::u16string& text, size_t* i) {
    uint32_t c = text[(*i)++];
    if (c >= 0xD800 && c < 0xDC00 && *i < text.size() && IsSecondHalf(text[*i]))
        c = 0x10000 + ((c - 0xD800) << 10) + (text[(*i)++] - 0xDC00);
    return c;
}

pe::Result TooLong(size_t characters, size_t fitting, int width) {
    return pe::Refused("a line of it is too long: " + std::to_string(characters) +
                       " characters; at most " + std::to_string(fitting) +
                       " fit (its first ones, by the font's widths, in " + std::to_string(width) +
                       " dialog units)");
}

// The characters of the line from `*i` on, and how many of them fit; `*i` ends on its break.
void MeasureLine(const std::u16string& text, size_t* i, const FontWidths& font, int width,
                 size_t* characters, size_t* fitting) {
    int64_t pixels = 0;
    *characters = *fitting = 0;
    for (; *i < text.size() && text[*i] != '\n'; ++*i) {
        pixels += WidthOf(text[*i], font);
        if (IsSecondHalf(text[*i])) continue;
        ++*characters;
        if (Fits(pixels, width)) ++*fitting;
    }
}

}  // namespace

pe::Result CheckTextShowable(const std::u16string& text) {
    if (text.empty()) return pe::Refused("it is empty");
    bool visible = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = NextCodePoint(text, &i);
        pe::Result character = CheckCharacter(c);
        if (!character.ok()) return pe::Within("it holds ", character);
        visible = visible || !IsInvisible(c);
    }
    return visible
               ? pe::Done()
               : pe::Refused("it shows nothing: it holds only spaces and characters of no width");
}

size_t CopiesThatFit(char16_t c, int width, TextFont font) {
    const FontWidths& widths = font == TextFont::CAPTION ? kCaptionFont : kDialogFont;
    size_t copies = 0;
    if (WidthOf(c, widths) == 0) return 0;  // half a pair: not a character of its own
    for (int64_t pixels = WidthOf(c, widths); width > 0 && Fits(pixels, width); ++copies)
        pixels += WidthOf(c, widths);
    return copies;
}

int LinesThatFit(int height) { return LinesHeld(height); }

int LinesOf(const std::u16string& text) {
    return 1 + int(std::count(text.begin(), text.end(), u'\n'));
}

int WidthNeeded(const std::u16string& text, TextFont font) {
    const FontWidths& widths = font == TextFont::CAPTION ? kCaptionFont : kDialogFont;
    int64_t widest = 0, pixels = 0;
    for (char16_t c : text) {
        pixels = c == '\n' ? 0 : pixels + WidthOf(c, widths);
        widest = std::max(widest, pixels);
    }
    // The least width of which Fits holds for the widest line.
    int64_t perUnit = int64_t(BASE_UNIT_PIXELS) * MARGIN_DENOMINATOR;
    int64_t units = (widest * MARGIN_NUMERATOR * UNITS_PER_BASE + perUnit - 1) / perUnit;
    return int(std::min<int64_t>(units, INT32_MAX));
}

pe::Result CheckTextBytesFit(uint64_t bytes, int width, int height, TextFont font) {
    const FontWidths& widths = font == TextFont::CAPTION ? kCaptionFont : kDialogFont;
    int64_t pixels = 0;
    while (width > 0 && Fits(pixels + 1, width)) ++pixels;
    int narrowest = *std::min_element(std::begin(widths.ascii), std::end(widths.ascii));
    uint64_t lines = LinesHeld(height);
    uint64_t most = lines * uint64_t(pixels / narrowest) + lines - 1;
    if (width <= 0 || bytes <= most) return pe::Done();
    return pe::Refused("it is too long: " + std::to_string(bytes) +
                       " bytes; no text of more than " + std::to_string(most) + " bytes fits (in " +
                       std::to_string(width) + " by " + std::to_string(height) + " dialog units)");
}

pe::Result CheckTextFits(const std::u16string& text, int width, int height, TextFont font) {
    if (width <= 0)
        return pe::Refused("there is no room for it: its box leaves 0 dialog units for text");
    const FontWidths& widths = font == TextFont::CAPTION ? kCaptionFont : kDialogFont;
    int linesHeld = LinesHeld(height);
    int lines = 0;
    for (size_t i = 0; i <= text.size(); ++i, ++lines) {
        size_t characters, fitting;
        MeasureLine(text, &i, widths, width, &characters, &fitting);
        if (fitting < characters) return TooLong(characters, fitting, width);
    }
    if (lines > linesHeld)
        return pe::Refused("it has " + std::to_string(lines) + " lines where " +
                           std::to_string(linesHeld) + (linesHeld == 1 ? " fits" : " fit"));
    return pe::Done();
}

}  // namespace pack
