// The bounded payload walk on built payloads: records in order, every fault at its offset.
#include <gtest/gtest.h>

#include "pack/payload_builder.h"
#include "payload/payload_parser.h"
#include "payload/payload_walk.h"
#include "shipped_layout.h"

using payload::Record;
using payload::Walker;
using payload::WalkResult;
using Bytes = std::vector<unsigned char>;

namespace {

// The tests build payloads in memory or spell them out byte by byte, then run them through two
// readers. WalkAll gives a Walker the whole buffer and gathers its records, its last result and
// the offset where it stopped; ParseInPieces feeds a Parser bit by bit and rebuilds the same facts
// from its events. The last test holds the two outcomes against each other over cut and faulty
// payloads. A record's data points into the walked bytes, so these must outlive a use of it.
struct WalkOutcome {
    std::vector<Record> records;
    WalkResult last;
    uint32_t offset;  // where the walk stopped
};

WalkOutcome WalkAll(const Bytes& bytes) {
    WalkOutcome outcome;
    Walker walker(bytes.data(), uint32_t(bytes.size()));
    Record record;
    // The result that ends the loop, the end marker or a fault, stays in `last` and adds no
    // record. Records are copied because the walker refills the same one.
    while ((outcome.last = walker.Next(&record)) == payload::WALK_RECORD)
        outcome.records.push_back(record);
    outcome.offset = walker.Offset();
    return outcome;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(PayloadWalk, ShippedLayoutYieldsNineRecordsAndEndsAtTheLastByte) {
    std::vector<pack::PackEntry> entries = test_support::ShippedLayoutEntries();
    Bytes bytes = pack::BuildPayload(entries);
    ASSERT_EQ(973230u, bytes.size());
    WalkOutcome outcome = WalkAll(bytes);
    EXPECT_EQ(payload::WALK_END, outcome.last);
    // At the end marker the offset stays on its first byte: 973230 - 4 = 973226.
    EXPECT_EQ(bytes.size() - 4, outcome.offset);
    ASSERT_EQ(9u, outcome.records.size());
    EXPECT_EQ(453385u, outcome.records[1].sizeOffset);
    EXPECT_STREQ("SETUP.EXE", outcome.records[1].name);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Record& r = outcome.records[i];
        EXPECT_EQ(entries[i].name, r.name);
        EXPECT_EQ(entries[i].name.size(), r.nameLength);
        // Fatal on a mismatch, since std::equal below reads r.dataSize bytes from the entry.
        ASSERT_EQ(entries[i].data.size(), r.dataSize);
        EXPECT_TRUE(std::equal(r.data, r.data + r.dataSize, entries[i].data.begin()));
        EXPECT_GE(r.nameLength, 6u);
        EXPECT_LE(r.nameLength, 12u);
    }
}

TEST(PayloadWalk, OnlyTheEndMarkerYieldsNoRecord) {
    // The walk ends at the four zero bytes, so the two bytes behind them are no fault.
    WalkOutcome outcome = WalkAll(Bytes{0, 0, 0, 0, 'x', 'y'});
    EXPECT_EQ(payload::WALK_END, outcome.last);
    EXPECT_TRUE(outcome.records.empty());
}

TEST(PayloadWalk, DataThatLooksLikeRecordsIsCarriedWhole) {
    // The data starts with an end marker and goes on like a record of size 5 named "a". Only the
    // size field may decide where data ends.
    Bytes tricky = {0, 0, 0, 0, 5, 0, 0, 0, 'a', 0, 0x0A, 0x0D, 0x1A};
    Bytes bytes = pack::BuildPayload({{"a.bin", tricky}, {"setup.exe", Text("MZ")}});
    WalkOutcome outcome = WalkAll(bytes);
    ASSERT_EQ(2u, outcome.records.size());
    EXPECT_EQ(Bytes(outcome.records[0].data, outcome.records[0].data + tricky.size()), tricky);
    EXPECT_EQ(payload::WALK_END, outcome.last);
}

TEST(PayloadWalk, NameEndsAtItsFirstNulAndDataBeginsRightAfter) {
    // Size 3, then "a" and its NUL at offsets 4 and 5, so the data is "bcd" from offset 6 and the
    // end marker starts at 9.
    Bytes bytes = {3, 0, 0, 0, 'a', 0, 'b', 'c', 'd', 0, 0, 0, 0};
    WalkOutcome outcome = WalkAll(bytes);
    ASSERT_EQ(1u, outcome.records.size());
    EXPECT_STREQ("a", outcome.records[0].name);
    EXPECT_EQ(bytes.data() + 6, outcome.records[0].data);
    EXPECT_EQ(payload::WALK_END, outcome.last);
}

TEST(PayloadWalk, NameLengthLimitIs99Bytes) {
    struct Case {
        size_t length;
        WalkResult last;
    } cases[] = {{99, payload::WALK_END},
                 {100, payload::WALK_NAME_TOO_LONG},
                 {250, payload::WALK_NAME_TOO_LONG}};
    // A name of 99 bytes takes 100 with its NUL and passes; one byte more is a fault, and the
    // faulty record is not counted.
    for (const Case& c : cases) {
        Bytes bytes = pack::BuildPayload({{std::string(c.length, 'n'), Text("data")}});
        WalkOutcome outcome = WalkAll(bytes);
        EXPECT_EQ(c.last, outcome.last) << c.length;
        EXPECT_EQ(c.last == payload::WALK_END ? 1u : 0u, outcome.records.size()) << c.length;
    }
}

// The walker given the container's records: every name, the longest a record holds too, and an
// empty entry, reach the record whole.
TEST(PayloadWalk, AContainerNameOfAnyLengthReachesTheRecordWhole) {
    std::vector<pack::PackEntry> entries = {{std::string(99, 'a'), Text("x")},
                                            {std::string(100, 'b'), Text("yz")},
                                            {std::string(payload::CONTAINER_NAME_MAX, 'c'), {}},
                                            {"setup.exe", Text("MZ")}};
    Bytes body = pack::BuildContainerBody(entries);
    // The last argument makes the walker read the container's records; without it a 100-byte name
    // is a fault, as the test above shows.
    Walker walker(body.data(), uint32_t(body.size()), true);
    Record record;
    // One record serves all entries, so the short "setup.exe" must leave nothing of the longest
    // name before it.
    for (const pack::PackEntry& entry : entries) {
        ASSERT_EQ(payload::WALK_RECORD, walker.Next(&record)) << entry.name.size();
        EXPECT_EQ(entry.name, record.name);
        EXPECT_EQ(entry.name.size(), record.nameLength);
        ASSERT_EQ(entry.data.size(), record.dataSize);
        // An empty entry must come with a null data pointer, so there is nothing to compare.
        EXPECT_TRUE(entry.data.empty()
                        ? !record.data
                        : std::equal(entry.data.begin(), entry.data.end(), record.data));
    }
    EXPECT_EQ(payload::WALK_END, walker.Next(&record));
}

// Every cut of a two-record payload stops at the record it cuts, naming the field it cuts.
TEST(PayloadWalk, TruncatedPayloadStopsAtTheCutRecord) {
    // The first record takes 4 + 10 + 5 = 19 bytes, the second 4 + 10 + 2 = 16, and the end marker
    // 4: 39 in all.
    Bytes whole = pack::BuildPayload({{"first.txt", Text("12345")}, {"setup.exe", Text("MZ")}});
    ASSERT_EQ(39u, whole.size());
    // A cut is reported at the start of its record, not at the field it hits. With 33 bytes the
    // second record has its size and its name with the NUL but no data, so the fault is
    // WALK_DATA_PAST_END at 19.
    struct Cut {
        uint32_t from, to;  // lengths, inclusive
        WalkResult last;
        size_t records;
        uint32_t offset;
    } cuts[] = {
        {0, 3, payload::WALK_SIZE_PAST_END, 0, 0},    {4, 13, payload::WALK_NAME_PAST_END, 0, 0},
        {14, 18, payload::WALK_DATA_PAST_END, 0, 0},  {19, 22, payload::WALK_SIZE_PAST_END, 1, 19},
        {23, 32, payload::WALK_NAME_PAST_END, 1, 19}, {33, 34, payload::WALK_DATA_PAST_END, 1, 19},
        {35, 38, payload::WALK_SIZE_PAST_END, 2, 35},
    };
    for (const Cut& cut : cuts) {
        for (uint32_t length = cut.from; length <= cut.to; ++length) {
            // The cut copy is gone after this statement, so the checks below use no record's data.
            WalkOutcome outcome = WalkAll(Bytes(whole.begin(), whole.begin() + length));
            EXPECT_EQ(cut.last, outcome.last) << "length " << length;
            EXPECT_EQ(cut.records, outcome.records.size()) << "length " << length;
            EXPECT_EQ(cut.offset, outcome.offset) << "length " << length;
        }
    }
}

TEST(PayloadWalk, SizeBeyondTheEndIsDataPastEnd) {
    // The data would start at offset 6, and 6 + 0xFFFFFFFF wraps to 5 in 32 bits, which lies
    // inside these 11 bytes. A bounds check on such a sum would miss the fault.
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 'x', 0, 0, 0, 0};
    EXPECT_EQ(payload::WALK_DATA_PAST_END, WalkAll(bytes).last);
}

