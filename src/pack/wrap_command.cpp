// launcher-pack wrap: a new launcher from a prebuilt stub and a package, checked like create.
#include <filesystem>

#include "cli/cli.h"
#include "cli/progress.h"
#include "pack/brand_settings.h"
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
bool Brand(const Options& options, pe::Launcher* stub, std::string* why) {
    std::vector<BrandSetting> fromFile;
    if (options.Has("settings") && !ReadBrandSettings(options.Value("settings"), &fromFile, why))
        return false;
    Branding branding;
    if (!MakeBranding(fromFile, CommandLineBranding(options), &branding, why)) return false;
    return branding.Empty() || ApplyBranding(branding, stub, why);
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

}  // namespace

int RunWrap(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.Has("output")) return BadUsage(err, "wrap", "no output given (-o OUT.exe)");
    std::string output = options.Value("output");
    std::string stubPath = FindStub(options);
    if (stubPath.empty()) return NoStub(err);
    MappedFile stubFile;  // a launcher given as the stub: its old payload is never read
    std::string why;
    if (!stubFile.Open(stubPath, &why)) return Fail(err, stubPath, "cannot be read: " + why);
    pe::Launcher stub;
    if (stubFile.size() > SIZE_MAX ||
        !pe::ReadLauncher(stubFile.data(), size_t(stubFile.size()), &stub, &why))
        return Fail(err, stubPath, "not a launcher stub: " + why);
    if (!Brand(options, &stub, &why)) return Fail(err, "", why);
    if (!VerifiesAsLauncher(stub, &why)) return Fail(err, stubPath, why);
    std::vector<std::string> paths;
    std::vector<PackageFile> files;
    if (!PackagePaths(options.operands, &paths, &why)) return Fail(err, "", why);
    if (!CheckPackage(paths, &files, &why))
        return Fail(err, PackageSubject(options.operands, why), why);
    PackagePayload payload(files);
    pe::WrapPlan plan;
    if (!pe::PlanWrap(stub, payload.Size(), &plan, &why))
        return Fail(err, plan.packageTooLarge ? PackageName(options.operands) : stubPath, why);
    if (plan.signatureDropped)
        Warn(options, err, stubPath,
             "it is signed; a signature cannot stay valid in the output and is dropped: sign " +
                 output + " afterwards");
    paths.push_back(stubPath);
    why = CheckOutputPath(output, paths);
    if (!why.empty()) return Fail(err, output, why);
    Progress progress(err, ShowsProgress(options), payload.Size());
    ProgressPayload counted(payload, progress);
    bool written = WriteLauncherFile(output, plan, counted, &why);
    progress.Finish();
    if (!written) return Fail(err, output, why);
    // Only of a launcher written: a refusal alone is what a refused run has to say.
    WarnAboutPackage(options, files, err);
    out << "wrote " << output << ": " << files.size() << " entries, " << payload.Size()
        << " payload bytes\n";
    return EXIT_OK;
}

}  // namespace pack
