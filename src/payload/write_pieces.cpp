// The piece loop of extraction: one WriteFile per piece, every piece accepted whole and counted
// into the checksum while it is still in the cache.
#include "payload/write_pieces.h"

#include "platform/os.h"

namespace payload {

bool WritePieces(HANDLE file, const unsigned char* data, DWORD size, DWORD piece,
                 const lzma::Crc32Table& table, uint32_t* crc, RunProgress* progress) {
    do {
        DWORD part = piece && size > piece ? piece : size;
        DWORD written = 0;
        *crc = lzma::Crc32Update(table, *crc, data, part);
        if (!platform::os().WriteFile(file, data, part, &written, nullptr) || written != part)
            return false;
        if (!Advance(progress, part)) return false;
        data += part;
        size -= part;
    } while (size);
    return true;
}

}  // namespace payload
