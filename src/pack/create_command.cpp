// launcher-pack create: a payload from files, refused whole when the launcher would refuse it.
#include "pack/output_file.h"
#include "pack/package_files.h"
#include "pack/work.h"

namespace pack {

pe::Result CreatePayload(const CreateRequest& request, WorkSink& sink, Created* created) {
    const std::string& output = request.output;
    if (output.empty()) return pe::Refuse(pe::Refusal::MISUSE, "no output given (-o OUT)");
    std::vector<PackageFile> files;
    pe::Result checked = CheckPackage(request.files, &files);
    if (!checked.ok()) return checked;
    PackagePayload payload(files);
    if (payload.Size() > MAX_PAYLOAD_BYTES)
        return pe::Refuse(pe::Refusal::TOO_LARGE, "the package is too large (its payload takes " +
                                                      std::to_string(pe::MiBOf(payload.Size())) +
                                                      " MiB): " + pe::MemoryLimitText());
    pe::Result placeable = CheckOutputPath(output, request.files);
    if (!placeable.ok()) return About(output, placeable);
    ProgressRun progress(sink, output, "writing", payload.Size());
    auto body = [&](OutputFile& file) {
        ProgressSink counted(file, progress);
        return payload.WriteTo(counted);
    };
    pe::Result written = WriteOutput(output, body);
    progress.Finish();
    if (!written.ok()) return written;
    WarnAboutSystemFiles(files, sink);
    created->entries = files.size();
    created->bytes = payload.Size();
    return pe::Done();
}

}  // namespace pack
