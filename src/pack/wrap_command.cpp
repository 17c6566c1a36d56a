// launcher-pack wrap: a new launcher from a prebuilt stub and a package, checked like create.
#include <filesystem>

#include "pack/cli.h"
#include "pack/file_io.h"
#include "pack/package_files.h"
#include "pack/wrap_output.h"

namespace pack {

namespace {

struct WrapArgs {
    std::string out;
    std::string stub;
    std::vector<std::string> package;
};

bool ParseWrapArgs(const std::vector<std::string>& args, WrapArgs* parsed, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            parsed->out = args[++i];
        } else if (args[i] == "--stub" && i + 1 < args.size()) {
            parsed->stub = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            err << "launcher-pack wrap: unknown or incomplete option '" << args[i] << "'\n";
            return false;
        } else {
            parsed->package.push_back(args[i]);
        }
    }
    if (!parsed->out.empty() && !parsed->package.empty()) return true;
    err << "Usage: launcher-pack wrap -o OUT.exe [--stub STUB.exe] FILE...|DIR\n";
    return false;
}

// The stub given, or the first one installed where the tool looks for it.
bool FindStub(WrapArgs* parsed, std::ostream& err) {
    if (!parsed->stub.empty()) return true;
    std::error_code code;
    for (const std::string& candidate : StubCandidates()) {
        if (!std::filesystem::is_regular_file(candidate, code)) continue;
        parsed->stub = candidate;
        return true;
    }
    err << "launcher-pack wrap: no stub given and none installed (looked for "
        << StubCandidates()[0] << " and " << StubCandidates()[1] << "); give --stub STUB.exe\n";
    return false;
}

int Refuse(std::ostream& err, const std::string& what, const std::string& why) {
    err << "launcher-pack wrap: " << what << why << '\n';
    return EXIT_BAD_INPUT;
}

}  // namespace

int RunWrap(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    WrapArgs parsed;
    if (!ParseWrapArgs(args, &parsed, err)) return EXIT_BAD_USAGE;
    if (!FindStub(&parsed, err)) return EXIT_BAD_INPUT;
    std::vector<unsigned char> stubBytes;
    std::string why;
    if (!ReadWholeFile(parsed.stub, &stubBytes, &why))
        return Refuse(err, parsed.stub + ": cannot be read: ", why);
    pe::Launcher stub;
    if (!pe::ReadLauncher(stubBytes.data(), stubBytes.size(), &stub, &why))
        return Refuse(err, parsed.stub + ": not a launcher stub: ", why);
    std::vector<PackageFile> files;
    if (!FindPackage(parsed.package, &files, &why)) return Refuse(err, "", why);
    PackagePayload payload(files);
    pe::WrapPlan plan;
    if (!pe::PlanWrap(stub, payload.Size(), &plan, &why))
        return Refuse(err, parsed.stub + ": ", why);
    if (plan.signatureDropped)
        err << "launcher-pack wrap: warning: " << parsed.stub << " is signed; a signature "
            << "cannot stay valid in the output and is dropped: sign " << parsed.out
            << " afterwards\n";
    if (!WriteLauncherFile(parsed.out, plan, payload, &why))
        return Refuse(err, parsed.out + ": ", why);
    out << "wrote " << parsed.out << ": " << files.size() << " entries, " << payload.Size()
        << " payload bytes\n";
    return EXIT_OK;
}

}  // namespace pack
