// The work of each command, without the command line: a request in, a result and what was done out.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lzma/lzma_header.h"
#include "pack/brand_settings.h"
#include "pack/work_sink.h"
#include "pe/pe_result.h"
#include "signature/file_signature.h"

namespace pack {

// create: a payload of `files`, in the order given, written to `output`.
struct CreateRequest {
    std::string output;
    std::vector<std::string> files;
};

struct Created {
    size_t entries = 0;
    uint64_t bytes = 0;
};

pe::Result CreatePayload(const CreateRequest& request, WorkSink& sink, Created* created);

// list: the entries of `file` (a launcher or a payload), printed as a table or as JSON.
struct ListRequest {
    std::string file;
    bool json = false;
};

// Prints the listing to `out`, also of a malformed payload, which is then refused.
pe::Result ListFile(const ListRequest& request, WorkSink& sink, std::ostream& out);

// wrap: the stub (or the one installed) with `package` (files, or one folder) as its payload,
// branded and compressed by the settings file's lines with `settings` over them.
struct WrapRequest {
    std::string output;
    std::string stub;          // "" for the one installed
    std::string settingsFile;  // "" for none
    std::vector<BrandSetting> settings;
    std::vector<std::string> package;
};

struct Wrapped {
    size_t entries = 0;
    uint64_t payloadBytes = 0;
    bool compressed = false;
    bool container = false;        // resource FILE 2, stored or compressed; else FILE 1 and 3
    uint64_t compressedBytes = 0;  // the container's, when compressed
    lzma::Header header = {};      // the container's, when compressed
};

pe::Result WrapLauncher(const WrapRequest& request, WorkSink& sink, Wrapped* wrapped);

// verify: whether the launcher accepts `file`, a launcher or a payload.
struct VerifyRequest {
    std::string file;
};

struct Verified {
    bool launcher = false;
    std::string checkedBy;  // how the payload was read and checked: "stored, each entry's ..."
    bool entriesChecked = false;  // its entries carry checksums (checked): false for the classic
                                  // layout without its resource FILE 3
    signature::FileSignature signature;  // a launcher's, read and checked
};

pe::Result VerifyFile(const VerifyRequest& request, WorkSink& sink, Verified* verified);

// extract: the entries of `file` written into `folder`, all of them or none.
struct ExtractRequest {
    std::string file;
    std::string folder;
    bool force = false;  // replace files of the entries' names already there
};

struct Extracted {
    size_t entries = 0;
    uint64_t bytes = 0;
    std::string folder;  // as the system's path names it
};

pe::Result ExtractFile(const ExtractRequest& request, WorkSink& sink, Extracted* extracted);

}  // namespace pack
