// The piece loop of extraction: one WriteFile per piece, every piece accepted whole.
#include "payload/write_pieces.h"

#include "platform/os.h"

namespace payload {

bool WritePieces(HANDLE file, const unsigned char* data, DWORD size, DWORD piece,
                 RunProgress* progress) {
    do {
        DWORD part = piece && size > piece ? piece : size;
        DWORD written = 0;
        if (!platform::os().WriteFile(file, data, part, &written, nullptr) || written != part)
            return false;
        if (!Advance(progress, part)) return false;
        data += part;
        size -= part;
    } while (size);
    return true;
}

}  // namespace payload
