// Fuzzes the payload walk and the name rules: any bytes, never a read outside them.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "payload/entry_name.h"
#include "payload/payload_walk.h"

namespace {

payload::CodePage SingleByte() {
    payload::CodePage page;
    payload::MakeSingleByteCodePage(&page);
    return page;
}

payload::CodePage Japanese() {
    payload::CodePage page = SingleByte();
    payload::AddLeadByteRange(&page, 0x81, 0x9F);
    payload::AddLeadByteRange(&page, 0xE0, 0xFC);
    page.capitalCount = payload::DoubleByteCapitals(932, &page.capitals);
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const payload::CodePage pages[2] = {SingleByte(), Japanese()};
    // A copy of exactly `size` bytes, so that any read past them is caught.
    uint8_t* bytes = new uint8_t[size ? size : 1];
    memcpy(bytes, data, size);
    payload::Walker walker(bytes, uint32_t(size));
    payload::Record record;
    uint32_t previous = 0;
    while (walker.Next(&record) == payload::WALK_RECORD) {
        if (record.nameLength >= payload::NAME_BUFFER_BYTES || record.dataSize == 0 ||
            record.data + record.dataSize > bytes + size || walker.Offset() <= previous)
            __builtin_trap();
        previous = walker.Offset();
        for (const payload::CodePage& page : pages) {
            bool installer = payload::IsInstallerName(record.name, page);
            bool stays = payload::StaysInDirectory(record.name, page);
            if (installer && !stays) __builtin_trap();
        }
    }
    if (walker.Offset() > size) __builtin_trap();
    delete[] bytes;
    return 0;
}
