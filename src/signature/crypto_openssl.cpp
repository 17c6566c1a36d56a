// Digests and the signer's check by OpenSSL's libcrypto: its own PKCS#7 verification.
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include "signature/authenticode.h"
#include "signature/crypto.h"
#include "signature/name_text.h"

namespace signature {

namespace {

// The library's defaults only: a configuration file of the machine (a provider to load, a
// policy) would make the statically linked release behave unlike the tests.
void Initialise() {
    // The static makes this run once, on the first call, even with several threads. It has to
    // precede other libcrypto work, which could otherwise initialise the library with the
    // configuration file, so both the Hash constructor and CheckSigner call it first.
    static const bool done = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
    (void)done;
}

}  // namespace

struct Hash::State {
    EVP_MD_CTX* context = nullptr;
    bool ok = false;
};

Hash::Hash(const std::string& algorithm) : m_state(new State) {
    Initialise();
    // KnownDigest narrows the choice: a name libcrypto knows but the table lacks still gives null,
    // and ok() is then false.
    const EVP_MD* md = KnownDigest(algorithm) ? EVP_get_digestbyname(algorithm.c_str()) : nullptr;
    m_state->context = EVP_MD_CTX_new();
    m_state->ok = md && m_state->context && EVP_DigestInit_ex(m_state->context, md, nullptr) == 1;
}

// The context may be null if its allocation failed; EVP_MD_CTX_free accepts that.
Hash::~Hash() { EVP_MD_CTX_free(m_state->context); }

bool Hash::ok() const { return m_state->ok; }

void Hash::Add(const unsigned char* bytes, size_t size) {
    // A failure sticks: later pieces are skipped and Finish returns an empty vector, so a caller
    // may check once at the end.
    if (m_state->ok) m_state->ok = EVP_DigestUpdate(m_state->context, bytes, size) == 1;
}

std::vector<unsigned char> Hash::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The buffer has room for the largest digest and size says how much was filled, 32 bytes for
    // sha256. Finalising ends the sum, so one Hash serves one digest.
    if (!m_state->ok || EVP_DigestFinal_ex(m_state->context, digest, &size) != 1) return {};
    return std::vector<unsigned char>(digest, digest + size);
}

namespace {

struct Freed {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
    // Frees every BIO linked behind this one, so a source pushed onto the chain goes with it.
    void operator()(BIO* b) const { BIO_free_all(b); }
};

// The certificate's subject in the form both tools print.
pe::Result Subject(X509* certificate, std::string* text) {
    const unsigned char* der = nullptr;
    size_t size = 0;
    // The bytes at der belong to the certificate's name and are not freed here.
    if (X509_NAME_get0_der(X509_get_subject_name(certificate), &der, &size) != 1) {
        ERR_clear_error();
        return pe::BadInput("its signer's subject is not a name");
    }
    return NameText(der, size, text);
}

// The library's reason for its last failure, for a message.
std::string LastError() {
    // The reason is a static string, so it outlives the clearing of the queue, which keeps this
    // failure out of a later message.
    unsigned long code = ERR_peek_last_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason ? reason : "no reason given";
}

// PKCS#7's own check: the content's digest against the signed attributes' message digest, and
// the signature over those attributes by the certificate's key.
pe::Result Verify(PKCS7* p7, PKCS7_SIGNER_INFO* signer, X509* certificate,
                  const unsigned char* content, size_t contentSize) {
    const EVP_MD* md = EVP_get_digestbyobj(signer->digest_alg->algorithm);
    std::unique_ptr<BIO, Freed> chain(BIO_new(BIO_f_md()));
    BIO* data = BIO_new_mem_buf(content, int(contentSize));
    if (!md || !chain || !data || BIO_set_md(chain.get(), md) != 1) {
        // The source is not linked to the chain yet, so the chain's deleter would miss it.
        BIO_free(data);
        return pe::BadInput("its signer's digest cannot be made: " + LastError());
    }
    BIO_push(chain.get(), data);
    unsigned char piece[4096];
    // The bytes read are thrown away; reading is what draws the content through the digest filter.
    // PKCS7_signatureVerify then finds that filter in the chain and takes its sum, so the content
    // must be drained first.
    while (BIO_read(chain.get(), piece, sizeof piece) > 0) {
    }
    // Failure may be 0 or negative, hence the comparison with 1.
    if (PKCS7_signatureVerify(chain.get(), p7, signer, certificate) == 1) return pe::Done();
    return pe::BadInput("libcrypto: " + LastError());
}

}  // namespace

pe::Result CheckSigner(const unsigned char* der, size_t size, const unsigned char* content,
                       size_t contentSize, Signer* signer) {
    *signer = {};
    Initialise();
    // d2i_PKCS7 advances the pointer it is given, so it gets a copy.
    const unsigned char* at = der;
    std::unique_ptr<PKCS7, Freed> p7(d2i_PKCS7(nullptr, &at, long(size)));
    if (!p7 || !PKCS7_type_is_signed(p7.get())) {
        ERR_clear_error();
        return pe::BadInput(std::string(CheckedBy()) + " cannot read its signature");
    }
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
    // Only the first signer is checked, the same one ReadStatement reads. Both first and
    // certificate are borrowed from p7 and live as long as it does.
    PKCS7_SIGNER_INFO* first = signers ? sk_PKCS7_SIGNER_INFO_value(signers, 0) : nullptr;
    X509* certificate =
        first ? X509_find_by_issuer_and_serial(p7->d.sign->cert, first->issuer_and_serial->issuer,
                                               first->issuer_and_serial->serial)
              : nullptr;
    // The message was readable, so the call itself succeeds and the refusal goes into holds;
    // callers have to look at both results.
    if (!certificate) {
        signer->holds = pe::BadInput("its signer's certificate is not in the signature");
        return pe::Done();
    }
    pe::Result subject = Subject(certificate, &signer->subject);
    if (!subject.ok()) return subject;
    signer->holds = Verify(p7.get(), first, certificate, content, contentSize);
    return pe::Done();
}

const char* CheckedBy() { return "libcrypto"; }

}  // namespace signature
