// Where the minimised dialog draws its icon: a pure function, so it builds and tests anywhere.
#pragma once

namespace ui {

struct IconOrigin {
    int x, y;
};

// The icon's top-left corner centred in the client area; C++ division truncates toward zero,
// so a client narrower than the icon gives (20 - 32 + 1) / 2 = -5, not -6.
inline IconOrigin IconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

}  // namespace ui
