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
    LITERAL_STATES = 7,
    END_DISTANCE = 0xFFFFFFFFu,

    // Where each model's probabilities begin.
    IS_MATCH = 0,
    IS_REP = IS_MATCH + 12 * 16,
    IS_REP_G0 = IS_REP + 12,
    IS_REP_G1 = IS_REP_G0 + 12,
    IS_REP_G2 = IS_REP_G1 + 12,
    IS_REP0_LONG = IS_REP_G2 + 12,
    SLOT = IS_REP0_LONG + 12 * 16,
    SPECIAL = SLOT + 4 * 64,
    ALIGN = SPECIAL + 114,
    MATCH_LENGTH = ALIGN + 16,
    REP_LENGTH = MATCH_LENGTH + 514,
    LITERAL = REP_LENGTH + 514,

    // Within a length model.
    CHOICE = 0,
    CHOICE2 = 1,
    LOW = 2,
    MID = LOW + 16 * 8,
    HIGH = MID + 16 * 8,

    // What one step came to.
    STEP_OK = 0,
    STEP_END,
    STEP_ERROR,
    STEP_OUTPUT_FULL,
    STEP_INPUT_LOW,
};

unsigned NextByte(Decoder* d) {
    if (d->in < d->inEnd) return *d->in++;
    d->overrun = true;
    return 0;
}

// Inlined into each bit: under Wine 8 % faster for 12 bytes.
inline __attribute__((always_inline)) void Normalize(Decoder* d) {
    if (d->range < TOP) {
        d->range <<= 8;
        d->code = d->code << 8 | NextByte(d);
    }
}

unsigned Bit(Decoder* d, uint16_t* prob) {
    Normalize(d);
    uint32_t bound = (d->range >> MODEL_BITS) * *prob;
    if (d->code < bound) {
        d->range = bound;
        *prob = uint16_t(*prob + ((PROB_ONE - *prob) >> MOVE_BITS));
        return 0;
    }
    d->range -= bound;
    d->code -= bound;
    *prob = uint16_t(*prob - (*prob >> MOVE_BITS));
    return 1;
}

unsigned Tree(Decoder* d, uint16_t* probs, unsigned bits) {
    unsigned m = 1;
    for (unsigned i = 0; i < bits; ++i) m = m << 1 | Bit(d, probs + m);
    return m - (1u << bits);
}

unsigned ReverseTree(Decoder* d, uint16_t* probs, unsigned bits) {
    unsigned m = 1, symbol = 0;
    for (unsigned i = 0; i < bits; ++i) {
        unsigned bit = Bit(d, probs + m);
        m = m << 1 | bit;
        symbol |= bit << i;
    }
    return symbol;
}

uint32_t DirectBits(Decoder* d, unsigned bits) {
    uint32_t value = 0;
    while (bits--) {
        Normalize(d);
        d->range >>= 1;
        uint32_t bit = d->code >= d->range;
        if (bit) d->code -= d->range;
        value = value << 1 | bit;
    }
    return value;
}

// A match length less 2, from the match or the rep model.
unsigned Length(Decoder* d, uint16_t* probs, unsigned posState) {
    if (!Bit(d, probs + CHOICE)) return Tree(d, probs + LOW + posState * 8, 3);
    if (!Bit(d, probs + CHOICE2)) return 8 + Tree(d, probs + MID + posState * 8, 3);
    return 16 + Tree(d, probs + HIGH, 8);
}

// A match distance less 1; END_DISTANCE is the end marker.
uint32_t Distance(Decoder* d, unsigned length) {
    unsigned slot = Tree(d, d->probs + SLOT + (length < 3 ? length : 3) * 64, 6);
    if (slot < 4) return slot;
    unsigned direct = (slot >> 1) - 1;
    uint32_t distance = (2 | (slot & 1)) << direct;
    if (slot < 14) return distance + ReverseTree(d, d->probs + SPECIAL + distance - slot, direct);
    distance += DirectBits(d, direct - 4) << 4;
    return distance + ReverseTree(d, d->probs + ALIGN, 4);
}

