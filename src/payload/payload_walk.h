// The payload's records walked in place: a bounded walk over the bytes of the payload resource.
#pragma once

#include <stdint.h>

#include "payload/payload_parser.h"
#include "payload/payload_records.h"

namespace payload {

// Walks the records of `length` bytes at `bytes` in place, never reading past them: the parser
// fed the whole payload at once. `container`: the container's records, its body's bytes.
class Walker {
  public:
    Walker(const void* bytes, uint32_t length, bool container = false);

    // Reads the record at the current offset; moves past it only when it is whole.
    WalkResult Next(Record* record);

    // Where the next size field (or the fault the walk stopped at) begins.
    uint32_t Offset() const { return uint32_t(m_parser.Offset()); }

  private:
    Parser m_parser;
};

}  // namespace payload
