// The signature's block of list, its JSON member, and verify's line of it.
#include "pack/signature_listing.h"

#include "pack/brand_listing.h"
#include "pack/printable.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

const char kTrust[] = "whether to trust the signer is the system's to judge";

std::string JsonText(const std::string& utf8) {
    std::u16string text;
    // A subject that is not UTF-8 is shown byte by byte, as Latin-1.
    if (!pe::Utf8ToUtf16(utf8, &text)) text.assign(utf8.begin(), utf8.end());
    return JsonUnicode(text);
}

std::string JsonTextOrNull(const std::string& utf8) {
    return utf8.empty() ? "null" : JsonText(utf8);
}

// The time stamp's time, "none" without one, or why the one there cannot be read.
std::string TimestampText(const signature::FileSignature& s, bool backslashes) {
    if (!s.timestampRead.ok()) return "unreadable: " + Printable(s.timestampRead.text, backslashes);
    return s.timestamp.empty() ? "none" : s.timestamp;
}

// verify's words for the time stamp.
std::string StampSummary(const signature::FileSignature& s) {
    if (!s.timestampRead.ok()) return "its time stamp " + TimestampText(s, false);
    return s.timestamp.empty() ? "without a time stamp" : "time-stamped " + s.timestamp;
}

}  // namespace

void PrintSignature(const signature::FileSignature& s, std::ostream& out) {
    out << "signature:\nsigned\t" << (s.present ? "yes" : "no") << '\n';
    if (!s.present) return;
    if (!s.read.ok()) {
        out << "unreadable\t" << Printable(s.read.text, true) << '\n';
        return;
    }
    out << "subject\t" << Printable(s.subject, true) << "\ndigest-algorithm\t" << s.digestAlgorithm
        << "\ntimestamp\t" << TimestampText(s, true) << "\ndigest-matches\t"
        << (s.digestMatches ? "yes" : "no") << "\nsigner-signature\t"
        << (s.signerHolds.ok() ? "holds" : "broken: " + Printable(s.signerHolds.text, true))
        << "\nchecked-by\t" << s.checkedBy << '\n';
}

void PrintSignatureJson(const signature::FileSignature& s, std::ostream& out) {
    out << ", \"signature\": ";
    if (!s.present) {
        out << "null";
        return;
    }
    if (!s.read.ok()) {
        out << "{\"unreadable\": " << JsonText(s.read.text) << "}";
        return;
    }
    out << "{\"subject\": " << JsonText(s.subject)
        << ", \"digest_algorithm\": " << JsonText(s.digestAlgorithm)
        << ", \"timestamp\": " << JsonTextOrNull(s.timestamp)
        << ", \"digest_matches\": " << (s.digestMatches ? "true" : "false")
        << ", \"signer_signature_holds\": " << (s.signerHolds.ok() ? "true" : "false")
        << ", \"signer_fault\": " << JsonTextOrNull(s.signerHolds.text)
        << ", \"timestamp_fault\": " << JsonTextOrNull(s.timestampRead.text)
        << ", \"checked_by\": " << JsonText(s.checkedBy) << "}";
}

std::string SignatureSummary(const signature::FileSignature& s) {
    if (!s.present) return "not signed";
    return "signed by " + Printable(s.subject) + " with a " + s.digestAlgorithm + " digest, " +
           StampSummary(s) + "; unchanged since (checked by " + s.checkedBy + "); " + kTrust;
}

}  // namespace pack
