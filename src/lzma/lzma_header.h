// The header in front of a compressed payload: what the stream is and what it gives back.
#pragma once

#include <stdint.h>

#include "lzma/field64.h"

namespace lzma {

enum {
    HEADER_BYTES = 28,
    HEADER_VERSION = 1,            // the body is the classic records, compressed
    HEADER_CONTAINER_VERSION = 2,  // the body is the container's own records, stored or compressed
    FILTER_NONE = 0,
    FILTER_X86 = 1,
    DICTIONARY_MIN = 4096,
    DICTIONARY_MAX = 64 << 20,  // with the image it must fit a 32-bit process
};

// The largest payload the records can make: 32 entries below 4 GiB each, names, end marker.
const uint64_t DECODED_MAX = 32 * (uint64_t(0xFFFFFFFFu) + 4 + 100) + 4;

// The largest body of the container's records: 65,535 entries below 4 GiB with the longest
// names, and the end record (payload/container_records.h holds the record's layout).
const uint64_t CONTAINER_BODY_MAX = 65535 * (uint64_t(0xFFFFFFFFu) + 14 + 1023) + 14;

// The header's fields, as encoded and checked.
struct Header {
    unsigned filter;
    unsigned lc, lp, pb;
    uint32_t dictionaryBytes;
    Field64 decodedBytes;
    uint32_t decodedCrc;
    bool container;  // version 2: the container's records; else version 1's classic records
    bool stored;     // version 2 only: the body follows the header as it is, no stream
};

// What reading a header found.
enum HeaderResult {
    HEADER_OK,
    HEADER_TOO_SHORT,
    HEADER_BAD_MAGIC,
    HEADER_BAD_VERSION,
    HEADER_BAD_FILTER,
    HEADER_BAD_PROPERTIES,  // lc + lp above 4, pb above 4, or a reserved byte set
    HEADER_BAD_DICTIONARY,  // below 4 KiB or above 64 MiB
    HEADER_BAD_SIZE,        // below an end marker or above what the records can make
    HEADER_BAD_METHOD,      // version 2: neither stored nor LZMA, or a stored body with LZMA's fields
};

// Reads and checks the header at the start of `size` bytes.
HeaderResult ReadHeader(const unsigned char* bytes, uint64_t size, Header* header);

// Writes `header` as HEADER_BYTES bytes; false (nothing written) if ReadHeader would refuse it.
bool WriteHeader(const Header& header, unsigned char* bytes);

// The dictionary a stream needs: what its header says, but never more than it decodes.
uint32_t DictionaryToAllocate(const Header& header);

}  // namespace lzma
