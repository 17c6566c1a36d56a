// A string-table block: for each of its sixteen strings a length in UTF-16 units, then the units.
#include "pe/pe_strings.h"

#include "pe/pe_bytes.h"

namespace pe {

Result ReadStringBlock(const std::vector<unsigned char>& bytes,
                       std::vector<std::u16string>* strings) {
    strings->assign(STRINGS_PER_BLOCK, std::u16string());
    ByteReader r(bytes.data(), bytes.size());
    // A block that ends early leaves its last strings empty, as the system reads it.
    for (uint32_t i = 0; i < STRINGS_PER_BLOCK && r.offset() < r.size(); ++i) {
        uint16_t length = r.U16();
        if (!r.ok() || length > (r.size() - r.offset()) / 2)
            return BadInput("string " + std::to_string(i) +
                            " of a string-table block is cut short");
        for (uint16_t k = 0; k < length; ++k) (*strings)[i].push_back(char16_t(r.U16()));
    }
    return Done();
}

std::vector<unsigned char> WriteStringBlock(const std::vector<std::u16string>& strings) {
    ByteWriter w;
    for (uint32_t i = 0; i < STRINGS_PER_BLOCK; ++i) {
        const std::u16string empty;
        const std::u16string& s = i < strings.size() ? strings[i] : empty;
        w.U16(uint16_t(s.size()));
        for (char16_t c : s) w.U16(c);
    }
    return w.bytes;
}

}  // namespace pe
