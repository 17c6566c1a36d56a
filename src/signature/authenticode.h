// What an Authenticode signature states, read from its PKCS#7 bytes: the file's digest that was
// signed, the signed attributes' digest of that statement, and the time stamp.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace signature {

struct Statement {
    std::string fileDigestAlgorithm;  // "sha256": how the file's digest was made
    std::vector<unsigned char> fileDigest;
    std::string attributesAlgorithm;  // the signer's digest of the statement and its attributes
    const unsigned char* content = nullptr;  // the statement's contents, which messageDigest sums
    size_t contentSize = 0;
    std::vector<unsigned char> messageDigest;  // the signed attribute
    std::string timestamp;     // "2026-12-23T04:26:40Z", of a time stamp's signer; "" without one
    pe::Result timestampRead;  // refused, with why, when the time stamp there cannot be read
};

// Reads a PKCS#7 signature of a file by Authenticode's layout; refused, with why, when it is not
// one or its encoding is broken. The statement points into `der`.
pe::Result ReadStatement(const unsigned char* der, size_t size, Statement* statement);

// The name of the digest algorithm "sha256" and its kin, as a statement gives them; false for
// one this tool does not know.
bool KnownDigest(const std::string& name);

}  // namespace signature
