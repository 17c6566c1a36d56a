// The inverse of the x86 branch filter: CALL and JMP targets made relative again.
#include "lzma/lzma_decoder.h"

namespace lzma {

namespace {

const uint32_t INSTRUCTION_BYTES = 5;
// An opcode left as it was bears on the opcodes in the three bytes after it, whose operands hold
// its operand's top byte; from the fourth on it is too far.
const uint32_t TOO_FAR = 4;

bool IsSignByte(unsigned char b) { return b == 0 || b == 0xFF; }

uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Whether the encoder converted the opcode at `p`, with the last opcode it left as it was `near`
// bytes before: the operand's top byte is a sign byte (a target within 16 MiB), and that nearer
// opcode's top byte, inside this operand, is none (at TOO_FAR, p[0] is the opcode itself).
bool WasConverted(const unsigned char* p, uint32_t near) {
    return IsSignByte(p[4]) && !IsSignByte(p[4 - near]);
}

void Write32(unsigned char* p, uint32_t value) {
    for (int k = 0; k < 4; ++k) p[k] = (unsigned char)(value >> 8 * k);
}

// Makes the absolute target of the instruction at `p` relative again, the last opcode left as it
// was standing `near` bytes before it. Where the encoder's sum came out with a sign byte over that
// opcode's top byte, it flipped the bytes up to that one and added again (once is enough: the
// byte is then the complement of the original, no sign byte); that is undone the same way. At
// TOO_FAR the byte looked at is the opcode's own, never a sign byte.
void MakeRelative(unsigned char* p, uint32_t at, uint32_t near) {
    uint32_t next = at + INSTRUCTION_BYTES, relative = Read32(p + 1) - next;
    Write32(p + 1, relative);
    if (IsSignByte(p[4 - near])) relative = (relative ^ (0xFFFFFFFFu >> 8 * near)) - next;
    // The target's bit 24 fills the top byte.
    Write32(p + 1, uint32_t(int32_t(relative << 7) >> 7));
}

// For how many bytes from here an opcode left as it was `distance` bytes back still bears on one.
uint32_t ReachOf(uint32_t distance) { return distance < TOO_FAR ? TOO_FAR - distance : 0; }

}  // namespace

uint32_t X86Decode(X86State* s, unsigned char* bytes, uint32_t size, bool last) {
    // Where the last two opcodes left as they were stand, as indexes of `bytes` (before it, they
    // wrap below 0).
    uint32_t kept = s->keptReach[0] - TOO_FAR, keptBefore = s->keptReach[1] - TOO_FAR;
    uint32_t i = 0;
    for (; i + INSTRUCTION_BYTES <= size; ++i) {
        unsigned char* p = bytes + i;
        if ((p[0] & 0xFE) != 0xE8) continue;
        uint32_t near = i - kept < TOO_FAR ? i - kept : TOO_FAR;
        // After two opcodes left within the three bytes before it, the encoder converts none.
        if (i - keptBefore >= TOO_FAR && WasConverted(p, near)) {
            MakeRelative(p, s->position + i, near);
            i += INSTRUCTION_BYTES - 1;
        } else {
            keptBefore = kept;
            kept = i;
        }
    }
    if (last) i = size;
    s->keptReach[0] = ReachOf(i - kept);
    s->keptReach[1] = ReachOf(i - keptBefore);
    s->position += i;
    return i;
}

}  // namespace lzma
