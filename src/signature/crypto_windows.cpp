// Digests and the signer's check by the system's CryptoAPI: crypt32 decodes the PKCS#7 message
// and verifies its signer, as Windows checks a signed file.
#include <windows.h>
#include <wincrypt.h>

#include "signature/crypto.h"
#include "signature/name_text.h"

namespace signature {

namespace {

// Sums digests through a CryptoAPI provider and checks a PKCS#7 signer through crypt32. A Hash
// opens its provider and hash object when constructed, and its ok flag stops Add and Finish after
// a failure. CheckSigner decodes the message, finds the signer's certificate among those the
// message carries, writes out its subject and only then verifies the signature, while a Message
// keeps the handles until it returns. A signature that does not verify is reported in
// Signer::holds; the returned result is refused only when the message or the subject cannot be
// read.
const DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

ALG_ID AlgorithmOf(const std::string& name) {
    struct Row {
        const char* name;
        ALG_ID id;
    };
    const Row rows[] = {{"md5", CALG_MD5},
                        {"sha1", CALG_SHA1},
                        {"sha256", CALG_SHA_256},
                        {"sha384", CALG_SHA_384},
                        {"sha512", CALG_SHA_512}};
    for (const Row& r : rows)
        if (name == r.name) return r.id;
    // No row has the id 0, so the Hash constructor can take it as an unknown name.
    return 0;
}

// The system's message for an error code, in UTF-8, with its code.
std::string SystemMessage(DWORD code) {
    wchar_t text[512];
    // IGNORE_INSERTS leaves marks such as %1 in the text as they are, since no arguments are
    // passed to fill them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, 512, nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
    // Large enough for any result: 512 UTF-16 units need at most 3 bytes each, 1536 in all. The
    // output has no terminator, because n excludes it, so the string is built from size.
    char utf8[2048];
    int size =
        n ? WideCharToMultiByte(CP_UTF8, 0, text, int(n), utf8, sizeof utf8, nullptr, nullptr) : 0;
    char hex[24];
    // Code 5 becomes "error 0x00000005", which stands alone when the system has no text for the
    // code.
    wsprintfA(hex, "error 0x%08lX", code);
    return size > 0 ? std::string(utf8, size_t(size)) + " (" + hex + ")" : hex;
}

}  // namespace

struct Hash::State {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    bool ok = false;
};

Hash::Hash(const std::string& algorithm) : m_state(new State) {
    ALG_ID id = AlgorithmOf(algorithm);
    // The order matters: the hash is created inside the provider, and a step that fails leaves the
    // later handles 0 for the destructor to skip. CRYPT_VERIFYCONTEXT avoids opening a stored key
    // container, which a digest does not need.
    m_state->ok = id != 0 &&
                  CryptAcquireContextW(&m_state->provider, nullptr, nullptr, PROV_RSA_AES,
                                       CRYPT_VERIFYCONTEXT) &&
                  CryptCreateHash(m_state->provider, id, 0, 0, &m_state->hash);
}

Hash::~Hash() {
    // The hash goes first, since it belongs to the provider.
    if (m_state->hash) CryptDestroyHash(m_state->hash);
    if (m_state->provider) CryptReleaseContext(m_state->provider, 0);
}

bool Hash::ok() const { return m_state->ok; }

void Hash::Add(const unsigned char* bytes, size_t size) {
    const size_t piece = 1u << 30;  // the call takes a DWORD
    // A buffer of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB; the first failure ends the loop.
    for (size_t done = 0; m_state->ok && done < size; done += piece) {
        DWORD n = DWORD(size - done < piece ? size - done : piece);
        m_state->ok = CryptHashData(m_state->hash, bytes + done, n, 0) != FALSE;
    }
}

std::vector<unsigned char> Hash::Finish() {
    DWORD size = 0, sizeBytes = sizeof size;
    // Asks for the digest's length first, 32 for sha256, so that the vector has the right size for
    // the value.
    if (!m_state->ok || !CryptGetHashParam(m_state->hash, HP_HASHSIZE,
                                           reinterpret_cast<BYTE*>(&size), &sizeBytes, 0))
        return {};
    std::vector<unsigned char> digest(size);
    if (!CryptGetHashParam(m_state->hash, HP_HASHVAL, digest.data(), &size, 0)) return {};
    return digest;
}

namespace {

// The decoded message, its store of certificates and the signer's certificate, released in
// the reverse order.
struct Message {
    // Each handle is tested because CheckSigner can return with only some of them set.
    ~Message() {
        if (certificate) CertFreeCertificateContext(certificate);
        if (store) CertCloseStore(store, 0);
        if (message) CryptMsgClose(message);
    }
    HCRYPTMSG message = nullptr;
    HCERTSTORE store = nullptr;
    PCCERT_CONTEXT certificate = nullptr;
};

// The signer's certificate, found in the message's own certificates by issuer and serial.
PCCERT_CONTEXT SignerCertificate(Message& m) {
    DWORD size = 0;
    // The first call, without a buffer, only yields the size. Index 0 picks the first signer, as
    // the verification in CheckSigner does.
    if (!CryptMsgGetParam(m.message, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size))
        return nullptr;
    std::vector<BYTE> info(size);
    if (!CryptMsgGetParam(m.message, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size))
        return nullptr;
    // Kept in m rather than in a local, so that the store is closed even when no certificate is
    // found.
    m.store = CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, m.message);
    if (!m.store) return nullptr;
    // The CERT_INFO points to data within info's own buffer, which must therefore live until the
    // lookup is done. The caller owns the certificate returned and stores it in m.
    return CertGetSubjectCertificateFromStore(m.store, kEncoding,
                                              reinterpret_cast<CERT_INFO*>(info.data()));
}

}  // namespace

// The content parameters stay unnamed because crypt32 takes the content from the decoded message
// itself.
pe::Result CheckSigner(const unsigned char* der, size_t size, const unsigned char*, size_t,
                       Signer* signer) {
    *signer = {};
    Message m;
    m.message = CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr);
    // The size is tested before the cast, which would otherwise cut it short. TRUE marks this
    // piece as the last, so the whole message is decoded in one call.
    if (!m.message || size > MAXDWORD || !CryptMsgUpdate(m.message, der, DWORD(size), TRUE))
        return pe::BadInput(std::string(CheckedBy()) + " cannot read its signature");
    m.certificate = SignerCertificate(m);
    if (!m.certificate) {
        signer->holds = pe::BadInput("its signer's certificate is not in the signature");
        return pe::Done();
    }
    const CERT_NAME_BLOB& name = m.certificate->pCertInfo->Subject;
    pe::Result subject = NameText(name.pbData, name.cbData, &signer->subject);
    if (!subject.ok()) return subject;
    bool verified = CryptMsgControl(m.message, 0, CMSG_CTRL_VERIFY_SIGNATURE,
                                    m.certificate->pCertInfo) != FALSE;
    // The error code is read before SystemMessage makes system calls of its own, which could
    // replace it.
    signer->holds =
        verified ? pe::Done() : pe::BadInput("crypt32: " + SystemMessage(GetLastError()));
    return pe::Done();
}

const char* CheckedBy() { return "the system's crypt32"; }

}  // namespace signature
