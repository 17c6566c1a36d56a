// The CRC-32 fold's multipliers (the test derives them from the polynomial).
#include "lzma/crc32.h"

namespace lzma {

const uint32_t kCrc32FoldBy[4] = {0, 0x7D657A10, 0, 0x7406FA95};

}  // namespace lzma
