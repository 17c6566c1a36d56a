// The LZMA1 decoding: the range decoder, literals, matches and reps, in steps that can resume.
#include "lzma/lzma_decoder.h"

#include <string.h>

namespace lzma {

namespace {

enum {
    TOP = 1u << 24,
    MODEL_BITS = 11,
    PROB_ONE = 1 << MODEL_BITS,
    MOVE_BITS = 5,
    END_DISTANCE = 0xFFFFFFFFu,
    FIRST_LONG_SLOT = 14,  // from here a distance's middle bits are direct, its low bits aligned

    // The kinds of symbol, in the order their codes take (also the state's step after them).
    KIND_MATCH = 0,
    KIND_REP,
    KIND_ONE_BYTE,

    // What one step came to; the end and an error are also what Decode then says for good.
    STEP_OK = 0,
    STEP_END = DECODE_END,
    STEP_ERROR = DECODE_ERROR,
    STEP_OUTPUT_FULL,
    STEP_INPUT_LOW,
};

unsigned NextByte(Decoder* d) {
    if (d->in < d->inEnd) return *d->in++;
    d->overrun = true;
    return 0;
}

// Inlined into each bit: under Wine 8 % faster for 12 bytes.
inline __attribute__((always_inline)) void NormalizeInline(Decoder* d) {
    if (d->range < TOP) {
        d->range <<= 8;
        d->code = d->code << 8 | NextByte(d);
    }
}

// The same once for the rarer callers, the direct bits and the end.
__attribute__((noinline)) void Normalize(Decoder* d) { NormalizeInline(d); }

// One bit by its probability of being 0, which then moves toward what came.
unsigned Bit(Decoder* d, Probability* p) {
    NormalizeInline(d);
    unsigned probability = *p;
    uint32_t range = d->range, code = d->code;
    uint32_t zeroRange = (range >> MODEL_BITS) * probability;
    unsigned bit = code >= zeroRange;
    if (bit) {
        code -= zeroRange;
        range -= zeroRange;
        probability -= probability >> MOVE_BITS;
    } else {
        range = zeroRange;
        probability += (PROB_ONE - probability) >> MOVE_BITS;
    }
    d->range = range;
    d->code = code;
    *p = Probability(probability);
    return bit;
}

// `count` bits, highest first, each by the node of the tree the bits above it lead to.
unsigned Tree(Decoder* d, Probability* nodes, unsigned count) {
    unsigned node = 1;
    while (node < 1u << count) node += node + Bit(d, nodes + node);
    return node - (1u << count);
}

// `count` bits, lowest first, along the same kind of tree.
unsigned ReverseTree(Decoder* d, Probability* nodes, unsigned count) {
    unsigned node = 1, value = 0;
    for (unsigned i = 0; i < count; ++i) {
        unsigned bit = Bit(d, nodes + node);
        node += node + bit;
        value |= bit << i;
    }
    return value;
}

// Bits of even odds, highest first: the range halves for each.
uint32_t DirectBits(Decoder* d, unsigned count) {
    uint32_t value = 0;
    while (count--) {
        Normalize(d);
        d->range >>= 1;
        uint32_t bit = d->code >= d->range;
        if (bit) d->code -= d->range;
        value += value + bit;
    }
    return value;
}

// A count up to `most`, one 1 bit per step, each with a probability of its own; a 0 ends it.
__attribute__((noinline)) unsigned Unary(Decoder* d, Probability* bits, unsigned most) {
    unsigned count = 0;
    while (count < most && Bit(d, &bits[count])) ++count;
    return count;
}

// A length less 2: the tier by one or two bits, then the tier's tree.
unsigned Length(Decoder* d, Model::Length* coder, unsigned posState) {
    unsigned tier = Unary(d, coder->longer, 2);
    if (tier == 2) return 16 + Tree(d, coder->longest, 8);
    return 8 * tier + Tree(d, coder->tiers[tier][posState], 3);
}

// A distance less 1 (END_DISTANCE is the end marker): a slot gives its top two bits and how
// many follow; of those, a long distance's middle ones are direct, and the low ones come
// lowest first from the slot's own tree or, for long distances, the shared align tree.
uint32_t Distance(Decoder* d, unsigned length) {
    Model& m = d->model;
    unsigned slot =
        Tree(d, m.slots[length < LENGTH_CONTEXTS ? length : LENGTH_CONTEXTS - 1], SLOT_BITS);
    if (slot < 4) return slot;
    unsigned low = (slot >> 1) - 1;
    uint32_t distance = (2 | (slot & 1)) << low;
    Probability* tree = m.align;
    if (slot < FIRST_LONG_SLOT) {
        tree = m.special + (distance - 4);
    } else {
        distance += DirectBits(d, low - ALIGN_BITS) << ALIGN_BITS;
        low = ALIGN_BITS;
    }
    return distance + ReverseTree(d, tree, low);
}

// Where the byte `distance` + 1 back stands in the dictionary; the distance is below `full`.
uint32_t Back(const Decoder* d, uint32_t distance) {
    uint32_t back = d->pos - distance - 1;
    return d->pos > distance ? back : back + d->dictSize;
}

// Bytes now in the dictionary: the history grows up to its size.
void Advance(Decoder* d, uint32_t n) {
    d->total += n;
    d->remaining -= n;
    d->full = d->dictSize - d->full > n ? d->full + n : d->dictSize;
}

// A literal's bits, highest first; after a match, while they agree with the byte at the last
// distance, each is read beside that byte's bit.
void Literal(Decoder* d) {
    unsigned previous = d->full ? d->dict[Back(d, 0)] : 0;
    unsigned context = ((d->total & d->lpMask) << d->lc) + (previous >> (8 - d->lc));
    Probability* coder = d->model.literals[context];
    // 0x100 while the bits agree: the guide's bit then picks the second or the third 256.
    unsigned agreeing = d->state >= AFTER_MATCH ? 0x100 : 0, symbol = 1;
    unsigned guide = agreeing ? d->dict[Back(d, d->rep[0])] : 0;
    while (agreeing && symbol < 0x100) {
        guide <<= 1;
        unsigned guideBit = guide & agreeing;
        unsigned bit = Bit(d, &coder[agreeing + guideBit + symbol]);
        symbol += symbol + bit;
        if (bit << 8 != guideBit) agreeing = 0;
    }
    // Once they disagree (or from the start, after a literal), the bits alone.
    while (symbol < 0x100) symbol += symbol + Bit(d, &coder[symbol]);
    d->dict[d->pos++] = (unsigned char)symbol;
    Advance(d, 1);
    // Toward state 0, not below: by 3 from a literal's or a match's state, by 6 from a rep's.
    int s = int(d->state) - (d->state < 10 ? 3 : 6);
    d->state = s < 0 ? 0 : uint32_t(s);
}

// Copies what the current match still owes, up to `limit` in the dictionary.
void CopyMatch(Decoder* d, uint32_t limit) {
    uint32_t n = limit - d->pos;
    if (n > d->pending) n = d->pending;
    if (n == 0) return;
    uint32_t from = Back(d, d->rep[0]);
    d->pending -= n;
    Advance(d, n);
    unsigned char* dict = d->dict;
    uint32_t to = d->pos;
    do {
        dict[to++] = dict[from++];
        if (from == d->dictSize) from = 0;
    } while (--n);
    d->pos = to;
}

// A match, a rep or a one-byte rep: the distances move to the front, the state after it.
int Match(Decoder* d, Model::StateBits* bits, unsigned posState) {
    bool afterLiteral = d->state < AFTER_MATCH;
    unsigned which = 3, kind = KIND_MATCH;
    Model::Length* lengths = &d->model.matchLength;
    unsigned choice = Unary(d, bits->distance, 4);  // 0: a new distance, else 1 + which
    if (choice) {
        if (d->full == 0) return STEP_ERROR;
        which = choice - 1;
        kind = KIND_REP;
        lengths = &d->model.repLength;
        if (which == 0 && !Bit(d, &bits->oneByte[posState])) kind = KIND_ONE_BYTE;
    }
    // The one that is used (or, for a new distance, the oldest) comes to the front.
    for (; which; --which) {
        uint32_t used = d->rep[which];
        d->rep[which] = d->rep[which - 1];
        d->rep[which - 1] = used;
    }
    // After a literal each kind has its state; after a match, 10 for a match and 11 for a rep.
    d->state = afterLiteral ? AFTER_MATCH + kind : 10 + (kind + 1) / 2;
    d->pending = 1;
    if (kind == KIND_ONE_BYTE) return STEP_OK;
    unsigned length = Length(d, lengths, posState);
    d->pending = length + 2;
    if (kind == KIND_REP) return STEP_OK;
    uint32_t distance = Distance(d, length);
    if (distance == END_DISTANCE) return STEP_END;
    if (distance >= d->full) return STEP_ERROR;
    d->rep[0] = distance;
    return STEP_OK;
}

// One symbol: a literal, a match, a rep match or the end marker.
int Symbol(Decoder* d) {
    unsigned posState = d->total & d->pbMask;
    Model::StateBits* bits = &d->model.states[d->state];
    if (Bit(d, &bits->match[posState])) return Match(d, bits, posState);
    if (d->remaining == 0) return STEP_ERROR;
    Literal(d);
    return STEP_OK;
}

int Start(Decoder* d) {
    if (NextByte(d) != 0) return STEP_ERROR;
    for (int i = 0; i < 4; ++i) d->code = d->code << 8 | NextByte(d);
    d->range = 0xFFFFFFFFu;
    d->started = true;
    return STEP_OK;
}

// The end marker counts only where the size says the data ends, with the range decoder flushed
// and the stream's last byte read.
int Finish(Decoder* d, bool last) {
    Normalize(d);
    bool clean = d->remaining == 0 && d->code == 0 && !d->overrun && last && d->in == d->inEnd;
    return clean ? STEP_END : STEP_ERROR;
}

// Steps through d->in while it holds a whole step (or, `last`, the rest of the stream).
int Steps(Decoder* d, uint32_t limit, bool last) {
    for (;;) {
        CopyMatch(d, limit);
        // A match still owed stops only at the limit, and owes no more than remains.
        if (d->pos == limit && d->remaining) return STEP_OUTPUT_FULL;
        if (!last && d->inEnd - d->in < STEP_INPUT_MAX) return STEP_INPUT_LOW;
        int result = d->started ? Symbol(d) : Start(d);
        if (result == STEP_END) return Finish(d, last);
        if (d->overrun || result != STEP_OK || d->pending > d->remaining) return STEP_ERROR;
    }
}

// Decodes into the dictionary up to `limit`, from the caller's input or, when that comes in
// pieces smaller than a step, from the decoder's own copy of them.
int DecodeToDictionary(Decoder* d, const unsigned char* in, size_t* inPos, size_t inSize,
                       uint32_t limit) {
    for (;;) {
        size_t avail = inSize - *inPos;
        if (avail > d->streamLeft) avail = d->streamLeft;
        const unsigned char* from = in + *inPos;
        uint32_t kept = d->tempBytes, size = uint32_t(avail);
        bool last = avail == d->streamLeft;
        if (kept || (avail < STEP_INPUT_MAX && !last)) {
            uint32_t added = uint32_t(sizeof d->temp) - kept;
            if (added > avail) added = uint32_t(avail);
            memcpy(d->temp + kept, from, added);
            last = added == d->streamLeft;
            from = d->temp;
            size = kept + added;
            if (size < STEP_INPUT_MAX && !last) {
                d->tempBytes = size;
                *inPos += added;
                d->streamLeft -= added;
                return STEP_INPUT_LOW;
            }
        }
        d->in = from;
        d->inEnd = from + size;
        int result = Steps(d, limit, last);
        uint32_t used = uint32_t(d->in - from);
        if (from == d->temp) {
            if (used < kept) {
                // A forward copy within the few bytes kept: the launcher imports no memmove.
                for (uint32_t i = 0; i < kept - used; ++i) d->temp[i] = d->temp[used + i];
                d->tempBytes = kept - used;
                used = 0;
            } else {
                // The step took bytes of the caller's piece too: they count as read from there.
                used -= kept;
                d->tempBytes = 0;
            }
        }
        *inPos += used;
        d->streamLeft -= used;
        // What a step could not take from the caller's piece is kept on the next round.
        if (result != STEP_INPUT_LOW || *inPos == inSize) return result;
    }
}

// Hands decoded bytes through the filter and returns how many are final; what it cannot judge
// yet waits in `held`.
uint32_t Filter(Decoder* d, unsigned char* bytes, uint32_t size, bool last) {
    uint32_t done = X86Decode(&d->filter, bytes, size, last);
    d->heldBytes = size - done;
    memcpy(d->held, bytes + done, d->heldBytes);
    return done;
}

}  // namespace

bool DecoderInit(Decoder* d, const Setup& setup) {
    if (setup.lc + setup.lp > LITERAL_BITS_MAX || setup.pb > POSITION_BITS_MAX) return false;
    if (setup.dictionaryBytes == 0 || !setup.dictionary) return false;
    memset(d, 0, sizeof *d);
    d->dict = setup.dictionary;
    d->dictSize = setup.dictionaryBytes;
    d->remaining = setup.decodedBytes;
    d->streamLeft = setup.streamBytes;
    d->lc = setup.lc;
    d->lpMask = (1u << setup.lp) - 1;
    d->pbMask = (1u << setup.pb) - 1;
    d->x86 = setup.x86;
    Probability* p = &d->model.states[0].match[0];
    for (uint32_t i = 0; i < sizeof d->model / sizeof *p; ++i) p[i] = PROB_ONE / 2;
    return true;
}

DecodeResult Decode(Decoder* d, const unsigned char* in, size_t* inPos, size_t inSize,
                    unsigned char* out, size_t* outPos, size_t outSize) {
    if (*inPos > inSize || *outPos > outSize) d->finished = DECODE_ERROR;
    if (d->finished) return DecodeResult(d->finished);
    if (outSize - *outPos < OUTPUT_SPACE_MIN) return DECODE_MORE;
    size_t start = *outPos;
    if (outSize - start > OUTPUT_CALL_MAX) outSize = start + OUTPUT_CALL_MAX;
    memcpy(out + start, d->held, d->heldBytes);
    size_t at = start + d->heldBytes;
    int result;
    do {
        uint32_t first = d->pos;
        size_t room = outSize - at;
        uint32_t limit = room < d->dictSize - first ? first + uint32_t(room) : d->dictSize;
        result = DecodeToDictionary(d, in, inPos, inSize, limit);
        memcpy(out + at, d->dict + first, d->pos - first);
        at += d->pos - first;
        if (d->pos == d->dictSize) d->pos = 0;
        // A full dictionary starts over at its beginning; a full output waits for the caller.
    } while (result == STEP_OUTPUT_FULL && at < outSize);
    bool end = result == STEP_END;
    // Also before an error: what is handed out has been through the filter.
    if (d->x86) at = start + Filter(d, out + start, uint32_t(at - start), end);
    *outPos = at;
    if (result == STEP_END || result == STEP_ERROR) d->finished = result;
    return DecodeResult(d->finished);
}

}  // namespace lzma
