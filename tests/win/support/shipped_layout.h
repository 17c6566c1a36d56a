// The shipped payload's layout as a fixture; portable, so the native tests build it too.
#pragma once

#include <vector>

#include "pack/payload_builder.h"

namespace test_support {

// Nine entries with the shipped sizes and 8.3 names of 6 to 12 characters, the second
// "SETUP.EXE"; their payload is 973230 bytes and its second size field is at 453385. The
// data is a fixed pseudo-random pattern; the first entry begins with four zero bytes
// (an end marker's look) followed by CR, LF and 0x1A.
std::vector<pack::PackEntry> ShippedLayoutEntries();

}  // namespace test_support
