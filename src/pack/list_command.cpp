// launcher-pack list: a payload's entries, and where and why the launcher would refuse it.
#include <cstdio>

#include "pack/printable.h"
#include "pack/brand_listing.h"
#include "pack/compressed_listing.h"
#include "pack/launcher_file.h"
#include "pack/payload_listing.h"
#include "pack/signature_listing.h"
#include "pack/work.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// The ratio of the container to the payload it decodes to, as list prints it.
std::string Ratio(const CompressedListing& c) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f",
                  double(c.containerBytes) / double(c.header.decodedBytes));
    return text;
}

// A compressed payload's block: how it is compressed and how far.
void PrintCompression(const CompressedListing& c, std::ostream& out) {
    const lzma::Header& h = c.header;
    if (h.stored) {
        out << "compression:\nmethod\tstored\nbytes\t" << c.containerBytes << '\n';
        return;
    }
    out << "compression:\nmethod\tlzma\nfilter\t" << (h.filter == lzma::FILTER_X86 ? "x86" : "none")
        << "\ndictionary\t" << h.dictionaryBytes << "\nproperties\tlc " << h.lc << ", lp " << h.lp
        << ", pb " << h.pb << "\ncompressed-bytes\t" << c.containerBytes << "\ndecompressed-bytes\t"
        << h.decodedBytes << "\nratio\t" << Ratio(c) << '\n';
}

void PrintCompressionJson(const CompressedListing& c, std::ostream& out) {
    const lzma::Header& h = c.header;
    if (h.stored) {
        out << ", \"compression\": {\"method\": \"stored\", \"bytes\": " << c.containerBytes << "}";
        return;
    }
    out << ", \"compression\": {\"method\": \"lzma\", \"filter\": \""
        << (h.filter == lzma::FILTER_X86 ? "x86" : "none")
        << "\", \"dictionary_bytes\": " << h.dictionaryBytes << ", \"lc\": " << h.lc
        << ", \"lp\": " << h.lp << ", \"pb\": " << h.pb
        << ", \"compressed_bytes\": " << c.containerBytes
        << ", \"decompressed_bytes\": " << h.decodedBytes << ", \"ratio\": " << Ratio(c) << "}";
}

// The entries as tab-separated lines under a header, then where the end marker stands.
void PrintTable(const PayloadListing& listing, std::ostream& out) {
    out << "#\tname\tsize\tsize-offset\n";
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        out << i + 1 << '\t' << Printable(e.name, true) << '\t' << e.size << '\t' << e.sizeOffset
            << '\n';
    }
    if (!listing.reachedEnd) return;
    if (listing.container) out << "layout\tcontainer\n";
    out << "end marker at offset " << listing.endOffset << "; " << listing.bytes << " bytes";
    uint64_t after = listing.bytes - listing.endOffset -
                     uint64_t(listing.container ? int(payload::CONTAINER_FIXED_BYTES)
                                                : int(payload::SIZE_FIELD_BYTES));
    if (after != 0) out << " (" << after << " after the end marker are never read)";
    out << '\n';
}

// A JSON string of a name's bytes: DEL and those from 0x80 as \u007f-\u00ff, one per byte, since
// the code page they are read in is the target system's, unknown here; a container's names are
// UTF-8, kept as they are.
std::string JsonString(const std::string& text, bool utf8 = false) {
    std::string json = "\"";
    for (unsigned char c : text) {
        char escaped[8];
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c < 0x20 || c == 0x7F || (c > 0x7F && !utf8)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json += char(c);
        }
    }
    return json + "\"";
}

// The listing as one JSON object: the kind of file, its entries, the end marker or the fault,
// and a launcher's branding.
void PrintJson(const PayloadListing& listing, EntryChecks checks, bool launcher,
               const BrandingView* branding, const CompressedListing* compressed,
               const signature::FileSignature* signature, std::ostream& out) {
    out << "{\"kind\": \"" << (launcher ? "launcher" : "payload")
        << (listing.container ? "\", \"layout\": \"container" : "")
        << "\", \"payload_bytes\": " << listing.bytes << ", \"entries\": [";
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        out << (i ? ",\n  " : "\n  ") << "{\"name\": " << JsonString(e.name, listing.container)
            << ", \"size\": " << e.size << ", \"size_offset\": " << e.sizeOffset
            << ", \"data_offset\": " << e.dataOffset << "}";
    }
    out << (listing.entries.empty() ? "]" : "\n]");
    if (listing.reachedEnd) out << ", \"end_marker_offset\": " << listing.endOffset;
    if (!listing.fault.ok()) out << ", \"malformed\": " << JsonString(listing.fault.text);
    out << ", \"entry_checksums\": \"" << EntryChecksName(checks) << '"';
    if (compressed && compressed->headerRead) PrintCompressionJson(*compressed, out);
    if (signature) PrintSignatureJson(*signature, out);
    if (branding) PrintBrandingJson(*branding, out);
    out << "}\n";
}

}  // namespace

pe::Result ListFile(const ListRequest& request, WorkSink& sink, std::ostream& out) {
    const std::string& file = request.file;
    PayloadFile payload;
    pe::Result read = ReadPayloadFile(file, &payload);
    if (!read.ok()) return read;
    bool launcher = payload.isLauncher();
    CompressedListing compressed;
    if (payload.isCompressed()) {
        ProgressRun progress(sink, file, "decoding", DecodedSize(payload.data(), payload.size()));
        compressed = ListCompressed(payload.data(), payload.size(), OUR_DECODER, nullptr, &progress,
                                    payload.program());
    }
    const CompressedListing* shownCompression = payload.isCompressed() ? &compressed : nullptr;
    PayloadListing listing = shownCompression
                                 ? compressed.listing
                                 : ListPayload(payload.data(), payload.size(), payload.program());
    BrandingView branding;
    pe::Result brandingRead = launcher ? ReadFileBranding(file, &branding) : pe::Done();
    const BrandingView* shown = launcher && brandingRead.ok() ? &branding : nullptr;
    signature::FileSignature signature =
        launcher ? ReadSignature(payload, file, sink) : signature::FileSignature();
    const signature::FileSignature* signatureShown = launcher ? &signature : nullptr;
    EntryChecks checks = EntryChecksums(payload, listing);
    if (request.json) {
        PrintJson(listing, checks, launcher, shown, shownCompression, signatureShown, out);
    } else {
        PrintTable(listing, out);
        out << "entry-checksums\t" << EntryChecksName(checks) << '\n';
        if (shownCompression && compressed.headerRead) PrintCompression(compressed, out);
        if (shown) PrintBranding(*shown, out);
        if (signatureShown) PrintSignature(signature, out);
    }
    // A launcher whose branding cannot be read is still listed: refusing it is verify's part.
    if (!brandingRead.ok()) sink.Warning(file, "its branding cannot be read: " + brandingRead.text);
    if (!listing.fault.ok()) return RefuseAbout(file, "malformed: " + listing.fault.text);
    WarnAboutNames(file, listing, sink);
    return pe::Done();
}

}  // namespace pack
