// Whether an executable carries an Authenticode signature, who signed it, and whether its
// bytes are still those signed.
#pragma once

#include <string>

#include "pe/pe_image.h"

namespace signature {

struct FileSignature {
    bool present = false;         // a certificate table is named by the headers
    pe::Result read;              // refused with why the signature cannot be read
    std::string subject;          // the signer's certificate's subject
    std::string digestAlgorithm;  // of the file's digest: "sha256"
    std::string timestamp;        // "2026-12-23T04:26:40Z", or "" without a time stamp
    pe::Result timestampRead;     // refused, with why, when the time stamp cannot be read
    bool digestMatches = false;   // the file's digest is the one signed
    // The signer's signature checks over what it signed; refused with why it does not.
    pe::Result signerHolds = pe::BadInput("its signer's signature was not checked");
    std::string checkedBy;  // the library that checked the signer: "libcrypto"
};

// Reads and checks the signature of an image held whole in memory (or mapped); trust in the
// signer's certificate is not judged here, but by the system that runs the file.
FileSignature ReadFileSignature(const pe::Image& image, const pe::PieceRead& read = nullptr);

}  // namespace signature
