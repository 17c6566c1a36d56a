// Our LZMA decoder against liblzma: a table of inputs, every level, the filter on and off, pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "compress/reference_decoder.h"
#include "lzma_round_trip.h"

using test_support::Bytes;
using test_support::Compress;
using test_support::CompressRaw;
using test_support::CompressWithProperties;
using test_support::DecodeContainer;
using test_support::Decoded;

namespace {

// The seed fixes the sequence, because the standard defines what std::mt19937 yields, so a failing
// input comes back the same on the next run. The cast keeps the low 8 bits of each 32-bit number.
Bytes Random(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (unsigned char& b : bytes) b = (unsigned char)generator();
    return bytes;
}

Bytes Text(size_t size) {
    static const char words[] = "the launcher writes every entry of its package in order ";
    Bytes bytes(size);
    // The `- 1` leaves out the string's closing NUL, so 56 letters and spaces remain. Steps of 7
    // alone would return to the start after 8 bytes (8 * 7 = 56); `i / 13` shifts the walk by one
    // every 13 bytes, so byte 13 takes index (91 + 1) % 56 = 36 and the text repeats without being
    // one short cycle.
    for (size_t i = 0; i < size; ++i) bytes[i] = words[(i * 7 + i / 13) % (sizeof words - 1)];
    return bytes;
}

// Calls and jumps among other bytes, the filter's own material: calls to a few functions, as in
// real code, where the filter helps, and jumps with targets near and far.
Bytes X86Code(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        unsigned kind = generator() % 6;
        if (kind < 2) {
            uint32_t at = uint32_t(bytes.size());
            // A call's operand is its target less the address after the instruction. A call at
            // 0x20 to 0x3000 stores 0x3000 - 0x25 = 0x2FDB, so calls to one of the 16 targets
            // differ in their bytes until the filter makes them absolute. A target behind the call
            // wraps to a large unsigned value, as a negative displacement should. Jumps take a
            // displacement from -0x10000 to 0xFFFF.
            uint32_t target = kind ? 0x1000 * (1 + generator() % 16) - (at + 5)
                                   : uint32_t(int32_t(generator() % 0x20000) - 0x10000);
            bytes.push_back(kind ? 0xE8 : 0xE9);
            // Low byte first, as x86 stores operands. The shift is by `8 * i`, since `*` binds
            // tighter than `>>`.
            for (int i = 0; i < 4; ++i) bytes.push_back((unsigned char)(target >> 8 * i));
        } else if (kind == 2) {
            bytes.push_back(0xE8);  // an opcode byte inside other bytes
        } else {
            // 0x00 and 0xFF belong here because the x86 filter looks for just these values in an
            // operand's top byte. After a lone 0xE8 they can make a chance operand look real.
            static const unsigned char body[] = {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0xFF, 0x00};
            bytes.push_back(body[generator() % sizeof body]);
        }
    }
    // The last round can add five bytes where one was wanted, up to four too many. The cut may
    // leave a call without its whole operand at the end, which the filter has to leave as it
    // stands.
    bytes.resize(size);
    return bytes;
}

Bytes FromHex(const char* hex) {
    Bytes bytes;
    // Both digits are tested, so an odd digit at the end is dropped and the step of two never
    // passes the closing NUL.
    for (; hex[0] && hex[1]; hex += 2)
        bytes.push_back((unsigned char)std::stoul(std::string(hex, 2), nullptr, 16));
    return bytes;
}

// `a` is a copy of its own, so the same object may be given twice, as in `Cat(half, half)`: the
// insert grows the copy and leaves the iterators into `b` valid.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Input {
    const char* name;
    Bytes bytes;
};

