// Telling a launcher from a raw payload, and taking the payload out of a launcher.
#include "pack/launcher_file.h"

#include "pack/cli.h"
#include "pack/file_io.h"
#include "payload/payload_walk.h"
#include "pe/pe_wrap.h"

namespace pack {

namespace {

// "" when the bytes begin with the end marker or a whole record, else why they cannot.
std::string FirstRecordFault(const std::vector<unsigned char>& bytes) {
    payload::Walker walker(bytes.data(), uint32_t(bytes.size()));
    payload::Record record;
    payload::WalkResult result = walker.Next(&record);
    bool whole = result == payload::WALK_END || result == payload::WALK_RECORD;
    return whole ? "" : payload::DescribeWalkResult(result);
}

}  // namespace

bool LooksLikeLauncher(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    uint64_t pe = pe::Read32(bytes.data() + 0x3C);
    return pe + 4 <= bytes.size() && pe::Read32(bytes.data() + pe) == 0x00004550;
}

bool KeepPayload(std::vector<unsigned char>* bytes, std::string* why) {
    if (!LooksLikeLauncher(*bytes)) {
        *why = FirstRecordFault(*bytes);
        if (!why->empty())
            *why = "neither a launcher nor a payload (as a payload, record 1 at offset 0: " + *why +
                   ")";
        return why->empty();
    }
    pe::Launcher launcher;
    if (!pe::ReadLauncher(bytes->data(), bytes->size(), &launcher, why)) {
        *why = "broken launcher: " + *why;
        return false;
    }
    uint32_t from = launcher.payload->fileOffset;
    bytes->erase(bytes->begin() + from + launcher.payload->dataSize, bytes->end());
    bytes->erase(bytes->begin(), bytes->begin() + from);
    return true;
}

bool ReadPayloadFile(const std::string& path, std::vector<unsigned char>* bytes, bool* launcher,
                     std::ostream& err) {
    std::string why;
    bool read = ReadWholeFile(path, bytes, &why);
    if (!read) why = "cannot be read: " + why;
    if (launcher) *launcher = LooksLikeLauncher(*bytes);
    if (read && KeepPayload(bytes, &why)) return true;
    Fail(err, path, why);
    return false;
}

}  // namespace pack
