// The walk's results in words, for the pack tool: a file of its own, so the launcher carries none.
#include "payload/payload_records.h"

namespace payload {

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
        case WALK_NAME_BAD:
            return "a name holds a NUL byte";
        case WALK_ENTRY_TOO_LARGE:
            return "an entry is 4 GiB or larger";
        case WALK_TOO_MANY_ENTRIES:
            return "more than 65535 records";
        case WALK_END_NOT_LAST:
            return "the end record has a field set or bytes after it";
    }
    return "an unknown result";
}

}  // namespace payload
