// What the system needs of a launcher to load it and find its resources, beyond its headers.
#pragma once

#include <cstdint>
#include <string>

#include "image/launcher_image.h"
#include "pe/pe_result.h"

namespace pe {

// The most a launcher may take in memory (its SizeOfImage), in MiB. Under Wine a launcher of
// 1,994 MiB shows its window and one of 1,995 MiB does not; 32-bit Windows places its system
// DLLs lower than Wine does (often from about 1,792 MiB down), so the limit leaves 458 MiB.
enum : uint32_t { MAX_LAUNCHER_MIB = 1536 };
const uint64_t MAX_LAUNCHER_MEMORY = uint64_t(MAX_LAUNCHER_MIB) << 20;

// "a launcher must take at most 1536 MiB in memory, or 32-bit Windows cannot load it"
std::string MemoryLimitText();

// `bytes` in whole MiB, rounded up, as messages give a size against the limit.
uint64_t MiBOf(uint64_t bytes);

// Refuses a launcher the system cannot load or search: one past the memory limit, or with a
// resource table out of the order the system's binary search needs.
Result CheckLoadable(const Launcher& launcher);

}  // namespace pe
