// The payload's records: their sizes, the faults a walk of them can meet, one record as reached.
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

// A short English description of a result, for the pack tool's messages.
const char* DescribeWalkResult(WalkResult result);

// The 32-bit little-endian value at `bytes`, at any alignment.
uint32_t ReadLittleEndian32(const unsigned char* bytes);

}  // namespace payload
