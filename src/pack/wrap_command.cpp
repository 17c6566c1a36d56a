// launcher-pack wrap: a new launcher from a prebuilt stub and a package, checked like create.
#include <filesystem>

#include "pack/brand_settings.h"
#include "pack/compress_settings.h"
#include "pack/compressed_package.h"
#include "pack/entry_warnings.h"
#include "pack/launcher_file.h"
#include "pack/payload_builder.h"
#include "pack/mapped_file.h"
#include "pack/output_file.h"
#include "pack/package_files.h"
#include "pack/sample_warnings.h"
#include "pack/work.h"
#include "pack/wrap_output.h"
#include "payload/entry_name.h"
#include "pe/pe_checksum.h"

namespace pack {

namespace {

// The branding of the settings file and the command line, applied to the stub's resources.
pe::Result Brand(const WrapRequest& request, const std::vector<BrandSetting>& fromFile,
                 pe::Launcher* stub) {
    Branding branding;
    pe::Result result = MakeBranding(fromFile, request.settings, &branding);
    if (result.ok() && !branding.Empty()) result = ApplyBranding(branding, stub);
    return result;
}

// The settings file's lines (none without one), and the compression they and the request ask.
pe::Result ReadSettings(const WrapRequest& request, std::vector<BrandSetting>* fromFile,
                        Compression* compression) {
    pe::Result read = request.settingsFile.empty()
                          ? pe::Done()
                          : ReadBrandSettings(request.settingsFile, fromFile);
    return read.ok() ? MakeCompression(*fromFile, request.settings, compression) : read;
}

// What verify checks of a launcher's resources, checked on the one about to be written.
pe::Result VerifiesAsLauncher(const pe::Launcher& launcher, const std::string& stubPath,
                              BrandingView* branding) {
    pe::Result read = ReadBranding(launcher, branding);
    return read.ok() ? read : RefuseAbout(stubPath, "its output would be refused: " + read.text);
}

// The stub given, or the first one installed where the tool looks for it; "" when none is.
std::string FindStub(const WrapRequest& request) {
    return request.stub.empty() ? DefaultStub() : request.stub;
}

pe::Result NoStub() {
    std::string places;
    for (const std::string& candidate : StubCandidates())
        places += (places.empty() ? "" : ", ") + candidate;
    return RefuseAbout(
        "", "no stub given and none found (looked for " + places + "); give --stub STUB.exe");
}

// The stub found, read and branded, and checked as verify would check its output; `branding`
// what the output will show.
pe::Result ReadStub(const WrapRequest& request, const std::vector<BrandSetting>& fromFile,
                    MappedFile* stubFile, pe::Launcher* stub, std::string* stubPath,
                    BrandingView* branding) {
    *stubPath = FindStub(request);
    if (stubPath->empty()) return NoStub();
    pe::Result opened = stubFile->Open(*stubPath);
    if (!opened.ok()) return RefuseAbout(*stubPath, "cannot be read: " + opened.text);
    pe::Result read = stubFile->size() > SIZE_MAX
                          ? pe::Refuse(pe::Refusal::TOO_LARGE, "too large to be read")
                          : pe::ReadLauncher(stubFile->data(), size_t(stubFile->size()), stub);
    // A signature read that no longer vouches says the bytes changed; one that cannot be read
    // says nothing of them, and is dropped with the rest.
    signature::FileSignature signed_ =
        read.ok() ? signature::ReadFileSignature(stub->image) : signature::FileSignature();
    if (read.ok() && signed_.present && signed_.read.ok()) read = CheckSignatureVouches(signed_);
    if (read.ok()) read = pe::Within("the file is damaged: ", pe::CheckChecksum(stub->image));
    if (!read.ok()) return RefuseAbout(*stubPath, "not a launcher stub: " + read.text, read.kind);
    pe::Result branded = Brand(request, fromFile, stub);
    return branded.ok() ? VerifiesAsLauncher(*stub, *stubPath, branding) : branded;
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

// The package's files, found and checked, the layout they take chosen, their checksums read.
pe::Result ReadPackage(const std::vector<std::string>& package, const std::string& program,
                       std::vector<std::string>* paths, std::vector<PackageFile>* files,
                       bool* container) {
    pe::Result found = PackagePaths(package, paths);
    if (!found.ok()) return found;
    pe::Result checked = CheckPackage(*paths, files, PackageFolder(package), container, program);
    if (!checked.ok()) return About(PackageSubject(package, checked.text), checked);
    pe::Result read = ChecksumFiles(files);
    return read.ok() ? read : RefuseAbout("", "cannot be wrapped: " + read.text);
}

// The checksum resource beside the classic layout, the stub's own (a launcher's) replaced; none
// beside the container, whose records carry theirs.
void PutChecksums(const std::vector<PackageFile>& files, bool container, pe::Launcher* stub) {
    pe::RemoveFileResource(stub, pe::CHECKSUMS_ID);
    if (!container) pe::PutFileResource(stub, pe::CHECKSUMS_ID, ChecksumResource(files));
}

// What the launcher takes from the package but Windows will not do as meant: a program that
// will not start, a name that is not ASCII in the classic layout, a file the system kept there
// for itself; and an installer plainly of a kind that waits for a person, wrapped without its
// silent switch.
void WarnAboutPackage(const std::vector<PackageFile>& files, bool container,
                      const BrandingView& branding, WorkSink& sink) {
    WarnAboutSystemFiles(files, sink);
    for (const PackageFile& f : files) {
        std::string why = container ? "" : NonAsciiNameWarning(f.name);
        if (!why.empty()) sink.Warning(f.path, why);
        MappedFile installer;
        if (!IsInstallerEntry(f.name, branding.Program()) || !installer.Open(f.path).ok()) continue;
        // A package is msiexec's to start; only a program's headers are the loader's.
        why = payload::IsInstallerPackageName(f.name.c_str())
                  ? ""
                  : InstallerWarning(installer.data(), installer.size());
        if (!why.empty()) sink.Warning(f.path, why);
        const InstallerKind* kind = RecognisedInstaller(installer.data(), installer.size());
        if (kind && branding.silentArguments.empty())
            sink.Warning(f.path, MissingSilentSwitchWarning(*kind));
    }
}

// A refusal of the plan names the package when it is too large, and the way out where the
// package was to be stored; else it names the stub.
pe::Result RefusePlan(pe::Result planned, const WrapRequest& request, const std::string& stubPath,
                      bool stored) {
    bool tooLarge = planned.kind == pe::Refusal::TOO_LARGE;
    if (tooLarge && stored)
        planned.text += compress::CompressorAvailable()
                            ? "; use --compress: the launcher decodes a compressed package as it "
                              "writes it, so it may carry more than it can hold"
                            : "; compressed (--compress, by a launcher-pack built with liblzma) "
                              "it may fit";
    return About(tooLarge ? PackageName(request.package) : stubPath, planned);
}

// The payload as the launcher will hold it: stored, or compressed (with its progress).
pe::Result FinalPayload(const Compression& compression, PackagePayload& stored,
                        CompressedPayload* compressed, WorkSink& sink, const std::string& subject,
                        pe::PayloadSource** final) {
    *final = &stored;
    if (!compression.on) return pe::Done();
    *final = compressed;
    return compressed->Compress(stored, compression.settings, sink, subject);
}

// What was wrapped: the entries, and how the payload was compressed.
void Describe(size_t entries, uint64_t payloadBytes, const CompressedPayload* compressed,
              bool container, Wrapped* wrapped) {
    wrapped->entries = entries;
    wrapped->container = container;
    wrapped->payloadBytes = payloadBytes;
    wrapped->compressed = compressed != nullptr;
    if (!compressed) return;
    wrapped->compressedBytes = compressed->Size();
    wrapped->header = compressed->header();
}

}  // namespace

pe::Result WrapLauncher(const WrapRequest& request, WorkSink& sink, Wrapped* wrapped) {
    const std::string& output = request.output;
    if (output.empty()) return pe::Refuse(pe::Refusal::MISUSE, "no output given (-o OUT.exe)");
    std::vector<BrandSetting> fromFile;
    Compression compression;
    pe::Result result = ReadSettings(request, &fromFile, &compression);
    if (!result.ok()) return result;
    MappedFile stubFile;  // a launcher given as the stub: its old payload is never read
    pe::Launcher stub;
    std::string stubPath;
    BrandingView branding;
    if (!(result = ReadStub(request, fromFile, &stubFile, &stub, &stubPath, &branding)).ok())
        return result;
    std::vector<std::string> paths;
    std::vector<PackageFile> files;
    bool container = false;
    if (!(result = ReadPackage(request.package, branding.Program(), &paths, &files, &container))
             .ok())
        return result;
    // A compressed payload is always the container's; the classic layout is stored only.
    container = container || compression.on;
    uint16_t payloadId = container ? pe::PAYLOAD_COMPRESSED_ID : pe::PAYLOAD_STORED_ID;
    PutChecksums(files, container, &stub);
    PackagePayload payload(files, !container       ? CLASSIC_RECORDS
                                  : compression.on ? CONTAINER_BODY
                                                   : STORED_CONTAINER);
    pe::WrapPlan plan;
    // A compressed payload's size is known only once compressed: the stub is judged first.
    uint64_t plannedSize = compression.on ? uint64_t(lzma::HEADER_BYTES) : payload.Size();
    pe::Result planned = pe::PlanWrap(stub, plannedSize, &plan, payloadId);
    if (!planned.ok()) return RefusePlan(planned, request, stubPath, !compression.on);
    if (plan.signatureDropped)
        sink.Warning(stubPath,
                     "it is signed; a signature cannot stay valid in the output and is dropped: "
                     "sign " +
                         output + " afterwards");
    paths.push_back(stubPath);
    pe::Result placeable = CheckOutputPath(output, paths);
    if (!placeable.ok()) return About(output, placeable);
    CompressedPayload compressed;
    pe::PayloadSource* final = nullptr;
    pe::Result made =
        FinalPayload(compression, payload, &compressed, sink, PackageName(request.package), &final);
    if (!made.ok()) return RefuseAbout(PackageName(request.package), made.text);
    if (compression.on && !(planned = pe::PlanWrap(stub, final->Size(), &plan, payloadId)).ok())
        return RefusePlan(planned, request, stubPath, false);
    ProgressRun progress(sink, output, "writing", final->Size());
    ProgressPayload counted(*final, progress);
    pe::Result written = WriteLauncherFile(output, plan, counted);
    progress.Finish();
    if (!written.ok()) return written;
    // Only of a launcher written: a refusal alone is what a refused run has to say.
    WarnAboutPackage(files, container, branding, sink);
    WarnOfSample(branding, output, files, sink);
    Describe(files.size(), payload.Size(), compression.on ? &compressed : nullptr, container,
             wrapped);
    return pe::Done();
}

}  // namespace pack
