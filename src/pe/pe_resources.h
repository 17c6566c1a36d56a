// The resource tree of a PE32 image (type, name, language), read with every offset checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_image.h"

namespace pe {

// The sizes of the directory's parts, and the bit that marks a name or a subtable.
enum : uint32_t {
    RESOURCE_TABLE_BYTES = 16,
    RESOURCE_ENTRY_BYTES = 8,
    RESOURCE_DATA_ENTRY_BYTES = 16,
    RESOURCE_HIGH_BIT = 0x80000000u,
};

// A type's or a resource's name: an integer identifier or a UTF-16 text.
struct ResourceKey {
    bool isText = false;
    uint16_t id = 0;
    std::u16string text;
};

// The fields of a directory table that a rebuild keeps as they were.
struct TableHeader {
    uint32_t characteristics = 0;
    uint32_t timeDateStamp = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
};

struct ResourceLeaf {
    uint32_t language = 0;
    uint32_t dataRva = 0;
    uint32_t dataSize = 0;
    uint32_t codePage = 0;
    uint32_t reserved = 0;
    uint32_t fileOffset = 0;  // where the data lies in the image's file
    bool hasOwnData = false;  // the data is `ownData`, not the image's
    std::vector<unsigned char> ownData;
};

struct ResourceName {
    ResourceKey key;
    TableHeader table;  // the table of its languages
    std::vector<ResourceLeaf> languages;
};

struct ResourceType {
    ResourceKey key;
    TableHeader table;  // the table of its names
    std::vector<ResourceName> names;
};

struct ResourceTree {
    TableHeader root;
    std::vector<ResourceType> types;
    int section = -1;         // the section that the resource directory begins
    bool inFileOrder = true;  // every table of the file was in the order of KeyLess
};

// The order the system's binary search needs in a table: names first, by their UTF-16 units
// (a prefix before what extends it), then identifiers rising.
bool KeyLess(const ResourceKey& a, const ResourceKey& b);

// Whether every table of `tree` is in the order of KeyLess, each key once.
bool TreeInOrder(const ResourceTree& tree);

// Reads the tree of the image's resource directory, every table in the order of KeyLess;
// refused as bad input when it is malformed, or when a table holds one name twice.
Result ReadResources(const Image& image, ResourceTree* tree);

// The resource of type `type` (a text) and integer name `id`; null when absent.
const ResourceName* FindResource(const ResourceTree& tree, const char* type, uint16_t id);
ResourceName* FindResource(ResourceTree& tree, const char* type, uint16_t id);

// A key for a text, as resource compilers store it (in capitals).
ResourceKey TextKey(const char* text);

// The first byte of a leaf's data: its own, or where it lies in the image.
const unsigned char* LeafData(const Image& image, const ResourceLeaf& leaf);

}  // namespace pe
