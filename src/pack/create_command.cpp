// launcher-pack create: a payload from files, refused whole when the launcher would refuse it.
#include "cli/cli.h"
#include "cli/progress.h"
#include "pack/printable.h"
#include "pack/output_file.h"
#include "pack/package_files.h"

namespace pack {

int RunCreate(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.Has("output")) return BadUsage(err, "create", "no output given (-o OUT)");
    std::string output = options.Value("output");
    std::vector<PackageFile> files;
    std::string why;
    if (!CheckPackage(options.operands, &files, &why)) return Fail(err, "", why);
    PackagePayload payload(files);
    if (payload.Size() > MAX_PAYLOAD_BYTES)
        return Fail(err, "",
                    "the package is too large (its payload takes " +
                        std::to_string(pe::MiBOf(payload.Size())) +
                        " MiB): " + pe::MemoryLimitText());
    why = CheckOutputPath(output, options.operands);
    if (!why.empty()) return Fail(err, output, why);
    Progress progress(err, ShowsProgress(options), payload.Size());
    auto body = [&](OutputFile& file, std::string* failure) {
        ProgressSink counted(file, progress);
        return payload.WriteTo(counted, failure);
    };
    bool written = WriteOutput(output, body, &why);
    progress.Finish();
    if (!written) return Fail(err, output, why);
    out << "wrote " << Printable(output) << ": " << files.size() << " entries, " << payload.Size()
        << " bytes\n";
    return EXIT_OK;
}

}  // namespace pack