// Where the byte `distance` + 1 back stands in the dictionary; the distance is below `full`.
uint32_t Back(const Decoder* d, uint32_t distance) {
    return d->pos > distance ? d->pos - distance - 1 : d->pos + d->dictSize - distance - 1;
}

void Literal(Decoder* d) {
    unsigned previous = d->full ? d->dict[Back(d, 0)] : 0;
    uint16_t* probs = d->probs + LITERAL +
                      0x300 * (((d->total & d->lpMask) << d->lc) + (previous >> (8 - d->lc)));
    unsigned symbol = 1;
    if (d->state >= LITERAL_STATES) {
        // After a match the byte at rep0 predicts the literal's bits until one differs.
        unsigned match = d->dict[Back(d, d->rep[0])];
        do {
            unsigned matchBit = (match >> 7) & 1;
            match <<= 1;
            unsigned bit = Bit(d, probs + 0x100 + (matchBit << 8) + symbol);
            symbol = symbol << 1 | bit;
            if (bit != matchBit) break;
        } while (symbol < 0x100);
    }
    while (symbol < 0x100) symbol = symbol << 1 | Bit(d, probs + symbol);
    d->dict[d->pos++] = (unsigned char)symbol;
    ++d->total;
    --d->remaining;
    if (d->full < d->dictSize) ++d->full;
    d->state = d->state < 4 ? 0 : d->state < 10 ? d->state - 3 : d->state - 6;
}

// Copies what the current match still owes, up to `limit` in the dictionary.
void CopyMatch(Decoder* d, uint32_t limit) {
    uint32_t n = limit - d->pos;
    if (n > d->pending) n = d->pending;
    if (n == 0) return;
    uint32_t from = Back(d, d->rep[0]);
    d->pending -= n;
    d->total += n;
    d->remaining -= n;
    d->full = d->dictSize - d->full > n ? d->full + n : d->dictSize;
    unsigned char* dict = d->dict;
    uint32_t to = d->pos;
    do {
        dict[to++] = dict[from++];
        if (from == d->dictSize) from = 0;
    } while (--n);
    d->pos = to;
}

// A rep match: one of the four last distances again, or a single byte from rep0.
int RepMatch(Decoder* d, unsigned state, unsigned posState) {
    if (d->full == 0) return STEP_ERROR;
    if (!Bit(d, d->probs + IS_REP_G0 + state)) {
        if (!Bit(d, d->probs + IS_REP0_LONG + state * 16 + posState)) {
            d->state = state < LITERAL_STATES ? 9 : 11;
            d->pending = 1;
            return STEP_OK;
        }
    } else {
        uint32_t distance;
        if (!Bit(d, d->probs + IS_REP_G1 + state)) {
            distance = d->rep[1];
        } else {
            if (!Bit(d, d->probs + IS_REP_G2 + state)) {
                distance = d->rep[2];
            } else {
                distance = d->rep[3];
                d->rep[3] = d->rep[2];
            }
            d->rep[2] = d->rep[1];
        }
        d->rep[1] = d->rep[0];
        d->rep[0] = distance;
    }
    d->pending = Length(d, d->probs + REP_LENGTH, posState) + 2;
    d->state = state < LITERAL_STATES ? 8 : 11;
    return STEP_OK;
}

int Match(Decoder* d, unsigned state, unsigned posState) {
    d->rep[3] = d->rep[2];
    d->rep[2] = d->rep[1];
    d->rep[1] = d->rep[0];
    unsigned length = Length(d, d->probs + MATCH_LENGTH, posState);
    d->state = state < LITERAL_STATES ? 7 : 10;
    d->rep[0] = Distance(d, length);
    if (d->rep[0] == END_DISTANCE) return STEP_END;
    if (d->rep[0] >= d->full) return STEP_ERROR;
    d->pending = length + 2;
    return STEP_OK;
}

