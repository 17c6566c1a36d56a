// Where the framework centres a dialog: a pure function of the rectangles involved.
#pragma once

namespace placement {

struct Rect {
    int left, top, right, bottom;
};

struct Point {
    int x, y;
};

// The top-left corner for a window of `size` (width and height in right/bottom, left/top 0)
// centred on `reference`, then moved inside `workArea`, left and top taking precedence.
Point CentreWithin(const Rect& reference, const Rect& window, const Rect& workArea);

}  // namespace placement
