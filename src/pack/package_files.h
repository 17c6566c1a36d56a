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
    // The entry's name: the file's own name, or its path under the package's folder with '\\'
    // between folders.
    std::string name;
    uint64_t size;
    uint32_t crc = 0;  // of the name and the data, once Checksum read it
};

// The files that `args` name: the FILEs in the order given, or the files of one directory and
// its folders, in the order of their paths. Refuses a directory that cannot be read.
pe::Result PackagePaths(const std::vector<std::string>& args, std::vector<std::string>* paths);

// Each file must be a readable regular file below 4 GiB; in the classic layout (a flat package
// of at most 32 files, none empty, every name ASCII and one the layout takes) the rules of
// create, else the container's: at most 65,535 entries, each part of each name a plain
// Windows name. The list must hold one entry named as the program to run, with no two names one
// file on Windows; otherwise it is refused. `root` is the folder the paths were found in ("" for
// files given), which the names are taken under; `container` says which layout the package takes.
// `program` is the entry the launcher runs (setup.exe unless wrap names another).
pe::Result CheckPackage(const std::vector<std::string>& paths, std::vector<PackageFile>* files,
                        const std::string& root = "", bool* container = nullptr,
                        const std::string& program = INSTALLER_ENTRY);

class WorkSink;

// A warning for each file of the package that a system kept there for itself (a .DS_Store, a
// Thumbs.db): packed as asked, but most likely by mistake.
void WarnAboutSystemFiles(const std::vector<PackageFile>& files, WorkSink& sink);

// Reads each file once for its checksum (its name's bytes, then its data); refused with why.
pe::Result ChecksumFiles(std::vector<PackageFile>* files);

// How the package's records are laid out.
enum PackageLayout {
    CLASSIC_RECORDS,   // resource FILE 1
    CONTAINER_BODY,    // the container's records, to be compressed
    STORED_CONTAINER,  // the container's header and records, resource FILE 2
};

// The package's records and end, read from the files as they are written out; the container's
// need each file's checksum (ChecksumFiles) first, and refuse a file whose bytes changed since.
class PackagePayload : public pe::PayloadSource {
  public:
    explicit PackagePayload(const std::vector<PackageFile>& files,
                            PackageLayout layout = CLASSIC_RECORDS)
        : m_files(files), m_layout(layout) {}
    uint64_t Size() const override;
    pe::Result WriteTo(pe::ByteSink& sink) override;

  private:
    pe::Result WriteFile(const PackageFile& file, pe::ByteSink& sink);

    const std::vector<PackageFile>& m_files;
    PackageLayout m_layout;
};

// The classic layout's checksums as their resource (FILE 3) holds them.
std::vector<unsigned char> ChecksumResource(const std::vector<PackageFile>& files);

}  // namespace pack
