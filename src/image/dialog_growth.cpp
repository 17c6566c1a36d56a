// The growth of a dialog template: its controls stretched or moved as the layout had them.
#include "image/dialog_growth.h"

#include <algorithm>

#include "image/text_fit.h"

namespace pack {

namespace {

// A dialog unit across is a quarter of the default font's 6-pixel base unit: a 640-pixel screen
// less a modal frame of 5 pixels a side holds 420 units.
enum { SCREEN_UNITS = (640 - 2 * 5) * 4 / 6 };

enum { LINE_UNITS = 8 };

// The units a box of `height` grows by for `lines` lines (at most the most).
int GrowthFor(int height, int lines) {
    return std::max(0, std::min(lines, int(MOST_TEXT_LINES)) - LinesThatFit(height)) * LINE_UNITS;
}

}  // namespace

int MostDialogWidth(int templateWidth) {
    return std::min(templateWidth * 9 / 5, int(SCREEN_UNITS));
}

void WidenTo(pe::DialogTemplate* dialog, int templateWidth, int width) {
    int room = MostDialogWidth(templateWidth) - dialog->cx;
    // An even growth moves the other controls by a whole half; an odd room is used whole.
    int growth = std::min(width - dialog->cx + ((width - dialog->cx) & 1), room);
    if (growth <= 0) return;
    for (pe::DialogItem& item : dialog->items) {
        if (item.cx * 2 > dialog->cx)
            item.cx = int16_t(item.cx + growth);
        else
            item.x = int16_t(item.x + growth / 2);
    }
    dialog->cx = int16_t(dialog->cx + growth);
}

int MostBoxHeight(int height) { return height + GrowthFor(height, MOST_TEXT_LINES); }

void MakeRoomForLines(pe::DialogTemplate* dialog, pe::DialogItem* item, int lines) {
    int growth = GrowthFor(item->cy, lines);
    if (growth <= 0) return;
    int bottom = item->y + item->cy;
    for (pe::DialogItem& other : dialog->items) {
        if (&other != item && other.y >= bottom) other.y = int16_t(other.y + growth);
    }
    item->cy = int16_t(item->cy + growth);
    dialog->cy = int16_t(dialog->cy + growth);
}

}  // namespace pack
