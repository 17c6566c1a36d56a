// An executable's signature: where it lies (pe), what it states (our reading of its PKCS#7),
// the file's digest by Authenticode's ranges, and the signer by the crypto library.
#include "signature/file_signature.h"

#include <algorithm>

#include "pe/pe_authenticode.h"
#include "signature/authenticode.h"
#include "signature/crypto.h"

namespace signature {

namespace {

// The digest of the ranges of the file that its signature covers; refused when the library
// cannot make it.
pe::Result FileDigest(const pe::Image& image, const std::string& algorithm,
                      const pe::PieceRead& read, std::vector<unsigned char>* digest) {
    Hash hash(algorithm);
    for (const pe::FileRange& range : pe::SignedRanges(image)) {
        for (uint64_t done = 0; done < range.size; done += pe::PASS_PIECE_BYTES) {
            size_t size = size_t(std::min<uint64_t>(pe::PASS_PIECE_BYTES, range.size - done));
            hash.Add(image.bytes + range.offset + done, size);
            if (read) read(image.bytes + range.offset + done, size);
        }
    }
    if (hash.ok()) *digest = hash.Finish();
    if (digest->empty())
        return pe::BadInput("its " + algorithm + " digest cannot be made by " + CheckedBy());
    return pe::Done();
}

// Whether the statement's contents give the message digest that the signed attributes hold.
bool StatementSummed(const Statement& statement) {
    Hash hash(statement.attributesAlgorithm);
    hash.Add(statement.content, statement.contentSize);
    return hash.ok() && hash.Finish() == statement.messageDigest;
}

}  // namespace

FileSignature ReadFileSignature(const pe::Image& image, const pe::PieceRead& read) {
    FileSignature s;
    pe::SignatureBlob blob;
    s.present = true;
    s.read = pe::FindSignature(image, &blob);
    if (!s.read.ok() || !(s.present = blob.present)) return s;
    const unsigned char* der = image.bytes + blob.offset;
    Statement statement;
    s.read = ReadStatement(der, size_t(blob.size), &statement);
    if (!s.read.ok()) return s;
    s.digestAlgorithm = statement.fileDigestAlgorithm;
    s.timestamp = statement.timestamp;
    s.timestampRead = statement.timestampRead;
    if (!KnownDigest(s.digestAlgorithm) || !KnownDigest(statement.attributesAlgorithm)) {
        s.read = pe::BadInput("its digest is of a kind this tool does not know (" +
                              s.digestAlgorithm + ")");
        return s;
    }
    std::vector<unsigned char> digest;
    s.read = FileDigest(image, s.digestAlgorithm, read, &digest);
    if (!s.read.ok()) return s;
    s.digestMatches = digest == statement.fileDigest;
    Signer signer;
    s.checkedBy = CheckedBy();
    s.read = CheckSigner(der, size_t(blob.size), statement.content, statement.contentSize, &signer);
    if (!s.read.ok()) return s;
    s.subject = signer.subject;
    s.signerHolds = !signer.holds.ok() || StatementSummed(statement)
                        ? signer.holds
                        : pe::BadInput("its signed attributes do not sum what it signed");
    return s;
}

}  // namespace signature
