// The output file of wrap, and the places where the stub is installed.
#include "pack/wrap_output.h"

#include <filesystem>
#include <system_error>

#include "pack/output_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pack {

namespace fs = std::filesystem;

namespace {

// Writes a planned launcher through WriteOutput, and finds the stub by testing a few places in
// order of preference, the first ones derived from the running executable's folder.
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

pe::Result WriteLauncherFile(const std::string& path, const pe::WrapPlan& plan,
                             pe::PayloadSource& payload) {
    return WriteOutput(path,
                       [&](OutputFile& file) { return pe::WriteWrapped(plan, payload, file); });
}

std::vector<std::string> StubCandidates() {
    fs::path tool = ToolDirectory();
    // A tool in /opt/x/bin looks in that folder first, then for
    // /opt/x/share/launcher-pack/launcher-stub.exe.
    return {
        (tool / "launcher-stub.exe").string(),
        (tool.parent_path() / "share" / "launcher-pack" / "launcher-stub.exe").string(),
#ifdef LAUNCHER_BUILD_STUB
        LAUNCHER_BUILD_STUB,
#endif
    };
}

std::string DefaultStub() {
    std::error_code code;
    for (const std::string& candidate : StubCandidates()) {
        // With an error_code a candidate that is missing or cannot be examined counts as no file
        // instead of throwing, so the search goes on to the next.
        if (fs::is_regular_file(candidate, code)) return candidate;
    }
    return "";
}

}  // namespace pack
