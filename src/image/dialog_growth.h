// Dialogs grown to fit longer texts: wider with their controls, and taller for more lines.
#pragma once

#include "pe/pe_dialog.h"

namespace pack {

// The most lines a text's box is grown to hold.
enum { MOST_TEXT_LINES = 3 };

// The widest a dialog of `templateWidth` units may grow: 1.8 times that, and never wider than
// a 640-pixel screen holds at the default font (its frame included).
int MostDialogWidth(int templateWidth);

// Widens `dialog` towards `width` units, no wider than MostDialogWidth(`templateWidth`): a
// control wider than half the dialog widens as much, any other moves by half of it, so that
// what was centred stays centred.
void WidenTo(pe::DialogTemplate* dialog, int templateWidth, int width);

// The height a text box of `height` units grows to for the most lines.
int MostBoxHeight(int height);

// Gives `item` of `dialog` room for `lines` lines of text (at most MOST_TEXT_LINES): the item
// and the dialog grow, and every control below the item moves down as much.
void MakeRoomForLines(pe::DialogTemplate* dialog, pe::DialogItem* item, int lines);

}  // namespace pack
