// A compressed launcher's payload read back: its container checked and decoded, its records
// walked as the launcher walks them, piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lzma/lzma_header.h"
#include "pack/compressed_decode.h"
#include "pack/payload_listing.h"
#include "pack/work_sink.h"

namespace pack {

// What a walk of the decoded records hands on besides the listing: extract writes each entry.
class EntryVisitor {
  public:
    virtual ~EntryVisitor() = default;
    // Each refuses, with its own reason, to stop the walk.
    virtual pe::Result Begin(const ListedEntry& entry) = 0;
    virtual pe::Result Data(const unsigned char* bytes, size_t size) = 0;
    virtual pe::Result End() = 0;
};

struct CompressedListing {
    lzma::Header header = {};
    bool headerRead = false;
    uint64_t containerBytes = 0;
    // Its fault: the first of the header, the stream (as `decoder` decodes it) or the records.
    PayloadListing listing;
    pe::Result stoppedBy;  // the visitor's refusal, which stopped the walk; done when none
};

// Decodes the container of `size` bytes by `decoder` and walks its records; `visitor` (or null)
// sees each entry as it is decoded, and `progress` (or null) counts the bytes decoded;
// `program` is the entry the launcher runs.
CompressedListing ListCompressed(const unsigned char* container, uint64_t size,
                                 DecoderChoice decoder, EntryVisitor* visitor,
                                 ProgressRun* progress = nullptr,
                                 const std::string& program = INSTALLER_ENTRY);

}  // namespace pack
