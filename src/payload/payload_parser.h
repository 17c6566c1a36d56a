// The payload's records as a push parser, of the classic layout or the container's: fed in
// pieces of any size, it reports what each piece held.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "lzma/field64.h"
#include "payload/payload_records.h"

namespace payload {

// What the parser reached.
enum ParseKind {
    PARSE_NEED_MORE,    // the piece is used up: feed the next
    PARSE_ENTRY_BEGIN,  // a record's size and name are in, and its data fits: see Entry()
    PARSE_DATA,         // the next chunk of the entry's data, inside the piece fed
    PARSE_ENTRY_END,    // the entry's last byte was handed out
    PARSE_END,          // the end marker; the parser stays here
    PARSE_ERROR,        // a fault of the stored walk's kinds; the parser stays here
};

struct ParseEvent {
    ParseKind kind;
    WalkResult fault;            // for PARSE_ERROR
    const unsigned char* chunk;  // for PARSE_DATA
    uint32_t chunkSize;
};

// The record being parsed.
struct EntryHeader {
    lzma::Field64 sizeOffset;  // where the record begins
    uint32_t nameLength;
    uint32_t dataSize;  // the container's too are below 4 GiB: the launcher counts in 32 bits
    uint32_t crc;       // the container's: of the name's bytes, then the data's
    char name[CONTAINER_NAME_MAX + 1];  // NUL-ended
};

// Parses a payload of `length` bytes in all: the checks and their order are the stored walk's,
// which the length makes possible before any data is handed out. `container`: the container's
// records, each length checked against the end before anything of the record is handed out.
class Parser {
  public:
    explicit Parser(uint64_t length, bool container = false);

    // The next piece; the one before must be used up (Next gave PARSE_NEED_MORE).
    void Feed(const void* bytes, size_t size) {
        m_at = static_cast<const unsigned char*>(bytes);
        m_end = m_at + size;
    }

    ParseKind Next(ParseEvent* event);

    const EntryHeader& Entry() const { return m_entry; }

    // Where the current record's size field (or the end marker, or the fault) begins.
    uint64_t Offset() const { return m_recordOffset; }

  private:
    enum Phase { PHASE_HEADER, PHASE_DATA, PHASE_DONE };

    // Inline, defined beside their one caller: one copy there, without a call.
    inline void ReadHeader(ParseEvent* event);
    inline bool FixedPart(uint64_t left);
    inline void HandData(ParseEvent* event);
    void Stop(WalkResult fault);

    const unsigned char* m_at;
    const unsigned char* m_end;
    lzma::Field64 m_length;
    lzma::Field64 m_recordOffset;
    Phase m_phase;
    WalkResult m_fault;  // where it stopped: WALK_END or a fault
    uint32_t m_have;     // bytes of the record before its data read so far
    uint32_t m_dataLeft;
    uint32_t m_entries;  // records handed out whole
    bool m_container;
    unsigned char m_fixed[CONTAINER_FIXED_BYTES];  // the size field, or the container's part
    EntryHeader m_entry;
};

}  // namespace payload
