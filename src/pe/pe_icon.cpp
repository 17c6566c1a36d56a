// The .ico layout (a directory of 16-byte entries with file offsets) and the group's (14-byte
// entries with resource ids); every image checked as the DIB or PNG that it claims to be.
#include "pe/pe_icon.h"

#include <algorithm>

#include "pe/pe_bytes.h"
#include "pe/pe_crc.h"

namespace pe {

namespace {

enum : uint32_t {
    ICON_TYPE = 1,
    ICO_ENTRY_BYTES = 16,
    GROUP_ENTRY_BYTES = 14,
    DIB_HEADER_BYTES = 40,
    PNG_HEADER_BYTES = 24,       // the signature and the IHDR chunk's length, type, width, height
    PNG_CHUNK_FRAME_BYTES = 12,  // a chunk's length, type and CRC around its data
};

// The array has no terminating NUL, so its sizeof is exactly the 8 signature bytes.
const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Requiring 24 bytes also lets CheckPng read the IHDR type, width and height without testing the
// length again. Data that fails here is tried as a bitmap by LoadImage.
bool IsPng(const std::vector<unsigned char>& data) {
    if (data.size() < PNG_HEADER_BYTES) return false;
    for (size_t i = 0; i < sizeof kPngSignature; ++i) {
        if (data[i] != kPngSignature[i]) return false;
    }
    return true;
}

// Refused, with why, when the chunk of `type` and `length` at `at` cannot stand there.
Result CheckPngChunk(const std::vector<unsigned char>& data, size_t at, const std::string& type,
                     uint64_t length, size_t count) {
    std::string named = "its PNG chunk " + std::to_string(count) + " ('" + type + "', " +
                        std::to_string(length) + " bytes)";
    const unsigned char* p = data.data() + at;
    if (Crc32(p + 4, 4 + size_t(length)) != BigEndian32(p + 8 + size_t(length)))
        return BadInput(named + " has a CRC that does not match its bytes");
    if (type == "IEND" && length != 0) return BadInput(named + " is an IEND that holds data");
    if (type == "IEND" && at + PNG_CHUNK_FRAME_BYTES != data.size())
        return BadInput(named + " is an IEND followed by " +
                        std::to_string(data.size() - at - PNG_CHUNK_FRAME_BYTES) + " more bytes");
    return Done();
}

// The chunks after the signature, each its length, type, data and a CRC that matches, up to
// the IEND chunk that ends the image, with image data before it.
Result CheckPngChunks(const std::vector<unsigned char>& data) {
    const unsigned char* p = data.data();
    bool hasData = false;
    for (size_t at = sizeof kPngSignature, count = 1;; ++count) {
        if (data.size() - at < PNG_CHUNK_FRAME_BYTES)
            return BadInput("its PNG data ends without an IEND chunk, after " +
                            std::to_string(count - 1) + " chunks");
        uint64_t length = BigEndian32(p + at);
        std::string type(p + at + 4, p + at + 8);
        if (length > data.size() - at - PNG_CHUNK_FRAME_BYTES)
            return BadInput("its PNG chunk " + std::to_string(count) + " ('" + type + "', " +
                            std::to_string(length) + " bytes) runs past the image's " +
                            std::to_string(data.size()) + " bytes");
        Result chunk = CheckPngChunk(data, at, type, length, count);
        if (!chunk.ok()) return chunk;
        at += PNG_CHUNK_FRAME_BYTES + size_t(length);
        hasData = hasData || type == "IDAT";
        if (type == "IEND") return hasData ? Done() : BadInput("its PNG data has no IDAT chunk");
    }
}

Result CheckPng(IconImage* image, const std::string& where) {
    const unsigned char* p = image->data.data();
    if (BigEndian32(p + 8) != 13 || std::string(p + 12, p + 16) != "IHDR")
        return BadInput(where + "its PNG data does not begin with an IHDR chunk");
    if (BigEndian32(p + 16) != image->width || BigEndian32(p + 20) != image->height)
        return BadInput(where + "its PNG is not the size that the directory states");
    Result chunks = CheckPngChunks(image->data);
    if (!chunks.ok()) return Within(where, chunks);
    image->png = true;
    if (image->bitCount == 0) image->bitCount = 32;
    if (image->planes == 0) image->planes = 1;
    return Done();
}

// A bitmap icon: the header, the colour table, the colour rows and the mask rows.
Result CheckDib(IconImage* image, const std::string& where) {
    ByteReader r(image->data.data(), image->data.size());
    uint32_t headerSize = r.U32();
    int32_t width = int32_t(r.U32()), height = int32_t(r.U32());
    uint16_t planes = r.U16(), bits = r.U16();
    uint32_t compression = r.U32();
    r.SkipTo(32);
    uint32_t colorsUsed = r.U32();
    if (!r.ok() || headerSize != DIB_HEADER_BYTES)
        return BadInput(where + "it is neither a PNG nor a bitmap with a 40-byte header");
    if (width != int32_t(image->width) || height != 2 * int32_t(image->height) || planes != 1)
        return BadInput(where + "its bitmap is not the size that the directory states");
    if (compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return BadInput(where + "its bitmap has an unsupported format");
    uint64_t colors = colorsUsed ? colorsUsed : bits <= 8 ? 1u << bits : 0;
    uint64_t colorRow = (uint64_t(width) * bits + 31) / 32 * 4;
    uint64_t maskRow = (uint64_t(width) + 31) / 32 * 4;
    if (colors > 256 ||
        DIB_HEADER_BYTES + colors * 4 + (colorRow + maskRow) * image->height > image->data.size())
        return BadInput(where + "its bitmap is cut short");
    image->planes = 1;
    image->bitCount = bits;
    return Done();
}

// The fields that both forms' entries begin with.
void ReadEntryHead(ByteReader& r, IconImage* image) {
    uint8_t width = r.U8(), height = r.U8();
    // One byte cannot hold 256, so the format stores it as 0. WriteIconGroup gets the 0 back by
    // cutting the number to 8 bits.
    image->width = width ? width : 256;
    image->height = height ? height : 256;
    image->colorCount = r.U8();
    // The reserved byte is read only to reach the planes field.
    r.U8();
    image->planes = r.U16();
    image->bitCount = r.U16();
}

std::string ImageName(size_t index) { return "image " + std::to_string(index + 1) + ": "; }

// Where an image's data lies in the .ico file.
struct ImageRange {
    uint32_t offset, size;
    size_t index;
};

Result ReadIcoEntry(ByteReader& r, size_t fileSize, size_t index, IconImage* image,
                    ImageRange* range) {
    ReadEntryHead(r, image);
    uint32_t size = r.U32(), offset = r.U32();
    if (size == 0 || offset > fileSize || size > fileSize - offset)
        return BadInput(ImageName(index) + "its data lies outside the file");
    *range = ImageRange{offset, size, index};
    image->bytes = size;
    return Done();
}

// Each image stored once: entries sharing data would multiply the file's bytes in the output.
Result CheckDisjoint(std::vector<ImageRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const ImageRange& a, const ImageRange& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.index < b.index;
    });
    for (size_t i = 1; i < ranges.size(); ++i) {
        const ImageRange &before = ranges[i - 1], &after = ranges[i];
        if (uint64_t(before.offset) + before.size > after.offset)
            return BadInput(ImageName(std::max(before.index, after.index)) +
                            "its data overlaps that of image " +
                            std::to_string(std::min(before.index, after.index) + 1));
    }
    return Done();
}

Result LoadImage(const std::vector<unsigned char>& file, const ImageRange& range,
                 IconImage* image) {
    image->data.assign(file.begin() + range.offset, file.begin() + range.offset + range.size);
    std::string where = ImageName(range.index);
    return IsPng(image->data) ? CheckPng(image, where) : CheckDib(image, where);
}

// The header shared by both forms: reserved 0, type 1 (an icon), and the count.
Result ReadCount(ByteReader& r, size_t entryBytes, uint16_t* count) {
    uint16_t reserved = r.U16(), type = r.U16();
    *count = r.U16();
    if (!r.ok() || reserved != 0 || type != ICON_TYPE)
        return BadInput("it does not begin as an icon file does (0, 1, count)");
    if (*count == 0) return BadInput("it holds no image");
    if (*count > ICON_IMAGES_LIMIT)
        return BadInput("it holds " + std::to_string(*count) + " images, more than the " +
                        std::to_string(ICON_IMAGES_LIMIT) + " allowed");
    if (size_t(*count) * entryBytes > r.size() - r.offset())
        return BadInput("its directory of " + std::to_string(*count) + " images is cut short");
    return Done();
}

}  // namespace

