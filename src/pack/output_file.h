// A new file that appears at its path only when whole: written under a unique name created
// exclusively in the same folder, then renamed onto the path.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image/launcher_image.h"
#include "pe/pe_result.h"

namespace pack {

// Refused as bad input when `path` cannot be an output: it exists and is neither a regular file
// nor a symbolic link (which is replaced, its target left alone), or it is one of `inputs`.
pe::Result CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs);

class OutputFile : public pe::ByteSink {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override;  // an output not committed is removed

    // Creates the unique file beside `path`; refused with why.
    pe::Result Create(const std::string& path);
    // Refused as "cannot be written: " and the system's reason.
    pe::Result Write(const unsigned char* bytes, size_t size) override;
    pe::Result Patch(uint64_t offset, const unsigned char* bytes, size_t size) override;
    // Closes the file, which stays under its unique name until Commit; refused with why, the
    // file removed.
    pe::Result Close();
    // Closes the file and renames it onto the path; over a file already there only when
    // `replace` is set. Refused with why, the file removed.
    pe::Result Commit(bool replace);

  private:
    pe::Result Fail(const std::string& what);
    void Discard();

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_temporary;
    int m_registration = -1;  // the temporary file's, for removal on a signal
};

#ifndef _WIN32
using RenameCall = int (*)(const char* from, const char* to);

// renameat2 with RENAME_NOREPLACE.
int RenameNoReplace(const char* from, const char* to);

// Renames `from` onto `to` unless something is there; where the file system cannot rename so
// (`rename` fails with EINVAL or ENOSYS) links `to` and unlinks `from` instead, which refuses
// to replace as well. On failure errno says why.
bool PlaceWithoutReplacing(const std::string& from, const std::string& to,
                           RenameCall rename = RenameNoReplace);
#endif

// Creates the output, has `body` write it, and renames it onto `path` (replacing a file there)
// when `body` succeeds; otherwise nothing of it is left, and the refusal says "PATH: why".
pe::Result WriteOutput(const std::string& path, const std::function<pe::Result(OutputFile&)>& body);

}  // namespace pack
