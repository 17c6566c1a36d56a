// Icons: a .ico file's images checked, and the icon-group resource that lists them by id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace pe {

// At most this many images in one .ico: real ones hold a dozen at the most.
enum : uint32_t { ICON_IMAGES_LIMIT = 64 };

// One image of an icon as a group describes it, and its bytes (a DIB or a PNG).
struct IconImage {
    uint32_t width = 0;  // in pixels, 1 to 256
    uint32_t height = 0;
    uint8_t colorCount = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytes = 0;  // the image's size, as the group states it
    uint16_t id = 0;     // the icon resource that holds it (in a group)
    bool png = false;
    std::vector<unsigned char> data;  // empty in a group read back
};

// Reads a .ico file's images; refused as bad input, with why, when it is not a valid icon file.
Result ReadIcoFile(const std::vector<unsigned char>& bytes, std::vector<IconImage>* images);

// The icon-group resource for `images`, which name their icon resources in `id`.
std::vector<unsigned char> WriteIconGroup(const std::vector<IconImage>& images);

// Reads an icon-group resource's entries (without their data); refused when malformed.
Result ReadIconGroup(const std::vector<unsigned char>& bytes, std::vector<IconImage>* images);

// "16x16 32-bit" and the like: one image as a listing shows it.
std::string DescribeIcon(const IconImage& image);

}  // namespace pe
