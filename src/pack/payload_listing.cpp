// The launcher's walk and rules over a payload held in memory, and what Windows makes of names.
#include "pack/payload_listing.h"

#include "image/loadable.h"
#include "pack/entry_warnings.h"
#include "pack/payload_builder.h"
#include "pack/work_sink.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// Done when the walk reached the end marker, else refused with where and why not.
pe::Result Walk(const unsigned char* bytes, uint32_t size, PayloadListing* listing) {
    payload::Walker walker(bytes, size);
    payload::Record record;
    for (;;) {
        payload::WalkResult result = walker.Next(&record);
        if (result == payload::WALK_END) break;
        if (result != payload::WALK_RECORD)
            return pe::BadInput(RecordPlace(*listing, walker.Offset()) +
                                payload::DescribeWalkResult(result));
        pe::Result name = CheckEntryName(record.name);
        if (!name.ok()) return pe::Within(RecordPlace(*listing, record.sizeOffset), name);
        uint32_t dataOffset = record.sizeOffset + payload::SIZE_FIELD_BYTES + record.nameLength + 1;
        listing->entries.push_back({record.name, record.dataSize, record.sizeOffset, dataOffset});
    }
    listing->reachedEnd = true;
    listing->endOffset = walker.Offset();
    return pe::Done();
}

}  // namespace

PayloadListing ListPayload(const unsigned char* bytes, uint64_t size, const std::string& program) {
    PayloadListing listing;
    listing.bytes = size;
    // The walk's offsets are 32-bit; no launcher holds a payload that large anyway.
    if (size > pe::MAX_LAUNCHER_MEMORY) {
        listing.fault = pe::BadInput("the payload takes " + std::to_string(pe::MiBOf(size)) +
                                     " MiB: " + pe::MemoryLimitText());
        return listing;
    }
    listing.fault = Walk(bytes, uint32_t(size), &listing);
    if (listing.fault.ok()) listing.fault = CheckListedEntries(listing, program);
    return listing;
}

std::string RecordPlace(const PayloadListing& listing, uint64_t offset) {
    // Numbers count from 1, and the record in question comes after those listed: with two entries
    // listed, the text says "record 3". Call it before adding that record.
    return "record " + std::to_string(listing.entries.size() + 1) + " at offset " +
           std::to_string(offset) + ": ";
}

pe::Result CheckListedEntries(const PayloadListing& listing, const std::string& program) {
    std::vector<std::string> names;
    for (const ListedEntry& entry : listing.entries) names.push_back(entry.name);
    return listing.container ? CheckContainerList(names, program) : CheckEntryList(names, program);
}

std::vector<std::string> NameWarnings(const PayloadListing& listing) {
    std::vector<std::string> warnings;
    for (const ListedEntry& entry : listing.entries) {
        // The container's names arrive as UTF-8 on every code page.
        if (listing.container) continue;
        std::string why = NonAsciiNameWarning(entry.name);
        if (!why.empty()) warnings.push_back(why);
    }
    return warnings;
}

void WarnAboutNames(const std::string& file, const PayloadListing& listing, WorkSink& sink) {
    for (const std::string& warning : NameWarnings(listing)) sink.Warning(file, warning);
}

}  // namespace pack
