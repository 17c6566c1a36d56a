// What a crypto library does for the signature's check: digests, and the signer's own
// signature. libcrypto on Linux, the system's CryptoAPI in launcher-pack.exe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace signature {

// A digest by a name that KnownDigest accepts, summed in pieces.
class Hash {
  public:
    explicit Hash(const std::string& algorithm);
    ~Hash();
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    bool ok() const;  // false when the library cannot make this digest
    void Add(const unsigned char* bytes, size_t size);
    std::vector<unsigned char> Finish();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The signer of a PKCS#7 signature, by the library's own reading of it.
struct Signer {
    std::string subject;  // of the signer's certificate, "CN=..., O=..."
    // Its signature over the signed attributes checks with its key; refused with why it does
    // not hold, or why no signer was found.
    pe::Result holds = pe::BadInput("its signer's signature was not checked");
};

// Reads the signer of `der`, a signature whose signed content's contents are `content`, and
// checks its signature; refused when the library cannot read the signature at all.
pe::Result CheckSigner(const unsigned char* der, size_t size, const unsigned char* content,
                       size_t contentSize, Signer* signer);

// Who checked: "libcrypto" or "the system's crypt32".
const char* CheckedBy();

}  // namespace signature
