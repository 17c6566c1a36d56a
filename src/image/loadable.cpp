// The memory limit and the order of the resource tables, checked on a launcher read back.
#include "image/loadable.h"

#include "pe/pe_bytes.h"

namespace pe {

std::string MemoryLimitText() {
    return "a launcher must take at most " + std::to_string(MAX_LAUNCHER_MIB) +
           " MiB in memory, or 32-bit Windows cannot load it";
}

// Adding one byte less than a MiB before the shift rounds a partial MiB up: 1536 MiB plus one byte
// gives 1537, so a refused size is not reported as the limit itself.
uint64_t MiBOf(uint64_t bytes) { return (bytes + (uint64_t(1) << 20) - 1) >> 20; }

bool CheckLoadable(const Launcher& launcher, std::string* why) {
    const Image& image = launcher.image;
    uint32_t memory =
        ByteReader(image.bytes, image.size).U32At(image.optionalOffset + OPTIONAL_SIZE_OF_IMAGE);
    // Exactly 1536 MiB still passes; only a larger SizeOfImage is refused. `why` is written only
    // on a refusal.
    if (memory > MAX_LAUNCHER_MEMORY) {
        *why = "it takes " + std::to_string(MiBOf(memory)) + " MiB in memory: " + MemoryLimitText();
        return false;
    }
    if (!launcher.resources.inFileOrder) {
        *why =
            "a resource table is out of the order the system searches (names first, then "
            "numbers rising): the launcher would not find its own resources";
        return false;
    }
    return true;
}

}  // namespace pe
