// A launcher's signature as list and verify show it.
#pragma once

#include <ostream>
#include <string>

#include "signature/file_signature.h"

namespace pack {

// The tab-separated block: "signature:", then "signed<TAB>no", or the signer, the digest, the
// time stamp and whether the file's digest is the one signed.
void PrintSignature(const signature::FileSignature& s, std::ostream& out);

// The JSON member `, "signature": null` or `, "signature": {...}`.
void PrintSignatureJson(const signature::FileSignature& s, std::ostream& out);

// What verify says of a launcher's signature that holds, or that it is not signed.
std::string SignatureSummary(const signature::FileSignature& s);

}  // namespace pack
