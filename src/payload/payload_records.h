// The payload's records: their sizes, the faults a walk of them can meet, one record as reached.
#pragma once

#include <stdint.h>
#include <string.h>

namespace payload {

enum {
    SIZE_FIELD_BYTES = 4,
    NAME_BUFFER_BYTES = 100,  // the longest name, 99 bytes, and its NUL
    MAX_ENTRIES = 32,         // the capacity of the extracted-file list
};

// The container's records (resource FILE 2, version 2): the CRC-32 of the entry's name and
// data, its data size (64 bits), its name's length (16 bits), the name in UTF-8 with '\'
// between folders, then the data. The end record is the fixed part alone, all zero, and the
// body's last bytes.
enum {
    CONTAINER_CRC_AT = 0,
    CONTAINER_SIZE_AT = 4,
    CONTAINER_NAME_LENGTH_AT = 12,
    CONTAINER_FIXED_BYTES = 14,
    CONTAINER_NAME_MAX = 1023,
    CONTAINER_ENTRIES_MAX = 65535,
};

// What one step of the walk found.
enum WalkResult {
    WALK_RECORD,         // a record, now in the Record
    WALK_END,            // the end marker
    WALK_SIZE_PAST_END,  // the size field (or the end marker) would run past the end
    WALK_NAME_PAST_END,  // the name has no NUL before the end
    WALK_NAME_TOO_LONG,  // the name is 100 bytes or more without its NUL
    WALK_DATA_PAST_END,  // the data would run past the end
    // The container's records only:
    WALK_NAME_BAD,          // a name that holds a NUL byte
    WALK_ENTRY_TOO_LARGE,   // an entry of 4 GiB or more
    WALK_TOO_MANY_ENTRIES,  // more than CONTAINER_ENTRIES_MAX records
    WALK_END_NOT_LAST,      // the end record has fields set, or bytes follow it
};

// One record, as the walk reached it.
struct Record {
    uint32_t sizeOffset;  // where its size field begins in the payload
    uint32_t nameLength;  // without the NUL
    // Room for any name a record can hold, the container's too: the walk copies it whole.
    char name[CONTAINER_NAME_MAX + 1];
    const unsigned char* data;  // inside the payload, never copied
    uint32_t dataSize;
};

// A short English description of a result, for the pack tool's messages.
const char* DescribeWalkResult(WalkResult result);

// The 32-bit little-endian value at `bytes`, at any alignment. Inline: the compiler makes it one
// load where the machine is little-endian, shorter than a call.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are read in place");
inline uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    uint32_t value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace payload