std::vector<Input> Inputs() {
    // The short inputs sit on the filter's edges: an opcode with nothing after it, and a call at
    // index 2 of 7 bytes, whose opcode and four operand bytes just fit. In the input of opcodes
    // only, each byte could begin a call whose operand is more opcodes.
    return {
        {"the end marker alone", Bytes{0, 0, 0, 0}},
        {"an entry of one byte", Bytes{1, 0, 0, 0, 'a', 0, 0x42, 0, 0, 0, 0}},
        {"an opcode at the end", Bytes{1, 0, 0, 0, 'a', 0, 0xE8}},
        {"a call in the last five bytes", Bytes{0, 0, 0xE8, 0x10, 0x00, 0x00, 0x00}},
        {"zeros", Bytes(200000, 0)},
        {"random", Random(70000, 1)},
        {"text", Text(150000)},
        {"x86 code", X86Code(300000, 2)},
        {"opcodes only", Bytes(5000, 0xE8)},
        {"mixed", Cat(Cat(Text(40000), Random(30000, 3)), X86Code(60000, 4))},
    };
}

void ExpectRoundTrip(const Bytes& data, const Bytes& container, const std::vector<size_t>& in,
                     const std::vector<size_t>& out, const std::string& what) {
    // `in` and `out` are lists of piece sizes for the compressed and the decoded side. An ASSERT
    // below leaves only this helper, so the caller's loop goes on to its next case; `what` is then
    // the one clue to which case failed.
    Decoded decoded = DecodeContainer(container, in, out);
    ASSERT_EQ(lzma::HEADER_OK, decoded.header) << what;
    ASSERT_EQ(lzma::DECODE_END, decoded.result) << what;
    EXPECT_TRUE(decoded.inputWhole) << what;
    EXPECT_TRUE(decoded.crcMatches) << what;
    ASSERT_EQ(data.size(), decoded.bytes.size()) << what;
    // Compared inside EXPECT_TRUE, so that a mismatch prints `what` and not the two byte arrays.
    EXPECT_TRUE(data == decoded.bytes) << what;
}

}  // namespace

TEST(LzmaDecoder, EveryInputRoundTripsWithAndWithoutTheFilter) {
    for (const Input& input : Inputs())
        for (bool x86 : {false, true}) {
            Bytes container = Compress(input.bytes, 6, x86);
            // A piece of 1 MiB is larger than the largest input (300,000 bytes), so output space
            // never runs out here. The braces make a list of one size, not a list of that length.
            ExpectRoundTrip(input.bytes, container, {1 << 20}, {1 << 20},
                            std::string(input.name) + (x86 ? " x86" : ""));
        }
}

TEST(LzmaDecoder, EveryLevelRoundTrips) {
    // The code begins at byte 60,000 and a full first output piece ends at 65,536, so the filter
    // is at work on both sides of the cut.
    Bytes data = Cat(Text(60000), X86Code(60000, 5));
    for (unsigned level = 0; level <= 9; ++level)
        for (bool x86 : {false, true})
            ExpectRoundTrip(data, Compress(data, level, x86), {4096}, {65536},
                            "level " + std::to_string(level) + (x86 ? " x86" : ""));
}

TEST(LzmaDecoder, InputAndOutputInPiecesOfAnySize) {
    Bytes data = Cat(Cat(X86Code(50000, 6), Random(3000, 7)), Text(20000));
    for (bool x86 : {false, true}) {
        Bytes container = Compress(data, 9, x86);
        // One byte of input at a time makes the decoder stop and resume at every byte of the
        // stream. Five bytes of output is the length of one call with its operand, so calls are
        // split between pieces again and again.
        ExpectRoundTrip(data, container, {1}, {5}, "pieces of 1 and 5");
        ExpectRoundTrip(data, container, {7, 1, 31, 33, 2}, {6, 4093, 17}, "odd pieces");
        // The output has room for the data and not a byte more, so the decoder has to report the
        // end with its output exactly full.
        ExpectRoundTrip(data, container, {container.size()}, {data.size()}, "at once");
    }
}

