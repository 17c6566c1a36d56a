// Reading and checking PE32 headers: every field the rebuild relies on is tested here once.
#include "pe/pe_image.h"

#include <algorithm>

#include "pe/pe_bytes.h"

namespace pe {

namespace {

enum : uint32_t {
    DOS_HEADER_BYTES = 64,
    DOS_PE_OFFSET = 0x3C,
    COFF_HEADER_BYTES = 20,
    MACHINE_I386 = 0x14C,
    MAGIC_PE32 = 0x10B,
    // Directories are numbered from 0, so a table that includes the base relocations needs one
    // entry more than their index.
    MIN_DIRECTORIES = DIRECTORY_BASERELOC + 1,
};

// Subtracting 1 flips the lowest set bit and those below it, so the AND is zero only for a single
// bit: 0x200 & 0x1FF is 0, while 0x300 & 0x2FF leaves 0x200.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The DOS stub's pointer, the signature, the COFF header: where the optional header starts.
Result ReadFileHeader(Image* image) {
    const unsigned char* b = image->bytes;
    ByteReader file(image->bytes, image->size);
    if (image->size < DOS_HEADER_BYTES || b[0] != 'M' || b[1] != 'Z')
        return BadInput("not a Windows executable (no MZ header)");
    uint64_t pe = file.U32At(DOS_PE_OFFSET);
    if (pe + 4 + COFF_HEADER_BYTES > image->size)
        return BadInput("truncated: the PE header lies past the end of the file");
    if (file.U32At(pe) != 0x00004550) return BadInput("not a PE image (no PE signature)");
    image->coffOffset = uint32_t(pe + 4);
    image->optionalOffset = image->coffOffset + COFF_HEADER_BYTES;
    if (file.U16At(image->coffOffset) != MACHINE_I386) return BadInput("not an x86 (i386) image");
    image->symbolTableOffset = file.U32At(image->coffOffset + COFF_SYMBOL_TABLE);
    return Done();
}

// The optional header: PE32, its alignments and the data directories.
Result ReadOptionalHeader(Image* image) {
    ByteReader file(image->bytes, image->size);
    uint32_t optionalSize = file.U16At(image->coffOffset + 16);
    uint64_t end = uint64_t(image->optionalOffset) + optionalSize;
    if (end > image->size) return BadInput("truncated: the optional header runs past the end");
    if (optionalSize < OPTIONAL_DIRECTORIES || file.U16At(image->optionalOffset) != MAGIC_PE32)
        return BadInput("not a 32-bit image (no PE32 optional header)");
    size_t o = image->optionalOffset;
    image->sectionAlignment = file.U32At(o + 32);
    image->fileAlignment = file.U32At(o + 36);
    image->sizeOfHeaders = file.U32At(o + 60);
    image->imageBase = file.U32At(o + 28);
    uint32_t count = file.U32At(o + 92);
    if (count < MIN_DIRECTORIES || OPTIONAL_DIRECTORIES + uint64_t(count) * 8 > optionalSize)
        return BadInput("inconsistent headers: the data directories do not fit the header");
    for (uint32_t i = 0; i < count; ++i) {
        size_t d = o + OPTIONAL_DIRECTORIES + i * DATA_DIRECTORY_BYTES;
        image->directories.push_back({file.U32At(d), file.U32At(d + 4)});
    }
    if (!IsPowerOfTwo(image->fileAlignment) || !IsPowerOfTwo(image->sectionAlignment) ||
        image->fileAlignment > image->sectionAlignment)
        return BadInput("inconsistent headers: bad file or section alignment");
    return Done();
}

// One section header, checked against the file and against the section before it.
Result ReadSection(Image* image, uint32_t at) {
    const unsigned char* s = image->bytes + at;
    ByteReader file(image->bytes, image->size);
    Section section;
    section.name.assign(reinterpret_cast<const char*>(s), 8);
    section.name.resize(section.name.find('\0') == std::string::npos ? 8 : section.name.find('\0'));
    section.virtualSize = file.U32At(at + SECTION_VIRTUAL_SIZE);
    section.virtualAddress = file.U32At(at + SECTION_VIRTUAL_ADDRESS);
    section.rawSize = file.U32At(at + SECTION_RAW_SIZE);
    section.rawOffset = file.U32At(at + SECTION_RAW_OFFSET);
    section.characteristics = file.U32At(at + 36);
    section.headerOffset = at;
    if (section.virtualSize == 0) section.virtualSize = section.rawSize;
    std::string named = "section '" + section.name + "'";
    if (section.rawSize != 0 && uint64_t(section.rawOffset) + section.rawSize > image->size)
        return BadInput("truncated: " + named + " runs past the end of the file");
    if (section.rawSize != 0 &&
        (section.rawOffset < image->sizeOfHeaders || section.rawOffset % image->fileAlignment != 0))
        return BadInput("inconsistent headers: " + named + " has a bad file offset");
    if (section.virtualAddress % image->sectionAlignment != 0)
        return BadInput("inconsistent headers: " + named + " has a misaligned address");
    if (!image->sections.empty()) {
        const Section& before = image->sections.back();
        uint64_t memoryEnd =
            before.virtualAddress + AlignUp(before.virtualSize, image->sectionAlignment);
        if (section.virtualAddress < memoryEnd)
            return BadInput("inconsistent headers: " + named + " overlaps the one before");
    }
    image->sections.push_back(section);
    return Done();
}

// Sections may store their data in any order in the file, so every pair is compared, in file order.
Result CheckFileOverlaps(const Image& image) {
    std::vector<const Section*> stored;
    for (const Section& s : image.sections) {
        if (s.rawSize != 0) stored.push_back(&s);
    }
    std::sort(stored.begin(), stored.end(),
              [](const Section* a, const Section* b) { return a->rawOffset < b->rawOffset; });
    for (size_t i = 1; i < stored.size(); ++i) {
        if (uint64_t(stored[i - 1]->rawOffset) + stored[i - 1]->rawSize > stored[i]->rawOffset)
            return BadInput("inconsistent headers: sections '" + stored[i - 1]->name + "' and '" +
                            stored[i]->name + "' overlap in the file");
    }
    return Done();
}

Result ReadSections(Image* image) {
    ByteReader file(image->bytes, image->size);
    uint32_t count = file.U16At(image->coffOffset + 2);
    uint32_t table = image->optionalOffset + file.U16At(image->coffOffset + 16);
    uint64_t end = table + uint64_t(count) * SECTION_HEADER_BYTES;
    if (count == 0) return BadInput("inconsistent headers: the image has no section");
    if (end > image->size) return BadInput("truncated: the section table runs past the end");
    if (end > image->sizeOfHeaders || image->sizeOfHeaders > image->size)
        return BadInput("inconsistent headers: the section table runs past SizeOfHeaders");
    for (uint32_t i = 0; i < count; ++i) {
        Result read = ReadSection(image, table + i * SECTION_HEADER_BYTES);
        if (!read.ok()) return read;
    }
    const Section& last = image->sections.back();
    uint64_t imageSize =
        AlignUp(uint64_t(last.virtualAddress) + last.virtualSize, image->sectionAlignment);
    if (file.U32At(image->optionalOffset + OPTIONAL_SIZE_OF_IMAGE) != imageSize)
        return BadInput("inconsistent headers: SizeOfImage does not match the sections");
    return CheckFileOverlaps(*image);
}

}  // namespace

// `alignment` must be a power of two, as the mask clears the bits below it. With 0x1000, 0x1234
// becomes 0x2000, while 0 and 0x1000 stay as they are.
uint64_t AlignUp(uint64_t value, uint32_t alignment) {
    return (value + alignment - 1) & ~uint64_t(alignment - 1);
}

// Bytes are stored low first by arithmetic, so neither the host's byte order nor the alignment of
// `bytes` matters.
void Write16(unsigned char* bytes, uint16_t value) {
    bytes[0] = value & 0xFF;
    bytes[1] = value >> 8;
}

void Write32(unsigned char* bytes, uint32_t value) {
    Write16(bytes, value & 0xFFFF);
    Write16(bytes + 2, value >> 16);
}

Result ReadImage(const unsigned char* bytes, size_t size, Image* image) {
    *image = Image();
    image->bytes = bytes;
    image->size = size;
    Result read = ReadFileHeader(image);
    if (read.ok()) read = ReadOptionalHeader(image);
    return read.ok() ? ReadSections(image) : read;
}

// The result is -1 for an address in the headers or in the padding after a section, because the
// unrounded virtual size is the bound. Subtracting after the first comparison avoids a sum that
// could wrap.
int SectionAt(const Image& image, uint32_t rva) {
    for (size_t i = 0; i < image.sections.size(); ++i) {
        const Section& s = image.sections[i];
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.virtualSize) return int(i);
    }
    return -1;
}

// The whole range must have bytes in the file, not just an address in memory. In a section of
// 0x1000 virtual and 0x200 raw bytes, 0x10 bytes at 0x1F0 pass and 0x11 fail. `offset` is written
// only on success.
bool RvaToOffset(const Image& image, uint32_t rva, uint32_t size, uint32_t* offset) {
    int index = SectionAt(image, rva);
    if (index < 0) return false;
    const Section& s = image.sections[index];
    // This is kept in 64 bits so that adding a large `size` cannot wrap past the limits.
    uint64_t inside = rva - s.virtualAddress;
    // A section without file data has no checked file offset, not even for zero bytes.
    if (s.rawSize == 0 || inside + size > s.rawSize || inside + size > s.virtualSize) return false;
    *offset = uint32_t(s.rawOffset + inside);
    return true;
}

}  // namespace pe
