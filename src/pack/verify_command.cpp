// launcher-pack verify: whether the launcher would accept a payload, its own or a launcher's.
#include <algorithm>
#include <vector>

#include "compress/reference_decoder.h"
#include "pack/compressed_listing.h"
#include "pack/brand_listing.h"
#include "pack/entry_warnings.h"
#include "pack/launcher_file.h"
#include "pack/payload_builder.h"
#include "pack/payload_listing.h"
#include "pack/work.h"
#include "payload/entry_name.h"

namespace pack {

namespace {

// The launcher accepts any program to run; one that Windows will not start gets a warning (a
// package is msiexec's to start).
void WarnAboutInstallerBytes(const std::string& file, const std::string& name,
                             const unsigned char* bytes, uint64_t size, WorkSink& sink) {
    if (payload::IsInstallerPackageName(name.c_str())) return;
    std::string why = InstallerWarning(bytes, size);
    if (!why.empty()) sink.Warning(file, "its " + name + ": " + why);
}

void WarnAboutInstaller(const std::string& file, const PayloadFile& payload,
                        const PayloadListing& listing, WorkSink& sink) {
    for (const ListedEntry& e : listing.entries) {
        if (!IsInstallerEntry(e.name, payload.program())) continue;
        WarnAboutInstallerBytes(file, e.name, payload.data() + e.dataOffset, e.size, sink);
    }
}

// Keeps the first bytes of the program as they are decoded: enough for the warning's headers.
class InstallerHead : public EntryVisitor {
  public:
    explicit InstallerHead(const std::string& program) : m_program(program) {}
    pe::Result Begin(const ListedEntry& entry) override {
        m_taking = IsInstallerEntry(entry.name, m_program);
        if (m_taking) name = entry.name;
        return pe::Done();
    }
    pe::Result Data(const unsigned char* bytes, size_t n) override {
        size_t room = m_taking && head.size() < HEAD_BYTES ? HEAD_BYTES - head.size() : 0;
        head.insert(head.end(), bytes, bytes + std::min(room, n));
        return pe::Done();
    }
    pe::Result End() override {
        m_taking = false;
        return pe::Done();
    }

    std::string name;  // as stored; its headers are read from `head`, its first 64 KiB
    std::vector<unsigned char> head;

  private:
    static constexpr size_t HEAD_BYTES = 1 << 16;
    std::string m_program;
    bool m_taking = false;
};

// The payload of `file` decoded by `decoder` and walked, its progress told to `sink`.
CompressedListing Decoded(const std::string& file, const PayloadFile& payload,
                          DecoderChoice decoder, EntryVisitor* visitor, WorkSink& sink) {
    const char* what =
        decoder == REFERENCE_DECODER ? "decoding by liblzma" : "decoding by our own decoder";
    ProgressRun progress(sink, file, what, DecodedSize(payload.data(), payload.size()));
    return ListCompressed(payload.data(), payload.size(), decoder, visitor, &progress,
                          payload.program());
}

// A compressed payload decoded by liblzma (the reference, where this build has it) and by our
// own decoder, each walked and checked whole, and what checked it; refused with the first fault.
pe::Result CheckCompressed(const std::string& file, const PayloadFile& payload,
                           PayloadListing* listing, InstallerHead* installer,
                           std::string* checkedBy, WorkSink& sink) {
    bool reference = compress::ReferenceDecoderAvailable();
    if (reference) {
        CompressedListing c = Decoded(file, payload, REFERENCE_DECODER, nullptr, sink);
        if (!c.listing.fault.ok()) return c.listing.fault;
    }
    CompressedListing ours = Decoded(file, payload, OUR_DECODER, installer, sink);
    *listing = ours.listing;
    *checkedBy = ours.header.stored ? "stored in the container, each entry's checksum checked"
                 : reference        ? "compressed, decoded by liblzma and by our own decoder"
                                    : "compressed, decoded by our own decoder only: this build "
                                      "has no liblzma";
    return ours.listing.fault;
}

}  // namespace

pe::Result VerifyFile(const VerifyRequest& request, WorkSink& sink, Verified* verified) {
    const std::string& file = request.file;
    PayloadFile payload;
    pe::Result read = ReadPayloadFile(file, &payload);
    if (!read.ok()) return read;
    bool launcher = payload.isLauncher();
    // A damaged file is named so first: what else it breaks follows from the damage.
    if (launcher && !(read = CheckUndamaged(payload, file, sink, &verified->signature)).ok())
        return RefuseAbout(file, "refused: " + read.text, read.kind);
    PayloadListing listing;
    InstallerHead installer(payload.program());
    listing.fault =
        payload.isCompressed()
            ? CheckCompressed(file, payload, &listing, &installer, &verified->checkedBy, sink)
            : (listing = ListPayload(payload.data(), payload.size(), payload.program())).fault;
    if (listing.fault.ok() && !payload.isCompressed())
        listing.fault = CheckClassicChecksums(payload, listing);
    verified->entriesChecked = EntryChecksums(payload, listing) == PER_ENTRY;
    if (!payload.isCompressed())
        verified->checkedBy = verified->entriesChecked ? "stored, each entry's checksum checked"
                                                       : "stored, without checksums to check";
    if (!listing.fault.ok()) return RefuseAbout(file, "refused: " + listing.fault.text);
    WarnAboutNames(file, listing, sink);
    if (payload.isCompressed())
        WarnAboutInstallerBytes(file, installer.name, installer.head.data(), installer.head.size(),
                                sink);
    else
        WarnAboutInstaller(file, payload, listing, sink);
    if (launcher && !(read = CheckLoads(payload)).ok())
        return RefuseAbout(file, "refused: " + read.text, read.kind);
    BrandingView branding;
    if (launcher && !(read = ReadFileBranding(file, &branding)).ok())
        return RefuseAbout(file, "refused: " + read.text, read.kind);
    verified->launcher = launcher;
    return pe::Done();
}

}  // namespace pack