Result ReadIcoFile(const std::vector<unsigned char>& bytes, std::vector<IconImage>* images) {
    images->clear();
    ByteReader r(bytes.data(), bytes.size());
    uint16_t count;
    Result read = ReadCount(r, ICO_ENTRY_BYTES, &count);
    if (!read.ok()) return read;
    images->resize(count);
    std::vector<ImageRange> ranges(count);
    for (size_t i = 0; i < count && read.ok(); ++i)
        read = ReadIcoEntry(r, bytes.size(), i, &(*images)[i], &ranges[i]);
    if (read.ok()) read = CheckDisjoint(ranges);
    for (size_t i = 0; i < count && read.ok(); ++i)
        read = LoadImage(bytes, ranges[i], &(*images)[i]);
    return read;
}

std::vector<unsigned char> WriteIconGroup(const std::vector<IconImage>& images) {
    ByteWriter w;
    w.U16(0);
    w.U16(ICON_TYPE);
    w.U16(uint16_t(images.size()));
    for (const IconImage& image : images) {
        w.U8(uint8_t(image.width));  // 256 is stored as 0
        w.U8(uint8_t(image.height));
        w.U8(image.colorCount);
        w.U8(0);
        w.U16(image.planes);
        w.U16(image.bitCount);
        // The size comes from `data`, not from the `bytes` field, so the images must carry their
        // data; entries from ReadIconGroup have none and would be written with size 0.
        w.U32(uint32_t(image.data.size()));
        w.U16(image.id);
    }
    return w.bytes;
}

Result ReadIconGroup(const std::vector<unsigned char>& bytes, std::vector<IconImage>* images) {
    images->clear();
    ByteReader r(bytes.data(), bytes.size());
    uint16_t count;
    Result read = ReadCount(r, GROUP_ENTRY_BYTES, &count);
    if (!read.ok()) return read;
    images->resize(count);
    for (IconImage& image : *images) {
        ReadEntryHead(r, &image);
        image.bytes = r.U32();
        image.id = r.U16();
    }
    return Done();
}

std::string DescribeIcon(const IconImage& image) {
    return std::to_string(image.width) + "x" + std::to_string(image.height) + " " +
           std::to_string(image.bitCount) + "-bit" + (image.png ? " PNG" : "");
}

}  // namespace pe
