// A 64-bit field for the structures that the launcher keeps on its stack.
#pragma once

#include <stdint.h>

namespace lzma {

// On i386 a uint64_t in a structure on the stack makes the compiler realign the whole frame to
// 8 bytes, which the Windows ABI asks of such a field; at 4 it does not. Such fields are read and
// written by value only: a reference or pointer to one would be misaligned.
#if defined(__i386__)
typedef uint64_t Field64 __attribute__((aligned(4)));
#else
typedef uint64_t Field64;
#endif

}  // namespace lzma
