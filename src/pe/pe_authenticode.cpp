// The certificate table of an executable and the ranges of its signed digest.
#include "pe/pe_authenticode.h"

#include <algorithm>

#include "pe/pe_bytes.h"

namespace pe {

namespace {

enum : uint32_t { CERTIFICATE_HEADER_BYTES = 8, REVISION_2 = 0x0200, PKCS_SIGNED_DATA = 2 };

const Directory* SecurityDirectory(const Image& image) {
    if (image.directories.size() <= DIRECTORY_SECURITY) return nullptr;
    const Directory& d = image.directories[DIRECTORY_SECURITY];
    return d.address == 0 && d.size == 0 ? nullptr : &d;
}

}  // namespace

Result FindSignature(const Image& image, SignatureBlob* blob) {
    *blob = {};
    const Directory* table = SecurityDirectory(image);
    if (!table) return Done();
    blob->present = true;
    uint64_t end = uint64_t(table->address) + table->size;
    if (end > image.size) return BadInput("its certificate table runs past the end of the file");
    if (end < image.size)
        return BadInput(std::to_string(image.size - end) +
                        " bytes follow its certificate table, which no signature covers");
    ByteReader entry(image.bytes + table->address, table->size);
    uint32_t length = entry.U32();
    uint16_t revision = entry.U16();
    uint16_t type = entry.U16();
    if (!entry.ok() || length < CERTIFICATE_HEADER_BYTES || length > table->size)
        return BadInput("its certificate table's first entry does not fit the table");
    if (revision != REVISION_2 || type != PKCS_SIGNED_DATA)
        return BadInput("its certificate table's first entry is not a PKCS#7 signature");
    blob->offset = uint64_t(table->address) + CERTIFICATE_HEADER_BYTES;
    blob->size = length - CERTIFICATE_HEADER_BYTES;
    return Done();
}

std::vector<FileRange> SignedRanges(const Image& image) {
    const Directory* table = SecurityDirectory(image);
    uint64_t end = table && table->address <= image.size ? table->address : image.size;
    std::vector<FileRange> ranges;
    auto take = [&](uint64_t from, uint64_t to) {
        to = std::min(to, end);
        if (to > from) ranges.push_back({from, to - from});
    };
    uint64_t checksum = image.optionalOffset + OPTIONAL_CHECKSUM;
    uint64_t entry = image.optionalOffset + OPTIONAL_DIRECTORIES +
                     uint64_t(DIRECTORY_SECURITY) * DATA_DIRECTORY_BYTES;
    take(0, checksum);
    // A header too short for a security entry has none to leave out.
    if (image.directories.size() <= DIRECTORY_SECURITY) {
        take(checksum + 4, end);
        return ranges;
    }
    take(checksum + 4, entry);
    take(entry + DATA_DIRECTORY_BYTES, end);
    return ranges;
}

}  // namespace pe
