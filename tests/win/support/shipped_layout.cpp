// The shipped payload's layout: names, sizes and a reproducible pattern of data.
#include "shipped_layout.h"

#include <stdint.h>

namespace test_support {

namespace {

struct ShippedEntry {
    const char* name;
    uint32_t size;
};

// The sizes add up to 973097 bytes of entry data. Changing a name, a size or the order moves the
// offsets that tests may expect.
const ShippedEntry kShipped[] = {
    {"DATA.Z", 453374},     {"SETUP.EXE", 47616},   {"SETUP.INI", 28},
    {"SETUP.INS", 2565},    {"SETUP.PKG", 150},     {"ENGINE32.CAB", 306413},
    {"HELPER32.EXE", 8192}, {"SUPPORT.DLL", 10752}, {"FILES.Z", 144007},
};

// A linear congruential generator that relies on 32-bit wraparound. Bits 16 to 23 are used because
// the lowest bits repeat quickly; seed 1 gives 0xC6 first.
std::vector<unsigned char> Pattern(uint32_t size, uint32_t seed) {
    std::vector<unsigned char> data(size);
    uint32_t x = seed;
    for (unsigned char& byte : data) {
        x = x * 1103515245u + 12345u;
        byte = (unsigned char)(x >> 16);
    }
    return data;
}

}  // namespace

std::vector<pack::PackEntry> ShippedLayoutEntries() {
    std::vector<pack::PackEntry> entries;
    uint32_t seed = 1;
    for (const ShippedEntry& shipped : kShipped)
        entries.push_back({shipped.name, Pattern(shipped.size, seed++)});
    // Overwrites the first seven pattern bytes of DATA.Z without changing its size.
    const unsigned char start[] = {0, 0, 0, 0, 0x0D, 0x0A, 0x1A};
    for (size_t i = 0; i < sizeof start; ++i) entries[0].data[i] = start[i];
    return entries;
}

}  // namespace test_support
