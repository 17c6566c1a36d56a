// The output file of wrap, written through a large buffer, and the stub's installed places.
#include "pack/wrap_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pack {

namespace fs = std::filesystem;

namespace {

enum { BUFFER_BYTES = 1 << 20 };

class FileSink : public pe::ByteSink {
  public:
    explicit FileSink(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {
        if (m_file) std::setvbuf(m_file, nullptr, _IOFBF, BUFFER_BYTES);
    }
    ~FileSink() override { Close(); }
    bool ok() const { return m_file != nullptr; }
    bool Write(const unsigned char* bytes, size_t size) override {
        return std::fwrite(bytes, 1, size, m_file) == size;
    }
    // Only the headers are patched, so the offset always fits a long.
    bool Patch(uint64_t offset, const unsigned char* bytes, size_t size) override {
        return std::fseek(m_file, long(offset), SEEK_SET) == 0 && Write(bytes, size);
    }
    bool Close() {
        if (!m_file) return true;
        bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        return closed;
    }

  private:
    std::FILE* m_file;
};

fs::path ToolDirectory() {
#ifdef _WIN32
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return fs::path(std::string(path, length)).parent_path();
#else
    std::error_code code;
    return fs::read_symlink("/proc/self/exe", code).parent_path();
#endif
}

}  // namespace

bool WriteLauncherFile(const std::string& path, const pe::WrapPlan& plan,
                       pe::PayloadSource& payload, std::string* why) {
    std::string partial = path + ".partial";
    FileSink sink(partial);
    bool written = sink.ok() && pe::WriteWrapped(plan, payload, sink, why);
    if (!sink.ok()) *why = std::string("cannot be created: ") + std::strerror(errno);
    if (!sink.Close() && written) {
        written = false;
        *why = std::string("cannot be written: ") + std::strerror(errno);
    }
    std::error_code code;
    if (written) fs::rename(partial, path, code);
    if (written && code) {
        written = false;
        *why = code.message();
    }
    if (!written) fs::remove(partial, code);
    return written;
}

std::vector<std::string> StubCandidates() {
    fs::path tool = ToolDirectory();
    return {(tool / "launcher-stub.exe").string(),
            (tool.parent_path() / "share" / "launcher-pack" / "launcher-stub.exe").string()};
}

}  // namespace pack
