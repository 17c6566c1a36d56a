// Outputs created exclusively under a unique name beside their path, then renamed onto it.
#include "pack/output_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "pack/file_io.h"
#include "pack/temporary_files.h"
#include "pack/work_sink.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace pack {

namespace fs = std::filesystem;

namespace {

enum { BUFFER_BYTES = 1 << 20, NAME_ATTEMPTS = 100, BASE_BYTES = 16 };

std::string Reason() { return std::strerror(errno); }

#ifdef _WIN32
unsigned long ProcessId() { return GetCurrentProcessId(); }

// A new file that is not there yet; never one that exists, whatever it is.
int CreateExclusive(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

std::FILE* StreamOf(int descriptor) {
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (!stream) _close(descriptor);
    return stream;
}

bool Place(const std::string& from, const std::string& to, bool replace) {
    if (MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
    DWORD error = GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    return false;
}
#else
unsigned long ProcessId() { return ::getpid(); }

// A new file that is not there yet; never a link planted at its name.
int CreateExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::FILE* StreamOf(int descriptor) {
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (!stream) ::close(descriptor);
    return stream;
}

bool Place(const std::string& from, const std::string& to, bool replace) {
    if (replace) return std::rename(from.c_str(), to.c_str()) == 0;
    return PlaceWithoutReplacing(from, to);
}
#endif

std::string Hex(unsigned long long value) {
    const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

// A short name for the new file beside `path` that no other run picks at the same moment: at
// most 16 bytes of the output's name (never half a UTF-8 character), so that any name the file
// system takes as the output's leaves room for it.
std::string TemporaryName(const std::string& path, int attempt) {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path output(path);
    std::string base = output.filename().string();
    size_t keep = std::min<size_t>(base.size(), BASE_BYTES);
    while (keep > 0 && keep < base.size() && (base[keep] & 0xC0) == 0x80) --keep;
    std::string name = "." + base.substr(0, keep) + "." + Hex(ProcessId()) + "-" +
                       Hex(ticks % 0x1000000) + "-" + std::to_string(attempt) + ".partial";
    return (output.parent_path() / name).string();
}

}  // namespace

#ifndef _WIN32
int RenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

bool PlaceWithoutReplacing(const std::string& from, const std::string& to, RenameCall rename) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A new link refuses to replace a file too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}
#endif

pe::Result CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs) {
    std::error_code code;
    fs::file_type type = fs::symlink_status(path, code).type();
    // A path that cannot even be looked at fails at its creation, with the system's reason.
    if (type == fs::file_type::none || type == fs::file_type::not_found ||
        type == fs::file_type::symlink)
        return pe::Done();
    if (type != fs::file_type::regular)
        return pe::BadInput(std::string("cannot be the output: it is ") + DescribeFileType(type));
    for (const std::string& input : inputs) {
        if (fs::equivalent(path, input, code))
            return pe::BadInput("cannot be the output: it is also an input (" + input + ")");
    }
    return pe::Done();
}

pe::Result WriteOutput(const std::string& path,
                       const std::function<pe::Result(OutputFile&)>& body) {
    OutputFile file;
    pe::Result made = file.Create(path);
    if (made.ok()) made = body(file);
    if (made.ok()) made = file.Commit(true);
    return made.ok() ? made : RefuseAbout(path, made.text);
}

OutputFile::~OutputFile() { Discard(); }

pe::Result OutputFile::Create(const std::string& path) {
    m_path = path;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string name = TemporaryName(path, attempt);
        SignalsHeld held;  // until the new file is registered for removal
        int descriptor = CreateExclusive(name);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return Fail("cannot be created: " + Reason());
        m_temporary = name;
        m_registration = RegisterTemporary(name);
        m_file = StreamOf(descriptor);
        if (m_registration < 0) return Fail("cannot be created: too many temporary files at once");
        if (!m_file) return Fail("cannot be created: " + Reason());
        std::setvbuf(m_file, nullptr, _IOFBF, BUFFER_BYTES);
        return pe::Done();
    }
    return Fail("cannot be created: every name for its temporary file is taken");
}

pe::Result OutputFile::Write(const unsigned char* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, m_file) == size) return pe::Done();
    return pe::BadInput("cannot be written: " + Reason());
}

// Only the headers are patched, so the offset always fits a long.
pe::Result OutputFile::Patch(uint64_t offset, const unsigned char* bytes, size_t size) {
    if (std::fseek(m_file, long(offset), SEEK_SET) != 0)
        return pe::BadInput("the output cannot be written");
    return Write(bytes, size);
}

pe::Result OutputFile::Close() {
    if (!m_file) return pe::Done();
    bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed ? pe::Done() : Fail("cannot be written: " + Reason());
}

pe::Result OutputFile::Commit(bool replace) {
    pe::Result closed = Close();
    if (!closed.ok()) return closed;
    SignalsHeld held;  // the file is placed and forgotten as one
    if (!Place(m_temporary, m_path, replace))
        return Fail(errno == EEXIST ? "already exists" : "cannot be replaced: " + Reason());
    m_temporary.clear();
    ForgetTemporary(m_registration);
    m_registration = -1;
    return pe::Done();
}

// Why the output failed, the file removed; the caller's refusal names the path.
pe::Result OutputFile::Fail(const std::string& what) {
    Discard();
    return pe::BadInput(what);
}

void OutputFile::Discard() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    SignalsHeld held;
    if (!m_temporary.empty()) std::remove(m_temporary.c_str());
    m_temporary.clear();
    ForgetTemporary(m_registration);
    m_registration = -1;
}

}  // namespace pack
