// A portable reader of 32-bit Windows executables (PE32): headers, sections, data directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace pe {

enum {
    DIRECTORY_EXPORT = 0,
    DIRECTORY_IMPORT = 1,
    DIRECTORY_RESOURCE = 2,
    DIRECTORY_SECURITY = 4,  // holds a file offset, not an address
    DIRECTORY_BASERELOC = 5,
    DIRECTORY_DEBUG = 6,
    DIRECTORY_TLS = 9,
    DIRECTORY_LOAD_CONFIGURATION = 10,
    DIRECTORY_DELAY_IMPORT = 13,
    DEBUG_ENTRY_BYTES = 28,
    SECTION_HEADER_BYTES = 40,
    DATA_DIRECTORY_BYTES = 8,
};

// Where the fields that a rebuild rewrites lie, as offsets from the file's first byte.
enum {
    COFF_SYMBOL_TABLE = 8,          // after the COFF header's start
    OPTIONAL_INITIALIZED_DATA = 8,  // after the optional header's start
    OPTIONAL_SIZE_OF_IMAGE = 56,
    OPTIONAL_CHECKSUM = 64,
    OPTIONAL_DIRECTORIES = 96,
    SECTION_VIRTUAL_SIZE = 8,
    SECTION_VIRTUAL_ADDRESS = 12,
    SECTION_RAW_SIZE = 16,
    SECTION_RAW_OFFSET = 20,
};

enum : uint32_t { SECTION_DISCARDABLE = 0x02000000 };

// An image written here stays below 2 GiB, in its file and in memory, so every offset fits 31 bits.
enum : uint32_t { MAX_IMAGE_BYTES = 0x7FFFFFFF };

struct Section {
    std::string name;
    uint32_t virtualSize;  // the size in memory (the raw size when the header gives 0)
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
    uint32_t characteristics;
    uint32_t headerOffset;  // where its header lies in the file
};

struct Directory {
    uint32_t address;  // a relative virtual address (a file offset for DIRECTORY_SECURITY)
    uint32_t size;
};

// A checked view of an image held elsewhere; every offset in it lies inside the bytes.
struct Image {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    uint32_t coffOffset = 0;      // the COFF header, right after "PE\0\0"
    uint32_t optionalOffset = 0;  // the optional header
    uint32_t fileAlignment = 0;
    uint32_t sectionAlignment = 0;
    uint32_t sizeOfHeaders = 0;
    uint32_t imageBase = 0;  // where the addresses that are not relative count from
    uint32_t symbolTableOffset = 0;
    std::vector<Directory> directories;
    std::vector<Section> sections;
};

// Told of each piece of a pass through a whole image once it was read: to let its pages go, or
// to show the progress of a large one.
using PieceRead = std::function<void(const unsigned char* piece, uint64_t size)>;

// The size of those pieces.
enum : uint32_t { PASS_PIECE_BYTES = 1u << 20 };

// Reads and checks the headers of `size` bytes at `bytes`; refused as bad input, with why.
Result ReadImage(const unsigned char* bytes, size_t size, Image* image);

// The file offset of `size` bytes at `rva`, when they lie inside one section's file data.
bool RvaToOffset(const Image& image, uint32_t rva, uint32_t size, uint32_t* offset);

// The index of the section whose memory range holds `rva`, or -1.
int SectionAt(const Image& image, uint32_t rva);

// `value` rounded up to a multiple of `alignment` (a power of two); 64-bit so nothing wraps.
uint64_t AlignUp(uint64_t value, uint32_t alignment);

void Write16(unsigned char* bytes, uint16_t value);
void Write32(unsigned char* bytes, uint32_t value);

}  // namespace pe
