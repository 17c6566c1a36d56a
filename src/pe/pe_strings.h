// String-table blocks: sixteen counted UTF-16 strings, block n holding ids 16(n-1) to 16n-1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace pe {

enum : uint32_t { STRINGS_PER_BLOCK = 16 };

// The block that holds string `id`: its resource name and the string's place in it.
inline uint16_t StringBlockOf(uint32_t id) { return uint16_t(id / STRINGS_PER_BLOCK + 1); }
inline uint32_t StringIndexOf(uint32_t id) { return id % STRINGS_PER_BLOCK; }

// Reads a block's sixteen strings (absent ones empty); refused when the bytes are not one.
Result ReadStringBlock(const std::vector<unsigned char>& bytes,
                       std::vector<std::u16string>* strings);

// Writes sixteen strings (missing ones empty) as a block.
std::vector<unsigned char> WriteStringBlock(const std::vector<std::u16string>& strings);

}  // namespace pe
