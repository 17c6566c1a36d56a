// Fuzzes the payload walk and the name rules: any bytes, never a read outside them, and the push
// parser fed in pieces of random sizes reaching what the whole-buffer walk reaches.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "payload/entry_name.h"
#include "payload/payload_parser.h"
#include "payload/payload_walk.h"

namespace {

payload::CodePage SingleByte() {
    payload::CodePage page;
    payload::MakeSingleByteCodePage(&page);
    return page;
}

payload::CodePage Japanese() {
    payload::CodePage page = SingleByte();
    payload::AddLeadByteRange(&page, 0x81, 0x9F);
    payload::AddLeadByteRange(&page, 0xE0, 0xFC);
    page.capitalCount = payload::DoubleByteCapitals(932, &page.capitals);
    return page;
}

// What a walk reached: each record's place and size, then the result it stopped with and where.
struct Outcome {
    uint32_t records;
    uint64_t sizeOffsets[64];
    uint32_t dataSizes[64];
    int last;
    uint64_t offset;
};

void Note(Outcome* outcome, uint64_t sizeOffset, uint32_t dataSize) {
    if (outcome->records < 64) {
        outcome->sizeOffsets[outcome->records] = sizeOffset;
        outcome->dataSizes[outcome->records] = dataSize;
    }
    ++outcome->records;
}

// The parser fed `size` bytes in pieces whose sizes a generator seeded from the bytes picks;
// every chunk must be the entry's next bytes, in place.
Outcome ParseInPieces(const uint8_t* bytes, size_t size) {
    Outcome outcome = {};
    uint32_t seed = uint32_t(size) * 2654435761u;
    for (size_t i = 0; i < size && i < 16; ++i) seed = seed * 31 + bytes[i];
    payload::Parser parser(size);
    payload::ParseEvent event;
    size_t fed = 0;
    uint64_t expected = 0;  // where the entry's next chunk must begin
    for (;;) {
        payload::ParseKind kind = parser.Next(&event);
        if (kind == payload::PARSE_NEED_MORE) {
            if (fed == size) __builtin_trap();  // the length bounds every check
            seed = seed * 1103515245 + 12345;
            size_t piece = (seed >> 16) % 8 == 0 ? (seed >> 8) % 4096 : (seed >> 16) % 7 + 1;
            if (piece > size - fed) piece = size - fed;
            parser.Feed(bytes + fed, piece);
            fed += piece;
        } else if (kind == payload::PARSE_ENTRY_BEGIN) {
            const payload::EntryHeader& entry = parser.Entry();
            expected = entry.sizeOffset + payload::SIZE_FIELD_BYTES + entry.nameLength + 1;
            if (entry.nameLength >= payload::NAME_BUFFER_BYTES || entry.name[entry.nameLength])
                __builtin_trap();
        } else if (kind == payload::PARSE_DATA) {
            if (event.chunk != bytes + expected || event.chunkSize == 0) __builtin_trap();
            expected += event.chunkSize;
        } else if (kind == payload::PARSE_ENTRY_END) {
            const payload::EntryHeader& entry = parser.Entry();
            if (expected != entry.sizeOffset + payload::SIZE_FIELD_BYTES + entry.nameLength + 1 +
                                entry.dataSize)
                __builtin_trap();
            Note(&outcome, entry.sizeOffset, entry.dataSize);
        } else {
            outcome.last = kind == payload::PARSE_END ? payload::WALK_END : event.fault;
            outcome.offset = parser.Offset();
            // Once stopped it stays so.
            if (parser.Next(&event) != kind) __builtin_trap();
            return outcome;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const payload::CodePage pages[2] = {SingleByte(), Japanese()};
    // A copy of exactly `size` bytes, so that any read past them is caught.
    uint8_t* bytes = new uint8_t[size ? size : 1];
    memcpy(bytes, data, size);
    payload::Walker walker(bytes, uint32_t(size));
    payload::Record record;
    uint32_t previous = 0;
    Outcome whole = {};
    payload::WalkResult result;
    while ((result = walker.Next(&record)) == payload::WALK_RECORD) {
        Note(&whole, record.sizeOffset, record.dataSize);
        if (record.nameLength >= payload::NAME_BUFFER_BYTES || record.dataSize == 0 ||
            record.data + record.dataSize > bytes + size || walker.Offset() <= previous)
            __builtin_trap();
        previous = walker.Offset();
        for (const payload::CodePage& page : pages) {
            bool installer = payload::IsInstallerName(record.name, page);
            bool stays = payload::StaysInDirectory(record.name, page);
            if (installer && !stays) __builtin_trap();
        }
    }
    if (walker.Offset() > size) __builtin_trap();
    whole.last = result;
    whole.offset = walker.Offset();
    Outcome pieces = ParseInPieces(bytes, size);
    if (pieces.records != whole.records || pieces.last != whole.last ||
        pieces.offset != whole.offset)
        __builtin_trap();
    for (uint32_t i = 0; i < whole.records && i < 64; ++i)
        if (pieces.sizeOffsets[i] != whole.sizeOffsets[i] ||
            pieces.dataSizes[i] != whole.dataSizes[i])
            __builtin_trap();
    delete[] bytes;
    return 0;
}