// A dictionary of 4 KiB (the smallest) that the data wraps many times, with matches across
// its end, and output pieces that end on and beside every wrap.
TEST(LzmaDecoder, MatchesCrossTheDictionarysEnd) {
    Bytes unit = Random(3000, 8);
    Bytes data;
    // The order is 1000 fresh bytes, then the unit twice, over and over: 14 * 1000 + 26 * 3000 =
    // 92,000 bytes, which wrap a 4096-byte dictionary 22 times. The unit's last copy begins 3000
    // bytes back, or 4000 with fresh bytes between, so it is still in reach. A unit of more than
    // 3096 bytes would lose the second kind of match.
    for (int i = 0; i < 40; ++i) data = Cat(data, i % 3 ? unit : Random(1000, 9 + i));
    for (bool x86 : {false, true}) {
        Bytes container = Compress(data, 9, x86, 4096);
        // Full pieces of 4096 end on each wrap, and 2048 on each wrap and halfway. With 4095 and
        // 4097 the end drifts by one byte a piece: the second ends at 8190 or 8194, beside the
        // wrap at 8192.
        for (size_t out : {size_t(4096), size_t(4095), size_t(4097), size_t(2048), size_t(5)})
            ExpectRoundTrip(data, container, {97}, {out}, "output " + std::to_string(out));
    }
}

// Every literal and position setting the decoder takes: lc + lp up to 4, pb up to 4.
TEST(LzmaDecoder, EveryLiteralAndPositionSettingRoundTrips) {
    struct Case {
        unsigned lc, lp, pb;
    };
    // The sum lc + lp sets how many literal contexts there are, 2^4 = 16 sets at the limit. All
    // five ways to split a sum of 4 are here, since each picks its context from other bits of the
    // previous byte and the position. Each pb from 0 to 4 occurs too.
    const Case cases[] = {{0, 0, 0}, {0, 0, 4}, {1, 0, 2}, {2, 2, 1}, {3, 0, 2},
                          {3, 1, 0}, {4, 0, 0}, {4, 0, 4}, {0, 4, 2}, {1, 3, 3},
                          {2, 1, 4}, {0, 2, 1}, {1, 1, 1}, {3, 1, 4}, {2, 0, 3}};
    Bytes data = Cat(Cat(Text(30000), X86Code(30000, 12)), Random(5000, 13));
    for (const Case& c : cases)
        for (bool x86 : {false, true}) {
            std::string what = "lc " + std::to_string(c.lc) + " lp " + std::to_string(c.lp) +
                               " pb " + std::to_string(c.pb) + (x86 ? " x86" : "");
            Bytes container = CompressWithProperties(data, c.lc, c.lp, c.pb, x86);
            ExpectRoundTrip(data, container, {1000, 7}, {4096, 5}, what);
        }
}

namespace {

// Our decoder on a raw stream whose filter position begins at `x86Start`, output in `piece`s.
Bytes DecodeRawFrom(const Bytes& stream, size_t decodedBytes, uint32_t x86Start, size_t piece) {
    Bytes dictionary(1 << 20), out;
    std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
    // The first three values are lc, lp and pb. A raw stream has no header to carry them, so they
    // must equal the ones given to CompressRaw, as must the filter flag.
    lzma::Setup setup = {3,
                         0,
                         2,
                         true,
                         decodedBytes,
                         uint32_t(stream.size()),
                         dictionary.data(),
                         uint32_t(dictionary.size())};
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in a void
    // function.
    EXPECT_TRUE(lzma::DecoderInit(decoder.get(), setup));
    // The setup above names no start, so the position is written straight into the decoder's
    // state, before the first byte is decoded. It must equal the start the stream was made with,
    // or the calls are turned back by the wrong amount.
    decoder->filter.position = x86Start;
    size_t inPos = 0;
    for (;;) {
        size_t before = out.size();
        // Room for one more piece is added, and the unused part is cut off again after the call.
        // The resize may move the buffer, so `out.data()` is asked for anew in each round.
        out.resize(before + piece);
        size_t outPos = before;
        lzma::DecodeResult result = lzma::Decode(decoder.get(), stream.data(), &inPos,
                                                 stream.size(), out.data(), &outPos, out.size());
        out.resize(outPos);
        // A round that yields no bytes also ends the loop, which would otherwise never finish on a
        // stalled stream. The result is then still DECODE_MORE, and the check below reports it.
        if (result != lzma::DECODE_MORE || outPos == before) {
            EXPECT_EQ(lzma::DECODE_END, result);
            return out;
        }
    }
}

}  // namespace

