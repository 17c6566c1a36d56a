// Dialog placement: the centring arithmetic and the template test, free of any window.
#include "framework/placement.h"

namespace placement {
namespace {

// The dialog styles with which the dialog manager places a dialog itself.
const unsigned long kAbsAlign = 0x01, kCenter = 0x0800, kCenterMouse = 0x1000;

// Pulls a span of `length` starting at `start` inside [low, high), the low edge winning.
int ClampInto(int start, int length, int low, int high) {
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

unsigned Word(const unsigned char* bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8;
}

unsigned long Dword(const unsigned char* bytes, size_t offset) {
    return Word(bytes, offset) | (unsigned long)Word(bytes, offset + 2) << 16;
}

int Short(const unsigned char* bytes, size_t offset) {
    unsigned value = Word(bytes, offset);
    return value & 0x8000 ? (int)value - 0x10000 : (int)value;
}

}  // namespace

Point CentreWithin(const Rect& reference, const Rect& window, const Rect& workArea) {
    int width = window.right - window.left, height = window.bottom - window.top;
    // Each division truncates toward zero, as C++ integer division does.
    int left = (reference.left + reference.right) / 2 - width / 2;
    int top = (reference.top + reference.bottom) / 2 - height / 2;
    return {ClampInto(left, width, workArea.left, workArea.right),
            ClampInto(top, height, workArea.top, workArea.bottom)};
}

bool ReadTemplateHeader(const void* dialogTemplate, size_t size, TemplateHeader* header) {
    const unsigned char* bytes = (const unsigned char*)dialogTemplate;
    // Extended: version 1, signature 0xFFFF, help id, extended style, style, count, x, y.
    bool extended = size >= 4 && Word(bytes, 0) == 1 && Word(bytes, 2) == 0xFFFF;
    size_t styleAt = extended ? 12 : 0, xAt = extended ? 18 : 10;
    if (size < xAt + 4) return false;
    header->style = Dword(bytes, styleAt);
    header->x = Short(bytes, xAt);
    header->y = Short(bytes, xAt + 2);
    return true;
}

bool TemplateAsksCentring(const TemplateHeader& header) {
    return header.x == 0 && header.y == 0 && !(header.style & (kAbsAlign | kCenter | kCenterMouse));
}

}  // namespace placement