// One symbol: a literal, a match, a rep match or the end marker.
int Symbol(Decoder* d) {
    unsigned state = d->state, posState = d->total & d->pbMask;
    if (!Bit(d, d->probs + IS_MATCH + state * 16 + posState)) {
        if (d->remaining == 0) return STEP_ERROR;
        Literal(d);
        return STEP_OK;
    }
    if (Bit(d, d->probs + IS_REP + state)) return RepMatch(d, state, posState);
    return Match(d, state, posState);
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
        if (d->pending || (d->remaining && d->pos == limit)) return STEP_OUTPUT_FULL;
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
        if (d->tempBytes == 0 && (avail >= STEP_INPUT_MAX || avail == d->streamLeft)) {
            d->in = in + *inPos;
            d->inEnd = d->in + avail;
            int result = Steps(d, limit, avail == d->streamLeft);
            uint32_t used = uint32_t(d->in - (in + *inPos));
            *inPos += used;
            d->streamLeft -= used;
            if (result != STEP_INPUT_LOW) return result;
            avail -= used;
            memcpy(d->temp, in + *inPos, avail);
            d->tempBytes = uint32_t(avail);
            *inPos += avail;
            d->streamLeft -= uint32_t(avail);
            return STEP_INPUT_LOW;
        }
        uint32_t kept = d->tempBytes;
        uint32_t added = uint32_t(sizeof d->temp) - kept;
        if (added > avail) added = uint32_t(avail);
        memcpy(d->temp + kept, in + *inPos, added);
        bool last = added == d->streamLeft;
        if (kept + added < STEP_INPUT_MAX && !last) {
            d->tempBytes = kept + added;
            *inPos += added;
            d->streamLeft -= added;
            return STEP_INPUT_LOW;
        }
        d->in = d->temp;
        d->inEnd = d->temp + kept + added;
        int result = Steps(d, limit, last);
        uint32_t used = uint32_t(d->in - d->temp);
        if (used >= kept) {
            // The step took bytes of the caller's piece too: they count as read from there.
            *inPos += used - kept;
            d->streamLeft -= used - kept;
            d->tempBytes = 0;
        } else {
            // A forward copy within the few bytes kept: the launcher imports no memmove.
            for (uint32_t i = 0; i < kept - used; ++i) d->temp[i] = d->temp[used + i];
            d->tempBytes = kept - used;
        }
        if (result != STEP_INPUT_LOW || *inPos == inSize) return result;
    }
}

// Hands the decoded bytes from out[start, *outPos) through the filter; what it cannot judge
// yet waits in `held`.
void Filter(Decoder* d, unsigned char* out, size_t start, size_t* outPos, bool last) {
    uint32_t size = uint32_t(*outPos - start);
    uint32_t done = X86Decode(&d->filter, out + start, size, last);
    d->heldBytes = size - done;
    memcpy(d->held, out + start + done, d->heldBytes);
    *outPos = start + done;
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
    for (uint32_t i = 0; i < PROBABILITIES; ++i) d->probs[i] = PROB_ONE / 2;
    return true;
}

DecodeResult Decode(Decoder* d, const unsigned char* in, size_t* inPos, size_t inSize,
                    unsigned char* out, size_t* outPos, size_t outSize) {
    if (d->finished) return DecodeResult(d->finished);
    if (outSize - *outPos < OUTPUT_SPACE_MIN) return DECODE_MORE;
    size_t start = *outPos;
    memcpy(out + start, d->held, d->heldBytes);
    *outPos += d->heldBytes;
    int result;
    do {
        uint32_t first = d->pos;
        size_t room = outSize - *outPos;
        uint32_t limit = room < d->dictSize - first ? first + uint32_t(room) : d->dictSize;
        result = DecodeToDictionary(d, in, inPos, inSize, limit);
        memcpy(out + *outPos, d->dict + first, d->pos - first);
        *outPos += d->pos - first;
        if (d->pos == d->dictSize) d->pos = 0;
        // A full dictionary starts over at its beginning; a full output waits for the caller.
    } while (result == STEP_OUTPUT_FULL && *outPos < outSize);
    if (result == STEP_ERROR) {
        d->finished = DECODE_ERROR;
        return DECODE_ERROR;
    }
    bool end = result == STEP_END;
    if (d->x86) Filter(d, out, start, outPos, end);
    if (!end) return DECODE_MORE;
    d->finished = DECODE_END;
    return DECODE_END;
}

}  // namespace lzma
