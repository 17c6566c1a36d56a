// Where the framework centres a dialog, and which templates it centres, as tables of cases.
#include "framework/placement.h"

#include <gtest/gtest.h>

#include <vector>

using placement::CentreWithin;
using placement::Point;
using placement::Rect;
using placement::TemplateHeader;

// Each expected corner is the reference's centre less half the window's size, then pulled inside
// the work area. "Past the right edge" gives x = (900 + 1100) / 2 - 200 / 2 = 900, and 900 + 200
// passes 1024, so x becomes 1024 - 200 = 824.
TEST(Placement, CentresThenPullsInsideTheWorkArea) {
    const Rect screen = {0, 0, 1024, 768};
    struct Case {
        const char* name;
        // Left, top, right, bottom. Where the window is larger than the work area the order of the
        // pulls matters: x starts at 512 - 150 = 362, the right edge pulls it to 250 - 300 = -50,
        // and the left edge must come last to give 50.
        Rect reference, window, workArea;
        Point expected;
    } cases[] = {
        {"centred in the work area", screen, {0, 0, 200, 100}, screen, {412, 334}},
        {"odd sizes: both divisions truncate",
         {0, 0, 1025, 769},
         {0, 0, 201, 101},
         screen,
         {412, 334}},
        {"only width and height of the window count",
         {100, 100, 300, 200},
         {-50, 70, 50, 120},
         screen,
         {150, 125}},
        {"negative sums truncate toward zero, not down",
         {-301, -101, 0, 0},
         {0, 0, 11, 11},
         {-1000, -1000, 1000, 1000},
         {-155, -55}},
        {"past the right edge", {900, 300, 1100, 400}, {0, 0, 200, 50}, screen, {824, 325}},
        {"past the bottom edge", {400, 700, 600, 900}, {0, 0, 200, 100}, screen, {400, 668}},
        {"past the left and top edges", {-200, -200, 0, 0}, {0, 0, 200, 100}, screen, {0, 0}},
        {"a work area smaller than the window: left and top win",
         {0, 0, 1024, 768},
         {0, 0, 300, 200},
         {50, 40, 250, 140},
         {50, 40}},
        {"a work area of negative coordinates",
         {-1280, 0, 0, 1024},
         {0, 0, 200, 100},
         {-1280, 0, 0, 1024},
         {-740, 462}},
    };
    for (const Case& c : cases) {
        Point corner = CentreWithin(c.reference, c.window, c.workArea);
        EXPECT_EQ(c.expected.x, corner.x) << c.name;
        EXPECT_EQ(c.expected.y, corner.y) << c.name;
    }
}

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, as templates are stored.
void Put16(Bytes& bytes, unsigned value) {
    bytes.push_back(value & 0xFF);
    bytes.push_back(value >> 8 & 0xFF);
}

// Low word first: 0x80C800C0 becomes the bytes C0 00 C8 80.
void Put32(Bytes& bytes, unsigned long value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// The header of a classic template: style, extended style, count, x, y, cx, cy.
Bytes Classic(unsigned long style, int x, int y) {
    Bytes bytes;
    Put32(bytes, style);
    Put32(bytes, 0);
    Put16(bytes, 2);
    // The mask keeps a negative coordinate as its 16-bit two's complement, so -1 is stored as
    // 0xFFFF.
    Put16(bytes, x & 0xFFFF);
    Put16(bytes, y & 0xFFFF);
    Put16(bytes, 186);
    Put16(bytes, 50);
    return bytes;
}

// The header of an extended template: version 1, 0xFFFF, help id, extended style, style,
// count, x, y, cx, cy.
Bytes Extended(unsigned long style, int x, int y) {
    Bytes bytes;
    Put16(bytes, 1);
    Put16(bytes, 0xFFFF);
    Put32(bytes, 0);
    // Not zero and without 0x1000, so a reader that took this word for the style would miss the
    // bit in the DS_CENTERMOUSE case and fail there.
    Put32(bytes, 0x00040000);
    Put32(bytes, style);
    Put16(bytes, 3);
    Put16(bytes, x & 0xFFFF);
    Put16(bytes, y & 0xFFFF);
    Put16(bytes, 217);
    Put16(bytes, 50);
    return bytes;
}

}  // namespace

TEST(Placement, CentresTemplatesAtTheOriginWithoutACentringStyle) {
    // Neither style holds 0x0800, 0x1000 or 0x01, so in the refused cases at (0, 0) the added bit
    // alone changes the answer.
    const unsigned long failure = 0x80C800C0, launcher = 0x90C800C0;
    struct Case {
        const char* name;
        Bytes bytes;
        bool centred;
    } cases[] = {
        {"classic at (0, 0)", Classic(failure, 0, 0), true},
        {"extended at (0, 0)", Extended(launcher, 0, 0), true},
        {"classic at (1, 0)", Classic(failure, 1, 0), false},
        {"extended at (0, -1)", Extended(launcher, 0, -1), false},
        {"DS_CENTER", Classic(failure | 0x0800, 0, 0), false},
        {"DS_CENTERMOUSE", Extended(launcher | 0x1000, 0, 0), false},
        {"DS_ABSALIGN", Classic(failure | 0x01, 0, 0), false},
    };
    for (const Case& c : cases) {
        TemplateHeader header;
        // A header that was not read must not be judged, so a failure here ends the whole test,
        // later cases included.
        ASSERT_TRUE(placement::ReadTemplateHeader(c.bytes.data(), c.bytes.size(), &header))
            << c.name;
        EXPECT_EQ(c.centred, placement::TemplateAsksCentring(header)) << c.name;
    }
}

TEST(Placement, RefusesATemplateTooShortForItsHeader) {
    TemplateHeader header;
    Bytes classic = Classic(0x80C800C0, 0, 0), extended = Extended(0x90C800C0, 0, 0);
    // The header is needed up to y: 4 + 4 + 2 + 2 + 2 = 14 bytes. The width and height after it
    // may be missing.
    EXPECT_FALSE(placement::ReadTemplateHeader(classic.data(), 13, &header));
    EXPECT_TRUE(placement::ReadTemplateHeader(classic.data(), 14, &header));
    // Here y ends at 2 + 2 + 4 + 4 + 4 + 2 + 2 + 2 = 22 bytes.
    EXPECT_FALSE(placement::ReadTemplateHeader(extended.data(), 21, &header));
    EXPECT_TRUE(placement::ReadTemplateHeader(extended.data(), 22, &header));
    // Three bytes cut through the 0xFFFF that marks the extended form, so even telling the two
    // forms apart needs a length check.
    EXPECT_FALSE(placement::ReadTemplateHeader(extended.data(), 3, &header));
}
