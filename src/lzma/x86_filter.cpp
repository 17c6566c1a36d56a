// The inverse of the x86 branch filter: CALL and JMP targets made relative again.
#include "lzma/lzma_decoder.h"

namespace lzma {

namespace {

enum {
    INSTRUCTION_BYTES = 5,
    // Of the opcodes seen in the four bytes before this one (bit n: n bytes back), the patterns
    // after which the encoder converted.
    CONVERTIBLE_PATTERNS = 0x17,
};

bool IsSignByte(unsigned char b) { return b == 0 || b == 0xFF; }

uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The relative target of the instruction at `at`, from the absolute one stored there.
uint32_t Relative(uint32_t absolute, uint32_t at, uint32_t recent) {
    uint32_t relative = absolute - (at + INSTRUCTION_BYTES);
    if (recent == 0) return relative;
    // recent is 1, 2 or 4: the byte of the operand (2, 1 or 0) that an earlier opcode's covers.
    unsigned shift = 16 - 8 * unsigned(__builtin_ctz(recent));
    while (IsSignByte((unsigned char)(relative >> shift)))
        relative = (relative ^ ((1u << (shift + 8)) - 1)) - (at + INSTRUCTION_BYTES);
    return relative;
}

}  // namespace

uint32_t X86Decode(X86State* s, unsigned char* bytes, uint32_t size, bool last) {
    uint32_t i = 0, mask = s->mask;
    for (; i + INSTRUCTION_BYTES <= size; ++i) {
        unsigned char* p = bytes + i;
        if ((p[0] & 0xFE) != 0xE8) continue;
        uint32_t at = s->position + i;
        // Each byte since the last opcode ages the mask by one; four clear it.
        for (uint32_t gap = at - s->lastBranch; gap && mask; --gap) mask = (mask & 0x77) << 1;
        s->lastBranch = at;
        uint32_t recent = mask >> 1;
        if (IsSignByte(p[4]) && recent < 0x10 && (CONVERTIBLE_PATTERNS >> recent) & 1) {
            // The target's bit 24 fills the top byte.
            uint32_t target = uint32_t(int32_t(Relative(Read32(p + 1), at, recent) << 7) >> 7);
            for (int k = 0; k < 4; ++k) p[1 + k] = (unsigned char)(target >> 8 * k);
            i += INSTRUCTION_BYTES - 1;
            mask = 0;
        } else {
            mask |= IsSignByte(p[4]) ? 0x11 : 0x01;
        }
    }
    s->mask = mask;
    if (last) i = size;
    s->position += i;
    return i;
}

}  // namespace lzma
