// Where an executable's Authenticode signature lies, and which of its bytes the signed digest
// covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_image.h"

namespace pe {

// A range of the file's bytes.
struct FileRange {
    uint64_t offset;
    uint64_t size;
};

// The certificate table's first entry, when it is a PKCS#7 signature.
struct SignatureBlob {
    bool present = false;  // the security directory names a certificate table
    uint64_t offset = 0;   // the PKCS#7 bytes inside it
    uint64_t size = 0;
};

// Finds the signature of the image; refused, with why, when the security directory names a
// table that is not a whole PKCS#7 entry at the end of the file (bytes after it are not signed).
Result FindSignature(const Image& image, SignatureBlob* blob);

// What the file's digest covers: every byte before the certificate table but the checksum field
// and the security directory's entry, which signing changes. Both signers and the system sum
// the file in this order.
std::vector<FileRange> SignedRanges(const Image& image);

}  // namespace pe