TEST(PayloadWalk, SizeFieldsAreLittleEndianAtAnyOffset) {
    // The leading 0x99 puts the field at an odd distance from the array's start and would show up
    // in the value if it were read.
    const unsigned char bytes[] = {0x99, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(0x04030201u, payload::ReadLittleEndian32(bytes + 1));
}

namespace {

// The push parser fed in pieces of `piece` bytes: the records it ended, with their data
// gathered from the chunks, then how it stopped and where.
struct ParseOutcome {
    std::vector<std::string> names;
    std::vector<Bytes> data;
    WalkResult last;
    uint64_t offset;
};

// Answers the parser's events until it reports the end or a fault. `piece` must not be 0, or a
// parser that asks for more would get nothing and the loop would not end.
ParseOutcome ParseInPieces(const Bytes& bytes, size_t piece) {
    ParseOutcome outcome;
    // The parser learns the full length up front, so it can tell a cut payload from one whose next
    // piece is still to come.
    payload::Parser parser(bytes.size());
    payload::ParseEvent event;
    size_t fed = 0;
    Bytes data;
    for (;;) {
        switch (parser.Next(&event)) {
            case payload::PARSE_NEED_MORE: {
                // The last piece is shorter when the length is no multiple of `piece`: 39 bytes in
                // sevens end with a piece of 4.
                size_t n = std::min(piece, bytes.size() - fed);
                parser.Feed(bytes.data() + fed, n);
                fed += n;
                continue;
            }
            case payload::PARSE_ENTRY_BEGIN:
                data.clear();
                continue;
            case payload::PARSE_DATA:
                // One entry's data may come in several chunks, so they are joined here until the
                // entry ends.
                data.insert(data.end(), event.chunk, event.chunk + event.chunkSize);
                continue;
            case payload::PARSE_ENTRY_END:
                outcome.names.push_back(parser.Entry().name);
                outcome.data.push_back(data);
                continue;
            case payload::PARSE_END:
                // The break leaves only the switch, which leads to the return below; the other
                // events use continue to ask for the next one.
                outcome.last = payload::WALK_END;
                break;
            case payload::PARSE_ERROR:
                outcome.last = event.fault;
                break;
        }
        outcome.offset = parser.Offset();
        return outcome;
    }
}

}  // namespace

// Every cut of a payload, and every fault, reached alike in pieces of any size as in one.
TEST(PayloadParser, PiecesOfAnySizeReachWhatTheWholeWalkReaches) {
    Bytes whole = pack::BuildPayload({{"first.txt", Text("12345")},
                                      {std::string(99, 'n'), Bytes(300, 7)},
                                      {"setup.exe", Text("MZ")}});
    // Cuts from 0 to 443 bytes, the last being the whole payload: 19 + 404 + 16 + 4. The 300 data
    // bytes exceed the 64-byte piece, so that entry's data spans several pieces.
    std::vector<Bytes> payloads;
    for (size_t length = 0; length <= whole.size(); ++length)
        payloads.push_back(Bytes(whole.begin(), whole.begin() + length));
    payloads.push_back(pack::BuildPayload({{std::string(100, 'n'), Text("data")}}));
    payloads.push_back(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 'x', 0, 0, 0, 0});
    for (const Bytes& bytes : payloads) {
        WalkOutcome walked = WalkAll(bytes);
        for (size_t piece :
             {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), bytes.size()}) {
            // Only the empty payload makes bytes.size() a piece of 0; it is still tried with the
            // other five sizes.
            if (piece == 0) continue;
            ParseOutcome parsed = ParseInPieces(bytes, piece);
            std::string what = std::to_string(bytes.size()) + " bytes in " + std::to_string(piece);
            EXPECT_EQ(walked.last, parsed.last) << what;
            EXPECT_EQ(walked.offset, parsed.offset) << what;
            // Fatal on a mismatch, because the loop below indexes both lists by the same i.
            ASSERT_EQ(walked.records.size(), parsed.names.size()) << what;
            for (size_t i = 0; i < parsed.names.size(); ++i) {
                const Record& r = walked.records[i];
                EXPECT_EQ(r.name, parsed.names[i]) << what;
                EXPECT_EQ(Bytes(r.data, r.data + r.dataSize), parsed.data[i]) << what;
            }
        }
    }
}
