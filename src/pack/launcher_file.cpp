// Telling a launcher from a raw payload, and finding the payload inside a launcher.
#include "pack/launcher_file.h"

#include <algorithm>
#include <cstdint>

#include "cli/cli.h"
#include "image/launcher_image.h"
#include "image/loadable.h"
#include "payload/payload_walk.h"
#include "pe/pe_bytes.h"

namespace pack {

namespace {

// "" when the bytes begin with the end marker or a whole record, else why they cannot.
std::string FirstRecordFault(const unsigned char* bytes, uint64_t size) {
    // The walk's offsets are 32-bit; a larger file is refused later as more than a launcher holds.
    payload::Walker walker(bytes, uint32_t(std::min<uint64_t>(size, UINT32_MAX)));
    payload::Record record;
    payload::WalkResult result = walker.Next(&record);
    bool whole = result == payload::WALK_END || result == payload::WALK_RECORD;
    return whole ? "" : payload::DescribeWalkResult(result);
}

}  // namespace

bool LooksLikeLauncher(const unsigned char* bytes, uint64_t size) {
    // The size test has to come first: the field at 0x3C ends at byte 64, so a shorter file, or an
    // empty one with null data, is never read.
    if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    pe::ByteReader file(bytes, size_t(std::min<uint64_t>(size, SIZE_MAX)));
    // Held in 64 bits so that adding 4 cannot wrap: an offset of 0xFFFFFFFE gives 0x100000002, and
    // a smaller file is turned down before the signature is read.
    uint64_t pe = file.U32At(0x3C);
    return pe + 4 <= size && file.U32At(size_t(pe)) == 0x00004550;
}

bool FindPayload(const unsigned char* bytes, uint64_t size, uint64_t* offset, uint64_t* length,
                 std::string* why, bool* compressed) {
    *offset = 0;
    *length = size;
    if (!LooksLikeLauncher(bytes, size)) {
        *why = FirstRecordFault(bytes, size);
        if (!why->empty())
            *why = "neither a launcher nor a payload (as a payload, record 1 at offset 0: " + *why +
                   ")";
        // An empty reason means success: offset and length still span the whole file, and
        // `compressed` keeps the value the caller gave it.
        return why->empty();
    }
    pe::Launcher launcher;
    if (size > SIZE_MAX || !pe::ReadLauncher(bytes, size_t(size), &launcher, why)) {
        *why = "broken launcher: " + *why;
        return false;
    }
    bool isCompressed = launcher.payloadId == pe::PAYLOAD_COMPRESSED_ID;
    // A caller that passes no `compressed` could not tell a container from plain records, so the
    // container is refused.
    if (isCompressed && !compressed) {
        *why = "a compressed launcher, whose payload is not read here";
        return false;
    }
    if (compressed) *compressed = isCompressed;
    *offset = launcher.payload->fileOffset;
    *length = launcher.payload->dataSize;
    return true;
}

bool CheckLoads(const PayloadFile& file, std::string* why) {
    pe::Launcher launcher;
    // Parses the launcher again from the whole mapping, since the payload keeps only an offset and
    // a size; the file must already be mapped.
    return pe::ReadLauncher(file.m_file.data(), size_t(file.m_file.size()), &launcher, why) &&
           pe::CheckLoadable(launcher, why);
}

bool ReadPayloadFile(const std::string& path, PayloadFile* payload, std::ostream& err) {
    std::string why;
    bool read = payload->m_file.Open(path, &why);
    if (!read) why = "cannot be read: " + why;
    const unsigned char* bytes = payload->m_file.data();
    uint64_t size = payload->m_file.size();
    // Set before the payload is looked for, so a broken launcher still counts as a launcher even
    // though this call then fails.
    payload->m_launcher = read && LooksLikeLauncher(bytes, size);
    if (read && FindPayload(bytes, size, &payload->m_offset, &payload->m_size, &why,
                            &payload->m_compressed))
        return true;
    Fail(err, path, why);
    return false;
}

}  // namespace pack