// A stream that goes on past 4 GiB: the filter's position wraps as liblzma's does, with calls
// and jumps on both sides of 2^32.
TEST(LzmaDecoder, TheFilterPositionWrapsAt4GiB) {
    Bytes data = X86Code(200000, 14);
    // The first start wraps after 100,001 bytes, in the middle of the data, the second after 4 and
    // the third after 1. The last does not wrap within 200,000 bytes, but has the top bit set from
    // the beginning, where signed arithmetic would go another way.
    for (uint32_t start : {0xFFFFFFFFu - 100000, 0xFFFFFFFFu - 3, 0xFFFFFFFFu, 0x80000000u}) {
        Bytes stream = CompressRaw(data, 3, 0, 2, true, start);
        for (size_t piece : {size_t(1) << 20, size_t(4099), size_t(5)})
            EXPECT_TRUE(data == DecodeRawFrom(stream, data.size(), start, piece))
                << start << " " << piece;
    }
}

// What DECODE_ERROR hands out has been through the filter: the good bytes before a corrupt
// end are the data's own.
TEST(LzmaDecoder, AnErrorHandsOutOnlyFilteredBytes) {
    Bytes data = X86Code(100000, 15);
    Bytes container = Compress(data, 6, true);
    // The header still states the full size, so the decoder runs out of input before it has made
    // all the bytes promised.
    Bytes truncated(container.begin(), container.end() - 40);
    Decoded decoded = DecodeContainer(truncated, {1 << 20}, {1 << 20});
    ASSERT_EQ(lzma::DECODE_ERROR, decoded.result);
    // This has to come before std::equal, which is given no end for `data` and would read past it
    // if the decoder made too many bytes.
    ASSERT_LE(decoded.bytes.size(), data.size());
    EXPECT_TRUE(std::equal(decoded.bytes.begin(), decoded.bytes.end(), data.begin()));
}

// Before either decoder refuses a stream with one byte changed near its end, what it hands out
// is the data's own: a prefix, through the filter's inverse (liblzma's bytes that come with its
// error are not, so they are never handed on).
TEST(LzmaDecoder, BeforeAFaultBothHandOutOnlyTheDatasBytes) {
    struct Case {
        const char* what;
        const char* hex;
        // Subtracted from the container's size: 1 is the last byte, and 0 would index one past it.
        // The place depends on the exact stream that level 0 makes, so another level or other data
        // puts the fault elsewhere.
        size_t at;  // from the container's end
    };
    const Case cases[] = {
        {"a call and an opcode in a record of zeros",
         "20000000e8000000000000e800000000000000000000000000000000000000002b00000104000d00ff000010"
         "000000",
         2},
        {"calls beside sign bytes and MZ",
         "20000000e800ffffffffffffff657865d8004d5a4d5a4d5a4d00e8ffff00462effffffffffffff657865004d"
         "5a000000",
         9},
    };
    for (const Case& c : cases) {
        Bytes data = FromHex(c.hex);
        Bytes container = Compress(data, 0, true);
        container[container.size() - c.at] ^= 1;
        Decoded ours = DecodeContainer(container, {1 << 20}, {1 << 20});
        EXPECT_EQ(lzma::DECODE_ERROR, ours.result) << c.what;
        lzma::Header header;
        ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(container.data(), container.size(), &header));
        Bytes theirs;
        // The reference decoder takes the parsed header and the body apart, so the body begins at
        // HEADER_BYTES. The sink keeps all it is given, even when the decode fails later, and
        // returns true to ask for more.
        pe::Result reference = compress::ReferenceDecode(
            header, container.data() + lzma::HEADER_BYTES, container.size() - lzma::HEADER_BYTES,
            [&theirs](const unsigned char* bytes, size_t n) {
                theirs.insert(theirs.end(), bytes, bytes + n);
                return true;
            });
        EXPECT_FALSE(reference.ok()) << c.what;
        // How many bytes each decoder gives before its error is its own affair, so the two are
        // compared with the data and not with each other.
        for (const Bytes* made : {&ours.bytes, &theirs}) {
            ASSERT_LE(made->size(), data.size()) << c.what;
            EXPECT_TRUE(std::equal(made->begin(), made->end(), data.begin())) << c.what;
        }
    }
}

