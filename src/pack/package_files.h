// A package on disk for wrap: its files checked as create checks them, then streamed as payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/launcher_image.h"
#include "image/loadable.h"
#include "pack/payload_builder.h"
#include "pe/pe_result.h"

namespace pack {

// The largest payload: a launcher, and so its payload, must load in 32-bit Windows.
const uint64_t MAX_PAYLOAD_BYTES = pe::MAX_LAUNCHER_MEMORY;

struct PackageFile {
    std::string path;
    std::string name;  // the entry's name: the file's own name
    uint64_t size;
};

// The files that `args` name: the FILEs in the order given, or the files of one directory in
// the order of their names. Refuses a directory that cannot be read.
pe::Result PackagePaths(const std::vector<std::string>& args, std::vector<std::string>* paths);

// Each file must be a readable regular file, not empty, below 4 GiB and a valid entry whose name
// the entry-name rule takes, and the list must be one the launcher accepts, with no two names one
// file on Windows; otherwise it is refused.
// `program` is the entry the launcher runs, of which there must be exactly one.
pe::Result CheckPackage(const std::vector<std::string>& paths, std::vector<PackageFile>* files,
                        const std::string& program = INSTALLER_ENTRY);

class WorkSink;

// A warning for each file of the package that a system kept there for itself (a .DS_Store, a
// Thumbs.db): packed as asked, but most likely by mistake.
void WarnAboutSystemFiles(const std::vector<PackageFile>& files, WorkSink& sink);

// The package's records and end marker, read from the files as they are written out.
class PackagePayload : public pe::PayloadSource {
  public:
    explicit PackagePayload(const std::vector<PackageFile>& files) : m_files(files) {}
    uint64_t Size() const override;
    bool WriteTo(pe::ByteSink& sink, std::string* why) override;

  private:
    bool WriteFile(const PackageFile& file, pe::ByteSink& sink, std::string* why);

    const std::vector<PackageFile>& m_files;
};

}  // namespace pack
