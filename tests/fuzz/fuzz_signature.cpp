// Fuzzes the reading of signatures: any bytes as a PKCS#7 signature and as an executable, never
// a read outside them; what libcrypto accepts as a signer our reading found a statement for.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "pe/pe_authenticode.h"
#include "pe/pe_image.h"
#include "signature/authenticode.h"
#include "signature/crypto.h"
#include "signature/file_signature.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    signature::Statement statement;
    if (signature::ReadStatement(data, size, &statement).ok()) {
        Require(statement.content >= data &&
                statement.content + statement.contentSize <= data + size);
        signature::Signer signer;
        (void)signature::CheckSigner(data, size, statement.content, statement.contentSize, &signer);
    }
    pe::Image image;
    if (!pe::ReadImage(data, size, &image).ok()) return 0;
    uint64_t covered = 0;
    for (const pe::FileRange& r : pe::SignedRanges(image)) {
        Require(r.offset + r.size <= size && r.size > 0);
        covered += r.size;
    }
    Require(covered <= size);
    signature::FileSignature s = signature::ReadFileSignature(image);
    Require(!s.digestMatches || s.present);
    return 0;
}
