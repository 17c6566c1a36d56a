// Dialog placement: the centring arithmetic and the template test, free of any window.
#include "framework/placement.h"

#include <stdint.h>
#include <string.h>

namespace placement {
namespace {

// Pulls a span of `length` starting at `start` inside [low, high), the low edge winning.
int ClampInto(int start, int length, int low, int high) {
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

// A field of the template, read in place: the launcher's target and the tests' hosts are all
// little-endian, as the template is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "templates are read in place");
template <class Field>
Field Read(const unsigned char* bytes, size_t offset) {
    Field value;
    memcpy(&value, bytes + offset, sizeof value);
    return value;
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
    bool extended =
        size >= 4 && Read<uint16_t>(bytes, 0) == 1 && Read<uint16_t>(bytes, 2) == 0xFFFF;
    size_t styleAt = extended ? 12 : 0, xAt = extended ? 18 : 10;
    if (size < xAt + 4) return false;
    header->style = Read<uint32_t>(bytes, styleAt);
    header->x = Read<int16_t>(bytes, xAt);
    header->y = Read<int16_t>(bytes, xAt + 2);
    return true;
}

}  // namespace placement