// Positions past their ends are refused, never read or written through.
TEST(LzmaDecoder, PositionsPastTheirEndsAreErrors) {
    unsigned char dictionary[4096], in[8] = {}, out[8];
    for (bool input : {false, true}) {
        std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
        lzma::Setup setup = {3, 0, 2, false, 100, 100, dictionary, sizeof dictionary};
        ASSERT_TRUE(lzma::DecoderInit(decoder.get(), setup));
        // Both buffers hold 8 bytes. Position 8 would only mean that nothing is left, but at 9 an
        // unsigned `end - position` wraps to a huge count, so the decoder has to compare the two
        // before it subtracts.
        size_t inPos = input ? 9 : 0, outPos = input ? 0 : 9;
        EXPECT_EQ(lzma::DECODE_ERROR,
                  lzma::Decode(decoder.get(), in, &inPos, sizeof in, out, &outPos, sizeof out));
    }
}

TEST(LzmaDecoder, AnyChangedOrMissingByteFailsCleanly) {
    Bytes data = Cat(Text(20000), X86Code(20000, 10));
    Bytes container = Compress(data, 6, true);
    size_t stream = lzma::HEADER_BYTES;
    for (size_t at = stream; at < container.size(); at += 37) {
        Bytes changed = container;
        changed[at] ^= 0x20;
        Decoded decoded = DecodeContainer(changed, {251}, {4096}, data.size());
        // Either outcome will do, since a flipped bit can still decode to the stated number of
        // bytes; then only the CRC-32 tells them from the data.
        EXPECT_TRUE(decoded.result == lzma::DECODE_ERROR || !decoded.crcMatches) << at;
    }
    // The last cut leaves the header and a single byte of the stream. Missing input must give an
    // error in itself, with no help from the CRC-32.
    for (size_t cut : {size_t(1), size_t(5), size_t(40), container.size() - stream - 1}) {
        Bytes truncated(container.begin(), container.end() - cut);
        Decoded decoded = DecodeContainer(truncated, {64}, {4096}, data.size());
        EXPECT_EQ(lzma::DECODE_ERROR, decoded.result) << cut;
    }
    // A byte left over after the stream's end is an error too, even though all the data could be
    // decoded before it.
    Bytes longer = container;
    longer.push_back(0);
    EXPECT_EQ(lzma::DECODE_ERROR, DecodeContainer(longer, {64}, {4096}).result);
}

// A stream read with a smaller dictionary than it was made with, or with a stated size one off
// either way: each fails cleanly (an error, or bytes whose CRC-32 is not the header's), never a
// read or write out of bounds.
TEST(LzmaDecoder, ASmallerDictionaryOrASizeOneOffFailsCleanly) {
    // Random bytes hold no useful matches of their own, so the second half is made of matches at
    // distance 300,000. The 1 MiB dictionary used to compress reaches that far; 65,536 and 4096
    // bytes do not.
    Bytes half = Random(300000, 11);
    Bytes data = Cat(half, half);  // the second half matches only the first, 300,000 bytes back
    Bytes container = Compress(data, 6, false, 1 << 20);
    lzma::Header header;
    ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(container.data(), container.size(), &header));
    const struct {
        const char* what;
        int64_t sizeChange;
        uint32_t dictionary;
    } cases[] = {
        {"a dictionary of 64 KiB", 0, 1 << 16},
        {"a dictionary of 4 KiB", 0, 4096},
        {"a size one less", -1, lzma::DICTIONARY_MAX},
        {"a size one more", 1, lzma::DICTIONARY_MAX},
    };
    for (const auto& c : cases) {
        Bytes changed = container;
        lzma::Header stated = header;
        // The sum is done in signed numbers so that -1 takes one away: 600,000 becomes 599,999.
        stated.decodedBytes = uint64_t(int64_t(header.decodedBytes) + c.sizeChange);
        // Only the header at the front is written anew; the stream behind it stays as it was made.
        ASSERT_TRUE(lzma::WriteHeader(stated, changed.data())) << c.what;
        Decoded decoded = DecodeContainer(changed, {4096}, {1 << 16}, data.size() + 1, c.dictionary);
        EXPECT_TRUE(decoded.result == lzma::DECODE_ERROR || !decoded.crcMatches) << c.what;
        // A wrong size is held to more than the line above asks: the decoder has to see for itself
        // that stream and size disagree, not leave it to the CRC-32.
        if (c.sizeChange) EXPECT_EQ(lzma::DECODE_ERROR, decoded.result) << c.what;
    }
}

