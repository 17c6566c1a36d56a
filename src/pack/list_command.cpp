// launcher-pack list: a payload's entries, and where and why the launcher would refuse it.
#include "pack/cli.h"
#include "pack/launcher_file.h"
#include "pack/payload_listing.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// The entries as tab-separated lines under a header, then where the end marker stands.
void PrintTable(const PayloadListing& listing, std::ostream& out) {
    out << "#\tname\tsize\tsize-offset\n";
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        out << i + 1 << '\t' << e.name << '\t' << e.size << '\t' << e.sizeOffset << '\n';
    }
    if (!listing.reachedEnd) return;
    out << "end marker at offset " << listing.endOffset << "; " << listing.bytes << " bytes";
    uint64_t after = listing.bytes - listing.endOffset - payload::SIZE_FIELD_BYTES;
    if (after != 0) out << " (" << after << " after the end marker are never read)";
    out << '\n';
}

}  // namespace

void WarnAboutNames(const Options& options, const std::string& file, const PayloadListing& listing,
                    std::ostream& err) {
    for (const std::string& warning : NameWarnings(listing)) Warn(options, err, file, warning);
}

int RunList(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string& file = options.operands[0];
    std::vector<unsigned char> bytes;
    if (!ReadPayloadFile(file, &bytes, nullptr, err)) return EXIT_BAD_INPUT;
    PayloadListing listing = ListPayload(bytes);
    PrintTable(listing, out);
    if (!listing.fault.empty()) return Fail(err, file, "malformed: " + listing.fault);
    WarnAboutNames(options, file, listing, err);
    return EXIT_OK;
}

}  // namespace pack
