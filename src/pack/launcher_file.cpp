// Telling a launcher from a raw payload, and taking the payload out of a launcher.
#include "pack/launcher_file.h"

#include "pack/file_io.h"
#include "pe/pe_wrap.h"

namespace pack {

bool LooksLikeLauncher(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    uint64_t pe = pe::Read32(bytes.data() + 0x3C);
    return pe + 4 <= bytes.size() && pe::Read32(bytes.data() + pe) == 0x00004550;
}

bool KeepPayload(std::vector<unsigned char>* bytes, std::string* why) {
    if (!LooksLikeLauncher(*bytes)) return true;
    pe::Launcher launcher;
    if (!pe::ReadLauncher(bytes->data(), bytes->size(), &launcher, why)) return false;
    uint32_t from = launcher.payload->fileOffset;
    bytes->erase(bytes->begin() + from + launcher.payload->dataSize, bytes->end());
    bytes->erase(bytes->begin(), bytes->begin() + from);
    return true;
}

bool ReadPayloadFile(const std::string& path, const char* command,
                     std::vector<unsigned char>* bytes, bool* launcher, std::ostream& err) {
    std::string why;
    if (!ReadWholeFile(path, bytes, &why)) {
        err << "launcher-pack " << command << ": " << path << ": cannot be read: " << why << '\n';
        return false;
    }
    if (launcher) *launcher = LooksLikeLauncher(*bytes);
    if (KeepPayload(bytes, &why)) return true;
    err << "launcher-pack " << command << ": " << path << ": broken launcher: " << why << '\n';
    return false;
}

}  // namespace pack
