// Raw LZMA1 with the x86 branch filter's inverse: a resumable decoder with no allocation of its
// own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "lzma/field64.h"

namespace lzma {

enum {
    LITERAL_BITS_MAX = 4,   // lc + lp: the literal probabilities then fit the state
    POSITION_BITS_MAX = 4,  // pb
    STEP_INPUT_MAX = 32,    // more than one symbol (21 bytes at most) can take from the input
    OUTPUT_SPACE_MIN = 5,   // the filter needs an instruction's five bytes at once
    // What one call hands out at most: the filter counts a call's bytes in 32 bits.
    OUTPUT_CALL_MAX = 1 << 30,

    STATES = 12,  // what the last few symbols were; below AFTER_MATCH a literal came last
    AFTER_MATCH = 7,
    POSITION_STATES = 1 << POSITION_BITS_MAX,
    LENGTH_CONTEXTS = 4,  // a distance's slot tree is chosen by its length: 2, 3, 4, or longer
    SLOT_BITS = 6,
    ALIGN_BITS = 4,
    // The distances of the slots with a reverse tree of their own (4 to 127), one probability
    // each: a slot's tree lies in the distances it covers.
    SPECIAL_DISTANCES = (1 << 7) - 4,
};

typedef uint16_t Probability;

// What the range decoder knows of each bit, grouped as it is used.
struct Model {
    // The choices taken after each state.
    struct StateBits {
        Probability match[POSITION_STATES];    // a literal (0) or a match of some kind (1)
        Probability oneByte[POSITION_STATES];  // the last distance again for one byte (0) or more
        Probability distance[4];  // unary: a new distance (0), else 1 + which of the last four
    } states[STATES];

    // A length less 2 in three tiers: 0-7 and 8-15 by position, 16-271 for all.
    struct Length {
        Probability longer[2];
        Probability tiers[2][POSITION_STATES][8];
        Probability longest[256];
    } matchLength, repLength;

    Probability slots[LENGTH_CONTEXTS][1 << SLOT_BITS];
    Probability special[SPECIAL_DISTANCES];
    Probability align[1 << ALIGN_BITS];  // the low bits of the long distances

    // Per lc/lp context, 256 each: alone, or beside a 0 or a 1 of the byte at the last distance.
    Probability literals[1 << LITERAL_BITS_MAX][3 * 256];
};

// What a call of Decode came to.
enum DecodeResult {
    DECODE_MORE,   // the input is used up or the output full: call again with more of either
    DECODE_END,    // the stream ended exactly where its size said, all of it handed out
    DECODE_ERROR,  // corrupt or truncated: at the step where it was found; the decoder stays so
};

// What the decoder is told of the stream before it starts.
struct Setup {
    unsigned lc, lp, pb;
    bool x86;                   // the x86 branch filter was applied before compression
    Field64 decodedBytes;       // exactly what the stream gives back
    uint32_t streamBytes;       // exactly what the stream takes (a launcher is below 2 GiB)
    unsigned char* dictionary;  // owned by the caller, the only large memory
    uint32_t dictionaryBytes;   // at least 1; more than decodedBytes is never used
};

// The x86 filter's own state: where it stands, and of the last two opcodes it left as they were
// (the last one first), for how many bytes from there each still bears on a call: 0 when too far.
struct X86State {
    uint32_t position;
    uint32_t keptReach[2];
};

// The whole decoder; plain data, set up by DecoderInit.
struct Decoder {
    uint32_t range, code;
    const unsigned char* in;
    const unsigned char* inEnd;
    bool overrun;  // a step wanted a byte past the input it was given
    bool started;  // the range decoder's first five bytes are read
    int finished;  // 0 while running, else the result every later call repeats

    unsigned char* dict;
    uint32_t dictSize, pos, full;  // full: the bytes of history, at most dictSize
    uint32_t total;                // bytes decoded, modulo 2^32: only its low bits matter
    uint64_t remaining;            // bytes still to decode
    uint32_t streamLeft;           // stream bytes not yet taken from the caller
    uint32_t rep[4];
    uint32_t state, pending;  // pending: bytes of the current match not yet copied
    uint32_t lc, lpMask, pbMask;

    bool x86;
    X86State filter;
    uint32_t heldBytes;
    uint32_t tempBytes;

    // The arrays last, so that the fields above lie within a short offset of the decoder.
    unsigned char held[OUTPUT_SPACE_MIN];    // decoded bytes the filter cannot judge yet
    unsigned char temp[2 * STEP_INPUT_MAX];  // input that came in pieces too small for a step
    Model model;
};

// False for properties the decoder does not take (lc + lp > 4, pb > 4) or an empty dictionary.
bool DecoderInit(Decoder* decoder, const Setup& setup);

// Decodes from in[*inPos, inSize) into out[*outPos, outSize), moving both positions; out must
// have room for OUTPUT_SPACE_MIN bytes, and one call fills at most OUTPUT_CALL_MAX of it. Input
// may come in pieces of any size. A position past its end is DECODE_ERROR. On DECODE_ERROR
// *outPos stands after the bytes that are final (through the filter); none past it are.
DecodeResult Decode(Decoder* decoder, const unsigned char* in, size_t* inPos, size_t inSize,
                    unsigned char* out, size_t* outPos, size_t outSize);

// Undoes the x86 branch conversion in `size` bytes that follow the filter's position and returns
// how many of them are final; at the stream's end (`last`) all are.
uint32_t X86Decode(X86State* state, unsigned char* bytes, uint32_t size, bool last);

}  // namespace lzma