namespace {

unsigned char* ValidHeader(unsigned char* bytes) {
    // The size is above 2^32 on purpose: cut to 32 bits, 5,000,000,000 would read back as
    // 705,032,704. `bytes` must have room for HEADER_BYTES, and is returned so that the call can
    // stand as an argument to ReadHeader.
    lzma::Header header = {lzma::FILTER_X86, 3, 0, 2, 1 << 20, 5000000000ull, 0x12345678,
                           false,                   false};
    EXPECT_TRUE(lzma::WriteHeader(header, bytes));
    return bytes;
}

}  // namespace

TEST(LzmaHeader, EveryFieldReadsBackAsWritten) {
    unsigned char bytes[lzma::HEADER_BYTES];
    lzma::Header read;
    ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(ValidHeader(bytes), sizeof bytes, &read));
    EXPECT_EQ(unsigned(lzma::FILTER_X86), read.filter);
    EXPECT_EQ(3u, read.lc);
    EXPECT_EQ(0u, read.lp);
    EXPECT_EQ(2u, read.pb);
    EXPECT_EQ(1u << 20, read.dictionaryBytes);
    EXPECT_EQ(5000000000ull, read.decodedBytes);
    EXPECT_EQ(0x12345678u, read.decodedCrc);
    // The smaller of dictionary and decoded size is what counts: 1 MiB for the large size, and
    // 5000 once the size is 5000, as no match can reach back further than the data.
    EXPECT_EQ(1u << 20, lzma::DictionaryToAllocate(read));
    read.decodedBytes = 5000;
    EXPECT_EQ(5000u, lzma::DictionaryToAllocate(read));
}

// Each field at a value the launcher's decoder does not take, by its byte in the header.
TEST(LzmaHeader, EveryFieldIsChecked) {
    struct Case {
        const char* what;
        int at;
        std::vector<unsigned char> value;
        lzma::HeaderResult expected;
    };
    // Each value replaces bytes of ValidHeader's output, low byte first, so the rest of the header
    // stays good. An lp of 2 joins the lc of 3 already there to make 5. The dictionaries are one
    // off the limits: 0x0FFF is 4095, and 0x04000001 is 64 MiB and one byte.
    const Case cases[] = {
        {"magic", 0, {'l'}, lzma::HEADER_BAD_MAGIC},
        {"version", 4, {3}, lzma::HEADER_BAD_VERSION},
        {"a method in version 1", 9, {1}, lzma::HEADER_BAD_PROPERTIES},
        {"filter", 5, {2}, lzma::HEADER_BAD_FILTER},
        {"lc + lp above 4", 7, {2}, lzma::HEADER_BAD_PROPERTIES},
        {"lc above 4", 6, {5}, lzma::HEADER_BAD_PROPERTIES},
        {"pb above 4", 8, {5}, lzma::HEADER_BAD_PROPERTIES},
        {"a reserved byte", 11, {1}, lzma::HEADER_BAD_PROPERTIES},
        {"dictionary below 4 KiB", 12, {0xFF, 0x0F, 0, 0}, lzma::HEADER_BAD_DICTIONARY},
        {"dictionary above 64 MiB", 12, {1, 0, 0, 4}, lzma::HEADER_BAD_DICTIONARY},
        {"size below an end marker", 16, {3, 0, 0, 0, 0, 0, 0, 0}, lzma::HEADER_BAD_SIZE},
        {"size above 32 entries", 16, {0, 0, 0, 0, 0x30, 0, 0, 0}, lzma::HEADER_BAD_SIZE},
    };
    for (const Case& c : cases) {
        unsigned char bytes[lzma::HEADER_BYTES];
        ValidHeader(bytes);
        std::copy(c.value.begin(), c.value.end(), bytes + c.at);
        lzma::Header read;
        EXPECT_EQ(c.expected, lzma::ReadHeader(bytes, sizeof bytes, &read)) << c.what;
        // What ReadHeader leaves in `read` after a refusal must not pass for a good header, so
        // WriteHeader has to refuse it as well.
        EXPECT_FALSE(lzma::WriteHeader(read, bytes)) << c.what;
    }
    unsigned char bytes[lzma::HEADER_BYTES];
    lzma::Header read;
    // The CRC-32 fills bytes 24 to 27, so a length of 27 lacks just its last byte.
    EXPECT_EQ(lzma::HEADER_TOO_SHORT, lzma::ReadHeader(ValidHeader(bytes), 27, &read));
}

