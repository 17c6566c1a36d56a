// The layers of an Authenticode signature, walked element by element within their bounds.
#include "signature/authenticode.h"

#include "signature/der.h"

namespace signature {

namespace {

const unsigned char kSignedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
const unsigned char kIndirectData[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x04};
const unsigned char kMessageDigest[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x04};
const unsigned char kSigningTime[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x05};
const unsigned char kCounterSignature[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x06};
const unsigned char kTimeStampToken[] = {0x2B, 0x06, 0x01, 0x04, 0x01,
                                         0x82, 0x37, 0x03, 0x03, 0x01};
const unsigned char kTimeStampInfo[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
                                        0x01, 0x09, 0x10, 0x01, 0x04};

struct Digest {
    unsigned char oid[9];
    size_t size;
    const char* name;
};

const Digest kDigests[] = {
    {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x05}, 8, "md5"},
    {{0x2B, 0x0E, 0x03, 0x02, 0x1A}, 5, "sha1"},
    {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, 9, "sha256"},
    {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}, 9, "sha384"},
    {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}, 9, "sha512"},
};

// An AlgorithmIdentifier's name: a known digest's, else its object identifier.
std::string DigestName(const DerElement& algorithm) {
    DerReader fields(algorithm);
    DerElement oid;
    if (!fields.Expect(DER_OID, &oid)) return "?";
    for (const Digest& d : kDigests)
        if (IsOid(oid, d.oid, d.size)) return d.name;
    return DottedOid(oid);
}

// The first element inside the one that follows the object identifier `type`, with which
// `typed` (a content info, an attribute) begins; `inner` is the tag of the element around it.
bool TypedValue(const DerElement& typed, const unsigned char* type, size_t typeSize, uint8_t inner,
                DerElement* value) {
    DerReader fields(typed);
    DerElement oid, wrapper;
    if (!fields.Expect(DER_OID, &oid) || !IsOid(oid, type, typeSize)) return false;
    if (!fields.Expect(inner, &wrapper)) return false;
    DerReader contents(wrapper);
    return contents.Next(value);
}

// The contents of the [0] EXPLICIT element that follows a content type of `type`.
bool ExplicitContent(const DerElement& info, const unsigned char* type, size_t typeSize,
                     DerElement* content) {
    return TypedValue(info, type, typeSize, DER_CONTEXT_0, content);
}

// The first value of an attribute (SEQUENCE { type, SET OF values }) of type `type`, if it is.
bool AttributeValue(const DerElement& attribute, const unsigned char* type, size_t typeSize,
                    DerElement* value) {
    return TypedValue(attribute, type, typeSize, DER_SET, value);
}

// The value of attribute `type` in a SET (or [0]/[1] IMPLICIT SET) of attributes.
bool FindAttribute(const DerElement& attributes, const unsigned char* type, size_t typeSize,
                   DerElement* value) {
    DerReader list(attributes);
    DerElement attribute;
    while (list.Next(&attribute))
        if (attribute.tag == DER_SEQUENCE && AttributeValue(attribute, type, typeSize, value))
            return true;
    return false;
}

// SpcIndirectDataContent: SEQUENCE { data, DigestInfo { algorithm, OCTET STRING } }.
pe::Result ReadIndirectData(const DerElement& content, Statement* s) {
    DerReader fields(content);
    DerElement data, digestInfo, algorithm, digest;
    if (!fields.Expect(DER_SEQUENCE, &data) || !fields.Expect(DER_SEQUENCE, &digestInfo))
        return pe::BadInput("its signed statement is not of the form Authenticode gives it");
    DerReader info(digestInfo);
    if (!info.Expect(DER_SEQUENCE, &algorithm) || !info.Expect(DER_OCTET_STRING, &digest))
        return pe::BadInput("its signed statement holds no digest of the file");
    s->fileDigestAlgorithm = DigestName(algorithm);
    s->fileDigest.assign(digest.contents, digest.contents + digest.size);
    s->content = content.contents;
    s->contentSize = content.size;
    return pe::Done();
}

