// Fuzzes the PE reader and the rebuild: any bytes read safely, and every stub it accepts
// rebuilds into a launcher that reads back with the new payload and the same resources.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "memory_wrap.h"
#include "pe/pe_wrap.h"

namespace {

// The data of every leaf, in tree order, the payload's excepted.
std::vector<std::vector<unsigned char>> OtherData(const pe::Launcher& l) {
    std::vector<std::vector<unsigned char>> data;
    for (const pe::ResourceType& t : l.resources.types) {
        for (const pe::ResourceName& n : t.names) {
            for (const pe::ResourceLeaf& leaf : n.languages) {
                if (&leaf == l.payload) continue;
                const unsigned char* at = l.image.bytes + leaf.fileOffset;
                data.emplace_back(at, at + leaf.dataSize);
            }
        }
    }
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> stub(data, data + size);
    pe::Launcher before;
    std::string why;
    if (!pe::ReadLauncher(stub.data(), stub.size(), &before, &why)) return 0;
    std::vector<unsigned char> payload(size % 5000 + 4, 0x41);
    std::vector<unsigned char> out = pack_test::WrapInMemory(stub, payload, &why);
    if (out.empty()) return 0;
    pe::Launcher after;
    if (!pe::ReadLauncher(out.data(), out.size(), &after, &why)) std::abort();
    const unsigned char* got = out.data() + after.payload->fileOffset;
    if (std::vector<unsigned char>(got, got + after.payload->dataSize) != payload) std::abort();
    if (OtherData(before) != OtherData(after)) std::abort();
    return 0;
}
