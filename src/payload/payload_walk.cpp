// The bounded payload walk: each step checks the record against the payload's end.
#include "payload/payload_walk.h"

namespace payload {

Walker::Walker(const void* bytes, uint32_t length, bool container) : m_parser(length, container) {
    m_parser.Feed(bytes, length);
}

WalkResult Walker::Next(Record* record) {
    ParseEvent event;
    for (;;) {
        switch (m_parser.Next(&event)) {
            case PARSE_ENTRY_BEGIN:
                // An empty entry (the container's) has no chunk.
                record->data = nullptr;
                continue;
            case PARSE_DATA:
                // The whole payload was fed, so the data comes as one chunk in place.
                record->data = event.chunk;
                continue;
            case PARSE_ENTRY_END: {
                const EntryHeader& entry = m_parser.Entry();
                static_assert(sizeof record->name >= sizeof entry.name, "a name must fit whole");
                record->sizeOffset = uint32_t(entry.sizeOffset);
                record->nameLength = entry.nameLength;
                for (uint32_t i = 0; i <= entry.nameLength; ++i) record->name[i] = entry.name[i];
                record->dataSize = entry.dataSize;
                return WALK_RECORD;
            }
            case PARSE_ERROR:
                return event.fault;
            case PARSE_END:
                return WALK_END;
            case PARSE_NEED_MORE:
                break;
        }
        // Unreachable with the whole payload fed: its length bounds every check.
        return WALK_SIZE_PAST_END;
    }
}

}  // namespace payload
