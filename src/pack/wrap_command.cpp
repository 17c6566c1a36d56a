// launcher-pack wrap: a new launcher from a prebuilt stub and a package, checked like create.
#include <filesystem>

#include "cli/cli.h"
#include "cli/progress.h"
#include "pack/printable.h"
#include "pack/brand_settings.h"
#include "pack/compress_settings.h"
#include "pack/compressed_package.h"
#include "pack/entry_warnings.h"
#include "pack/payload_builder.h"
#include "pack/mapped_file.h"
#include "pack/output_file.h"
#include "pack/package_files.h"
#include "pack/wrap_output.h"

namespace pack {

namespace {

// The branding settings given on the command line, option by option in the table's order.
std::vector<BrandSetting> CommandLineBranding(const Options& options) {
    std::vector<BrandSetting> settings;
    for (const OptionDef& o : BrandOptions()) {
        for (const std::string& value : options.Values(o.name))
            settings.push_back({o.name, value, ""});
    }
    return settings;
}

// The branding of the settings file and the command line, applied to the stub's resources.
pe::Result Brand(const Options& options, const std::vector<BrandSetting>& fromFile,
                 pe::Launcher* stub) {
    Branding branding;
    pe::Result result = MakeBranding(fromFile, CommandLineBranding(options), &branding);
    if (result.ok() && !branding.Empty()) result = ApplyBranding(branding, stub);
    return result;
}

// The settings file's lines, or none without --settings.
pe::Result ReadSettingsFile(const Options& options, std::vector<BrandSetting>* fromFile) {
    return options.Has("settings") ? ReadBrandSettings(options.Value("settings"), fromFile)
                                   : pe::Done();
}

// The compression asked for, and that this build can do it.
pe::Result ReadCompression(const Options& options, const std::vector<BrandSetting>& fromFile,
                           Compression* compression) {
    pe::Result result = MakeCompression(fromFile, options, compression);
    if (result.ok() && compression->on && !compress::CompressorAvailable())
        return pe::Refuse(pe::Refusal::REFUSED,
                          "--compress: this launcher-pack cannot compress: it was built without "
                          "liblzma (none is packaged for Windows); it reads compressed launchers, "
                          "but only launcher-pack for Linux writes them");
    return result;
}

// What verify checks of a launcher's resources, checked on the one about to be written.
bool VerifiesAsLauncher(const pe::Launcher& launcher, std::string* why) {
    BrandingView ignored;
    if (ReadBranding(launcher, &ignored, why)) return true;
    *why = "its output would be refused: " + *why;
    return false;
}

// The stub given, or the first one installed where the tool looks for it; "" when none is.
std::string FindStub(const Options& options) {
    if (options.Has("stub")) return options.Value("stub");
    std::error_code code;
    for (const std::string& candidate : StubCandidates()) {
        if (std::filesystem::is_regular_file(candidate, code)) return candidate;
    }
    return "";
}

int NoStub(std::ostream& err) {
    std::string places;
    for (const std::string& candidate : StubCandidates())
        places += (places.empty() ? "" : ", ") + candidate;
    return Fail(err, "",
                "no stub given and none found (looked for " + places + "); give --stub STUB.exe");
}

// The folder given as the package, which a refusal of the whole names; "" for files.
std::string PackageFolder(const std::vector<std::string>& operands) {
    std::error_code code;
    return operands.size() == 1 && std::filesystem::is_directory(operands[0], code) ? operands[0]
                                                                                    : "";
}

// A refusal of the package as a whole names the folder it came from; a file's names the file.
std::string PackageSubject(const std::vector<std::string>& operands, const std::string& why) {
    std::string folder = PackageFolder(operands);
    return why.compare(0, folder.size(), folder) == 0 ? "" : folder;
}

// How messages name the package: its folder, or the files given.
std::string PackageName(const std::vector<std::string>& operands) {
    return operands.size() == 1 ? operands[0] : "the package";
}

// What the launcher takes from the package but Windows will not do as meant: a setup.exe that
// will not start, a name that is not ASCII.
void WarnAboutPackage(const Options& options, const std::vector<PackageFile>& files,
                      std::ostream& err) {
    for (const PackageFile& f : files) {
        std::string why = NonAsciiNameWarning(f.name);
        if (!why.empty()) Warn(options, err, f.path, why);
        MappedFile installer;
        if (!IsInstallerEntry(f.name) || !installer.Open(f.path, &why)) continue;
        why = InstallerWarning(installer.data(), installer.size());
        if (!why.empty()) Warn(options, err, f.path, why);
    }
}

// A refusal of the plan names the package when it is too large, else the stub.
int RefusePlan(const pe::Result& planned, const Options& options, const std::string& stubPath,
               std::ostream& err) {
    bool tooLarge = planned.kind == pe::Refusal::TOO_LARGE;
    return Fail(err, tooLarge ? PackageName(options.operands) : stubPath, planned);
}

// The payload as the launcher will hold it: stored, or compressed (with its progress).
pe::PayloadSource* FinalPayload(const Options& options, const Compression& compression,
                                PackagePayload& stored, CompressedPayload* compressed,
                                std::string* why, std::ostream& err) {
    if (!compression.on) return &stored;
    Progress progress(err, ShowsProgress(options), stored.Size());
    return compressed->Compress(stored, compression.settings, progress, why) ? compressed : nullptr;
}

// What wrap says of the launcher it wrote: its entries, and how the payload was compressed.
void Report(const std::string& output, size_t entries, uint64_t payloadBytes,
            const CompressedPayload* compressed, std::ostream& out) {
    out << "wrote " << Printable(output) << ": " << entries << " entries, " << payloadBytes
        << " payload bytes";
    if (compressed) {
        const lzma::Header& h = compressed->header();
        out << ", compressed to " << compressed->Size() << " bytes (lzma"
            << (h.filter == lzma::FILTER_X86 ? " with the x86 filter" : "") << ", dictionary "
            << DictionaryText(h.dictionaryBytes) << ")";
    }
    out << '\n';
}

}  // namespace

int RunWrap(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.Has("output")) return BadUsage(err, "wrap", "no output given (-o OUT.exe)");
    std::string output = options.Value("output");
    std::vector<BrandSetting> fromFile;
    Compression compression;
    pe::Result read = ReadSettingsFile(options, &fromFile);
    if (read.ok()) read = ReadCompression(options, fromFile, &compression);
    if (read.kind == pe::Refusal::MISUSE) return BadUsage(err, "wrap", read.text);
    if (!read.ok()) return Fail(err, "", read);
    uint16_t payloadId = compression.on ? pe::PAYLOAD_COMPRESSED_ID : pe::PAYLOAD_STORED_ID;
    std::string stubPath = FindStub(options);
    if (stubPath.empty()) return NoStub(err);
    MappedFile stubFile;  // a launcher given as the stub: its old payload is never read
    std::string why;
    if (!stubFile.Open(stubPath, &why)) return Fail(err, stubPath, "cannot be read: " + why);
    pe::Launcher stub;
    if (stubFile.size() > SIZE_MAX ||
        !pe::ReadLauncher(stubFile.data(), size_t(stubFile.size()), &stub, &why))
        return Fail(err, stubPath, "not a launcher stub: " + why);
    pe::Result branded = Brand(options, fromFile, &stub);
    if (!branded.ok()) return Fail(err, "", branded);
    if (!VerifiesAsLauncher(stub, &why)) return Fail(err, stubPath, why);
    std::vector<std::string> paths;
    std::vector<PackageFile> files;
    if (!PackagePaths(options.operands, &paths, &why)) return Fail(err, "", why);
    if (!CheckPackage(paths, &files, &why))
        return Fail(err, PackageSubject(options.operands, why), why);
    PackagePayload payload(files);
    pe::WrapPlan plan;
    // A compressed payload's size is known only once compressed: the stub is judged first.
    uint64_t plannedSize = compression.on ? uint64_t(lzma::HEADER_BYTES) : payload.Size();
    pe::Result planned = pe::PlanWrap(stub, plannedSize, &plan, payloadId);
    if (!planned.ok()) return RefusePlan(planned, options, stubPath, err);
    if (plan.signatureDropped)
        Warn(options, err, stubPath,
             "it is signed; a signature cannot stay valid in the output and is dropped: sign " +
                 output + " afterwards");
    paths.push_back(stubPath);
    why = CheckOutputPath(output, paths);
    if (!why.empty()) return Fail(err, output, why);
    CompressedPayload compressed;
    pe::PayloadSource* final = FinalPayload(options, compression, payload, &compressed, &why, err);
    if (!final) return Fail(err, PackageName(options.operands), why);
    if (compression.on && !(planned = pe::PlanWrap(stub, final->Size(), &plan, payloadId)).ok())
        return RefusePlan(planned, options, stubPath, err);
    Progress progress(err, ShowsProgress(options) && !compression.on, final->Size());
    ProgressPayload counted(*final, progress);
    bool written = WriteLauncherFile(output, plan, counted, &why);
    progress.Finish();
    if (!written) return Fail(err, output, why);
    // Only of a launcher written: a refusal alone is what a refused run has to say.
    WarnAboutPackage(options, files, err);
    Report(output, files.size(), payload.Size(), compression.on ? &compressed : nullptr, out);
    return EXIT_OK;
}

}  // namespace pack
