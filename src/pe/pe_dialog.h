// Dialog templates (DIALOG and DIALOGEX) read into fields and written back in the same form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace pe {

// A menu, window class or title field: an ordinal or a text.
struct DialogName {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct DialogItem {
    uint32_t helpId = 0;  // DIALOGEX only
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;  // 16 bits in a DIALOG
    DialogName windowClass;
    DialogName title;
    std::vector<unsigned char> creationData;
};

struct DialogTemplate {
    bool extended = false;  // DIALOGEX
    uint16_t version = 1;   // DIALOGEX only
    uint32_t helpId = 0;    // DIALOGEX only
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    DialogName menu;
    DialogName windowClass;
    DialogName title;
    bool hasFont = false;  // DS_SETFONT (or DS_SHELLFONT) in the style
    uint16_t pointSize = 0;
    uint16_t weight = 0;  // DIALOGEX only
    uint8_t italic = 0;   // DIALOGEX only
    uint8_t charset = 0;  // DIALOGEX only
    std::u16string typeface;
    std::vector<DialogItem> items;
};

// The predefined control class that an ordinal names (0x0082 is "Static").
enum : uint16_t { CLASS_BUTTON = 0x80, CLASS_STATIC = 0x82 };

// Reads a template; refused as bad input, with why, when the bytes do not hold one.
Result ReadDialog(const std::vector<unsigned char>& bytes, DialogTemplate* dialog);

// Writes `dialog` in its own form (DIALOG or DIALOGEX).
std::vector<unsigned char> WriteDialog(const DialogTemplate& dialog);

// The item with control id `id`; null when the template has none.
DialogItem* FindItem(DialogTemplate& dialog, uint32_t id);
const DialogItem* FindItem(const DialogTemplate& dialog, uint32_t id);

}  // namespace pe
