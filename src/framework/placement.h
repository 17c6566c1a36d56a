// Where the framework centres a dialog: pure functions of the rectangles and template involved.
#pragma once

#include <stddef.h>

namespace placement {

struct Rect {
    long left, top, right, bottom;  // as a RECT has them, so that one is read in place
};

struct Point {
    int x, y;
};

// The top-left corner for `window` (only its width and height count) centred on `reference`,
// then moved inside `workArea`, left and top taking precedence over right and bottom.
Point CentreWithin(const Rect& reference, const Rect& window, const Rect& workArea);

// The part of a dialog template's header that decides whether the framework centres it.
struct TemplateHeader {
    unsigned long style;
    int x, y;
};

// Reads style and position from a classic or extended template of `size` bytes;
// false when the bytes are too few for the header.
bool ReadTemplateHeader(const void* dialogTemplate, size_t size, TemplateHeader* header);

// The dialog styles with which the dialog manager places a dialog itself.
const unsigned long kAbsAlign = 0x01, kCenter = 0x0800, kCenterMouse = 0x1000;

// A template placed at (0, 0) without a centring style of its own is centred by us. Inline: its
// one caller's call would take more bytes than the test.
inline bool TemplateAsksCentring(const TemplateHeader& header) {
    return header.x == 0 && header.y == 0 && !(header.style & (kAbsAlign | kCenter | kCenterMouse));
}

}  // namespace placement
