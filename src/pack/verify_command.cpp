// launcher-pack verify: whether the launcher would accept a payload, its own or a launcher's.
#include "cli/cli.h"
#include "pack/brand_listing.h"
#include "pack/entry_warnings.h"
#include "pack/launcher_file.h"
#include "pack/payload_builder.h"
#include "pack/payload_listing.h"

namespace pack {

namespace {

// The launcher accepts any setup.exe; one that Windows will not start gets a warning.
void WarnAboutInstaller(const Options& options, const std::string& file, const PayloadFile& payload,
                        const PayloadListing& listing, std::ostream& err) {
    for (const ListedEntry& e : listing.entries) {
        if (!IsInstallerEntry(e.name)) continue;
        std::string why = InstallerWarning(payload.data() + e.dataOffset, e.size);
        if (!why.empty()) Warn(options, err, file, "its " + e.name + ": " + why);
    }
}

}  // namespace

int RunVerify(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string& file = options.operands[0];
    PayloadFile payload;
    if (!ReadPayloadFile(file, &payload, err)) return EXIT_BAD_INPUT;
    bool launcher = payload.isLauncher();
    PayloadListing listing = ListPayload(payload.data(), payload.size());
    if (!listing.fault.empty()) return Fail(err, file, "refused: " + listing.fault);
    WarnAboutNames(options, file, listing, err);
    WarnAboutInstaller(options, file, payload, listing, err);
    BrandingView branding;
    std::string why;
    if (launcher && !CheckLoads(payload, &why)) return Fail(err, file, "refused: " + why);
    if (launcher && !ReadFileBranding(file, &branding, &launcher, &why))
        return Fail(err, file, "refused: " + why);
    out << file << ": ok (" << (launcher ? "a launcher" : "a payload")
        << " that the launcher accepts)\n";
    return EXIT_OK;
}

}  // namespace pack