// An RFC 3161 token's time: its TSTInfo's fifth field.
pe::Result TokenTime(const DerElement& token, std::string* time) {
    DerElement signedData, info, octets, tstInfo, field;
    if (!ExplicitContent(token, kSignedData, sizeof kSignedData, &signedData))
        return pe::BadInput("its token is not a signed message");
    DerReader fields(signedData);
    fields.Next(&field);  // version
    fields.Next(&field);  // digest algorithms
    if (!fields.Expect(DER_SEQUENCE, &info) ||
        !ExplicitContent(info, kTimeStampInfo, sizeof kTimeStampInfo, &octets) ||
        octets.tag != DER_OCTET_STRING)
        return pe::BadInput("its token holds no time-stamp information");
    DerReader whole(octets.contents, octets.size);
    if (!whole.Expect(DER_SEQUENCE, &tstInfo))
        return pe::BadInput("its token's information is broken");
    DerReader t(tstInfo);  // version, policy, imprint, serial number, time
    int read = 0;
    while (read < 5 && t.Next(&field)) ++read;
    if (read < 5) return pe::BadInput("its token holds no time");
    return IsoTime(field, time);
}

// A counter-signer's signing time: a SignerInfo of version, issuer, digest, [0] attributes.
pe::Result CounterSignatureTime(const DerElement& counter, std::string* time) {
    DerReader fields(counter);
    DerElement field, value;
    int read = 0;
    while (read < 4 && fields.Next(&field)) ++read;
    if (read < 4 || field.tag != DER_CONTEXT_0 ||
        !FindAttribute(field, kSigningTime, sizeof kSigningTime, &value))
        return pe::BadInput("its counter-signature holds no signing time");
    return IsoTime(value, time);
}

// A time stamp of the signature: an RFC 3161 token's time, or a counter-signer's signing time;
// "" without either, refused when the one there cannot be read.
pe::Result TimeStamp(const DerElement& unsignedAttributes, std::string* time) {
    time->clear();
    DerElement value;
    if (FindAttribute(unsignedAttributes, kTimeStampToken, sizeof kTimeStampToken, &value))
        return TokenTime(value, time);
    if (FindAttribute(unsignedAttributes, kCounterSignature, sizeof kCounterSignature, &value))
        return CounterSignatureTime(value, time);
    return pe::Done();
}

// SignerInfo: version, issuer and serial, digest algorithm, [0] signed attributes, ...,
// [1] unsigned attributes.
pe::Result ReadSigner(const DerElement& signer, Statement* s) {
    DerReader fields(signer);
    DerElement version, issuer, algorithm, attributes, field;
    if (!fields.Expect(DER_INTEGER, &version) || !fields.Expect(DER_SEQUENCE, &issuer) ||
        !fields.Expect(DER_SEQUENCE, &algorithm) || !fields.Expect(DER_CONTEXT_0, &attributes))
        return pe::BadInput("its signer carries no signed attributes");
    s->attributesAlgorithm = DigestName(algorithm);
    DerElement digest;
    if (!FindAttribute(attributes, kMessageDigest, sizeof kMessageDigest, &digest) ||
        digest.tag != DER_OCTET_STRING)
        return pe::BadInput("its signed attributes hold no message digest");
    s->messageDigest.assign(digest.contents, digest.contents + digest.size);
    while (fields.Next(&field))
        if (field.tag == DER_CONTEXT_1) s->timestampRead = TimeStamp(field, &s->timestamp);
    return pe::Done();
}

}  // namespace

pe::Result ReadStatement(const unsigned char* der, size_t size, Statement* s) {
    *s = {};
    DerReader whole(der, size);
    DerElement contentInfo, signedData;
    if (!whole.Expect(DER_SEQUENCE, &contentInfo) ||
        !ExplicitContent(contentInfo, kSignedData, sizeof kSignedData, &signedData) ||
        signedData.tag != DER_SEQUENCE)
        return pe::BadInput("its signature is not a PKCS#7 signed message");
    DerReader fields(signedData);
    DerElement version, algorithms, info, content, field, signers;
    if (!fields.Expect(DER_INTEGER, &version) || !fields.Expect(DER_SET, &algorithms) ||
        !fields.Expect(DER_SEQUENCE, &info) ||
        !ExplicitContent(info, kIndirectData, sizeof kIndirectData, &content) ||
        content.tag != DER_SEQUENCE)
        return pe::BadInput("its signature signs no Authenticode statement of a file");
    pe::Result read = ReadIndirectData(content, s);
    if (!read.ok()) return read;
    while (fields.Next(&field)) signers = field;  // certificates and lists come before
    DerReader list(signers);
    DerElement signer;
    if (!fields.ok() || signers.tag != DER_SET || !list.Expect(DER_SEQUENCE, &signer))
        return pe::BadInput("its signature names no signer");
    return ReadSigner(signer, s);
}

bool KnownDigest(const std::string& name) {
    for (const Digest& d : kDigests)
        if (name == d.name) return true;
    return false;
}

}  // namespace signature