// Version 2, the container's: a method byte, stored (no stream, none of LZMA's fields, no CRC,
// at least the end record) or LZMA with version 1's checks.
TEST(LzmaHeader, TheContainersHeaderTakesAMethod) {
    // The empty braces zero each field, which a stored header needs: a filter, dictionary or
    // CRC-32 other than zero is refused in the cases below. The size of 14 is the least accepted,
    // as the case with 13 shows.
    lzma::Header stored = {};
    stored.decodedBytes = 14;
    stored.container = stored.stored = true;
    unsigned char bytes[lzma::HEADER_BYTES];
    ASSERT_TRUE(lzma::WriteHeader(stored, bytes));
    EXPECT_EQ(2, bytes[4]);
    EXPECT_EQ(0, bytes[9]);
    lzma::Header read;
    ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(bytes, sizeof bytes, &read));
    EXPECT_TRUE(read.container && read.stored);
    EXPECT_EQ(14u, uint64_t(read.decodedBytes));
    const struct {
        const char* what;
        int at;
        unsigned char value;
        lzma::HeaderResult expected;
    } cases[] = {
        {"a method past LZMA", 9, 2, lzma::HEADER_BAD_METHOD},
        {"a stored body with a filter", 5, 1, lzma::HEADER_BAD_METHOD},
        {"a stored body with a dictionary", 13, 1, lzma::HEADER_BAD_METHOD},
        {"a stored body with a CRC-32", 24, 1, lzma::HEADER_BAD_METHOD},
        {"a stored body below the end record", 16, 13, lzma::HEADER_BAD_SIZE},
        {"a reserved byte", 10, 1, lzma::HEADER_BAD_PROPERTIES},
        {"LZMA without its dictionary", 9, 1, lzma::HEADER_BAD_DICTIONARY},
    };
    for (const auto& c : cases) {
        unsigned char changed[lzma::HEADER_BYTES];
        // Each case starts from the good header again, so one byte is at fault at a time. Method 1
        // (LZMA) is refused for its dictionary, because the stored header left that at zero.
        std::copy(bytes, bytes + sizeof bytes, changed);
        changed[c.at] = c.value;
        EXPECT_EQ(c.expected, lzma::ReadHeader(changed, sizeof changed, &read)) << c.what;
        EXPECT_FALSE(lzma::WriteHeader(read, changed)) << c.what;
    }
}

