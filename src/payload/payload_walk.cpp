// The bounded payload walk: each step checks the record against the payload's end.
#include "payload/payload_walk.h"

namespace payload {

uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

Walker::Walker(const void* bytes, uint32_t length)
    : m_bytes(static_cast<const unsigned char*>(bytes)), m_length(length), m_offset(0) {}

WalkResult Walker::Next(Record* record) {
    uint32_t left = m_length - m_offset;
    if (left < SIZE_FIELD_BYTES) return WALK_SIZE_PAST_END;
    uint32_t dataSize = ReadLittleEndian32(m_bytes + m_offset);
    if (dataSize == 0) return WALK_END;
    left -= SIZE_FIELD_BYTES;

    const unsigned char* name = m_bytes + m_offset + SIZE_FIELD_BYTES;
    uint32_t scan = left < uint32_t(NAME_BUFFER_BYTES) ? left : uint32_t(NAME_BUFFER_BYTES);
    uint32_t nameLength = 0;
    while (nameLength < scan && name[nameLength] != 0) ++nameLength;
    if (nameLength == scan) return scan == left ? WALK_NAME_PAST_END : WALK_NAME_TOO_LONG;
    left -= nameLength + 1;
    if (dataSize > left) return WALK_DATA_PAST_END;

    record->sizeOffset = m_offset;
    record->nameLength = nameLength;
    for (uint32_t i = 0; i <= nameLength; ++i) record->name[i] = char(name[i]);
    record->data = name + nameLength + 1;
    record->dataSize = dataSize;
    m_offset += SIZE_FIELD_BYTES + nameLength + 1 + dataSize;
    return WALK_RECORD;
}

const char* DescribeWalkResult(WalkResult result) {
    switch (result) {
        case WALK_RECORD:
            return "a record";
        case WALK_END:
            return "the end marker";
        case WALK_SIZE_PAST_END:
            return "the payload ends inside a size field (no end marker)";
        case WALK_NAME_PAST_END:
            return "the payload ends inside a name (no NUL)";
        case WALK_NAME_TOO_LONG:
            return "a name is 100 bytes or longer";
        case WALK_DATA_PAST_END:
            return "a record's data runs past the end of the payload";
    }
    return "an unknown result";
}

}  // namespace payload
