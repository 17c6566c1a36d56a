// Changes to a resource tree before it is laid out again: data replaced, resources added or
// removed.
#pragma once

#include <cstdint>
#include <vector>

#include "pe/pe_resources.h"

namespace pe {

// Numbered resource types of the system.
enum : uint16_t {
    TYPE_ICON = 3,
    TYPE_DIALOG = 5,
    TYPE_STRING = 6,
    TYPE_GROUP_ICON = 14,
    TYPE_VERSION = 16,
};

// English (United States), the language resource compilers write by default.
enum : uint32_t { LANGUAGE_EN_US = 0x0409 };

// The resource of numbered type `type` and integer name `id`; null when absent or when it has
// no language, as the system cannot find it then either.
ResourceName* FindNumbered(ResourceTree& tree, uint16_t type, uint16_t id);
const ResourceName* FindNumbered(const ResourceTree& tree, uint16_t type, uint16_t id);

// The numbered type `type`; null when the tree has none.
const ResourceType* FindType(const ResourceTree& tree, uint16_t type);

// Gives `leaf` the bytes `data` in place of those it had.
void SetLeafData(ResourceLeaf* leaf, std::vector<unsigned char> data);

// Adds `type` `id` in `language` with `data`, in the sorted place the system's lookup needs;
// replaces the data when that leaf exists.
void PutResource(ResourceTree* tree, uint16_t type, uint16_t id, uint32_t language,
                 std::vector<unsigned char> data);

// Removes `type` `id` in every language, and the type when nothing is left of it.
void RemoveResource(ResourceTree* tree, uint16_t type, uint16_t id);

// Removes every resource of numbered type `type`.
void RemoveType(ResourceTree* tree, uint16_t type);

}  // namespace pe
