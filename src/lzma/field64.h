// A 64-bit field for the structures that the launcher keeps on its stack.
#pragma once

#include <stdint.h>

namespace lzma {

// 64 bits at the 4-byte alignment that i386 gives them in a structure anyway: there a plain
// uint64_t in a structure on the stack makes the compiler realign the whole frame to 8 bytes.
#if defined(__i386__)
typedef uint64_t Field64 __attribute__((aligned(4)));
#else
typedef uint64_t Field64;
#endif

}  // namespace lzma