// The decoder itself takes only what its state holds.
TEST(LzmaHeader, TheDecoderRefusesWhatItsStateCannotHold) {
    std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
    unsigned char dictionary[4096];
    // lc 3 and lp 1 make 4, the most the decoder takes; lp 2 then makes 5. Each later step first
    // puts the previous field back, so that a refusal can only come from the field just changed.
    lzma::Setup setup = {3, 1, 2, false, 100, 100, dictionary, sizeof dictionary};
    EXPECT_TRUE(lzma::DecoderInit(decoder.get(), setup));
    setup.lp = 2;
    EXPECT_FALSE(lzma::DecoderInit(decoder.get(), setup));
    setup.lp = 0;
    setup.pb = 5;
    EXPECT_FALSE(lzma::DecoderInit(decoder.get(), setup));
    setup.pb = 2;
    setup.dictionaryBytes = 0;
    EXPECT_FALSE(lzma::DecoderInit(decoder.get(), setup));
}

TEST(PayloadCompressor, DictionaryIsCappedByThePayloadAnd64MiB) {
    compress::Settings settings;
    EXPECT_TRUE(compress::CompressorAvailable());
    // The payload is 8 GiB here, so the cap of 64 MiB decides. Below the cap the payload's own
    // size does, with 4096 as the floor for a payload of 5 bytes.
    EXPECT_EQ(64u << 20, compress::DictionaryFor(settings, 1ull << 33));
    EXPECT_EQ(1000000u, compress::DictionaryFor(settings, 1000000));
    EXPECT_EQ(4096u, compress::DictionaryFor(settings, 5));
    settings.dictionaryBytes = 128u << 20;
    EXPECT_EQ(64u << 20, compress::DictionaryFor(settings, 1ull << 33));
    settings.level = 1;
    settings.dictionaryBytes = 0;
    // A dictionary size of 0 leaves the choice to the level, and level 1 gives 1 MiB.
    EXPECT_EQ(1u << 20, compress::DictionaryFor(settings, 1ull << 33));
}

TEST(PayloadCompressor, TheFilterIsChosenWhereItHelps) {
    compress::Settings settings;
    settings.level = 6;
    // The code calls 16 targets over and over, and the filter turns those calls into equal bytes
    // that match. The text has only small letters and spaces, no 0xE8 or 0xE9, so the filter finds
    // nothing to change in it.
    Bytes code = X86Code(400000, 11), text = Text(400000);
    EXPECT_TRUE(compress::X86Helps(code.data(), code.size(), settings, 1 << 20));
    EXPECT_FALSE(compress::X86Helps(text.data(), text.size(), settings, 1 << 20));
    Bytes container;
    ASSERT_EQ("", compress::CompressPayload(code.data(), code.size(), settings, &container).text);
    // Byte 5 of the header is the filter. The settings ask for none by name, so this is
    // CompressPayload's own choice.
    EXPECT_EQ(lzma::FILTER_X86, container[5]);
}

TEST(PayloadCompressor, FeedingOtherThanTheSizeIsRefused) {
    compress::Settings settings;
    settings.x86 = compress::X86_OFF;
    compress::Sink ignore = [](const unsigned char*, size_t) { return true; };
    lzma::Header header;
    unsigned char bytes[10] = {};
    compress::StreamCompressor more;
    ASSERT_EQ("", more.Begin(settings, 5, ignore).text);
    // Too many bytes are refused by Feed at once, but too few can only be known in Finish, so the
    // second compressor's Feed has to succeed.
    EXPECT_EQ("more bytes than the payload's size were given to the compressor",
              more.Feed(bytes, 10).text);
    compress::StreamCompressor fewer;
    ASSERT_EQ("", fewer.Begin(settings, 20, ignore).text);
    ASSERT_EQ("", fewer.Feed(bytes, 10).text);
    EXPECT_EQ("fewer bytes than the payload's size were given to the compressor",
              fewer.Finish(&header).text);
    compress::StreamCompressor stopped;
    compress::Sink refuse = [](const unsigned char*, size_t) { return false; };
    ASSERT_EQ("", stopped.Begin(settings, 10, refuse).text);
    // The compressor may hold ten bytes back until Finish, so the sink's refusal may show in
    // either call. Finish runs only if Feed succeeded.
    EXPECT_TRUE(!stopped.Feed(bytes, 10).ok() || !stopped.Finish(&header).ok());
}
