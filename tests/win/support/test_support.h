// Test helpers for the Windows tree: payload bytes, a module that carries them as resource
// "FILE" 1, a private temporary directory, and whole-file reads and writes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "pack/payload_builder.h"
#include "platform/os.h"
#include "shipped_layout.h"

namespace test_support {

using Bytes = std::vector<unsigned char>;
using pack::PackEntry;

// A job holding `process` that ends it, and what it starts, once the job's handle is closed
// (also when this process dies); null if it could not be made.
HANDLE KillOnCloseJob(HANDLE process);

// The bytes of a text, without its NUL.
Bytes BytesOf(const std::string& text);

// `size` bytes counting through 0..250, so a piece out of place or missing changes them.
Bytes PatternBytes(size_t size);

// Payload bytes: the records of entries in order, then the end marker. Checks nothing.
using pack::BuildPayload;

// Adds (or replaces) resource "FILE" `id` (1, or 2 for a compressed payload) holding `payload`
// in the module file at `path`.
bool AddPayloadResource(const std::string& path, const Bytes& payload, int id = 1);

// A copy of the small host module (payload_host.dll, beside the test executable), loaded as
// data and made the framework's resource handle for the object's life. The default one
// carries no payload resource at all. Make it before pointing TMP elsewhere: writing a
// module's resources needs the temporary directory.
class PayloadModule {
  public:
    PayloadModule();
    explicit PayloadModule(const Bytes& payload, int id = 1);
    ~PayloadModule();
    PayloadModule(const PayloadModule&) = delete;
    PayloadModule& operator=(const PayloadModule&) = delete;

    bool ok() const { return m_module != nullptr; }
    HMODULE module() const { return m_module; }

  private:
    void Load(const Bytes* payload, int id);

    std::string m_path;
    HMODULE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
};

// Sets TMP and TEMP of this process to `value` (which GetTempPathA then reports), and puts
// the earlier values back at the end of its life.
class ScopedTempEnvironment {
  public:
    explicit ScopedTempEnvironment(const std::string& value);
    ~ScopedTempEnvironment();
    ScopedTempEnvironment(const ScopedTempEnvironment&) = delete;
    ScopedTempEnvironment& operator=(const ScopedTempEnvironment&) = delete;

  private:
    bool m_hadTmp, m_hadTemp;
    std::string m_tmp, m_temp;
};

// A new, empty directory made the process's TMP and TEMP; at the end of its life the
// environment is put back and the directory is removed with everything in it.
// `parent` (default: the system's temporary directory) is where it is made.
class ScopedTempDir {
  public:
    explicit ScopedTempDir(const std::string& parent = "");
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    bool ok() const { return !m_path.empty(); }
    // The directory, ending in a backslash.
    const std::string& path() const { return m_path; }
    // The path of `name` inside it.
    std::string PathOf(const std::string& name) const { return m_path + name; }

  private:
    std::string m_path;
    ScopedTempEnvironment* m_environment = nullptr;
};

// Puts `fake` in force as the platform seam for the object's life, then the real Os again.
class ScopedOs {
  public:
    explicit ScopedOs(platform::Os* fake) { platform::SetOs(fake); }
    ~ScopedOs() { platform::SetOs(nullptr); }
    ScopedOs(const ScopedOs&) = delete;
    ScopedOs& operator=(const ScopedOs&) = delete;
};

// The names in a directory (not "." or ".."), sorted.
std::vector<std::string> ListDirectory(const std::string& directory);

// Removes a directory and everything in it, read-only files too.
void RemoveTree(const std::string& directory);

// Texts between the ANSI code page and wide characters; UTF-8 for texts outside the code page.
std::wstring Widen(const std::string& ansi);
std::string Narrow(const std::wstring& wide);
std::wstring WidenUtf8(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// Whether `folder` is a launcher's run folder inside `temp` (both ending in a backslash):
// "~lp", five hex digits, a backslash.
bool IsRunFolderIn(const std::string& temp, const std::string& folder);
// The one run folder in `temp`, with its backslash; empty when there is not exactly one.
std::string RunFolderIn(const std::string& temp);

bool FileExists(const std::string& path);
// The whole content of a file; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);

}  // namespace test_support
