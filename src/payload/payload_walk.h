// The payload's records: a bounded, in-place walk over the bytes of the payload resource.
#pragma once

#include <stdint.h>

namespace payload {

enum {
    SIZE_FIELD_BYTES = 4,
    NAME_BUFFER_BYTES = 100,  // the longest name, 99 bytes, and its NUL
    MAX_ENTRIES = 32,         // the capacity of the extracted-file list
};

// What one step of the walk found.
enum WalkResult {
    WALK_RECORD,         // a record, now in the Record
    WALK_END,            // the end marker
    WALK_SIZE_PAST_END,  // the size field (or the end marker) would run past the end
    WALK_NAME_PAST_END,  // the name has no NUL before the end
    WALK_NAME_TOO_LONG,  // the name is 100 bytes or more without its NUL
    WALK_DATA_PAST_END,  // the data would run past the end
};

// One record, as the walk reached it.
struct Record {
    uint32_t sizeOffset;  // where its size field begins in the payload
    uint32_t nameLength;  // without the NUL
    char name[NAME_BUFFER_BYTES];
    const unsigned char* data;  // inside the payload, never copied
    uint32_t dataSize;
};

// Walks the records of `length` bytes at `bytes`, never reading past them.
class Walker {
  public:
    Walker(const void* bytes, uint32_t length);

    // Reads the record at the current offset; moves past it only when it is whole.
    WalkResult Next(Record* record);

    // Where the next size field (or the fault the walk stopped at) begins.
    uint32_t Offset() const { return m_offset; }

  private:
    const unsigned char* m_bytes;
    uint32_t m_length;
    uint32_t m_offset;
};

// A short English description of a result, for the pack tool's messages.
const char* DescribeWalkResult(WalkResult result);

// The 32-bit little-endian value at `bytes`, at any alignment.
uint32_t ReadLittleEndian32(const unsigned char* bytes);

}  // namespace payload
