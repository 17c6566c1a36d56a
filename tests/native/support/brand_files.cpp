// Icon files, resources read back and wrap runs of the branding tests.
#include "brand_files.h"

#include "image/launcher_image.h"
#include "pe/pe_bytes.h"
#include "pe/pe_crc.h"
#include "pe/pe_edit.h"

namespace pack_test {

// The data of resource `type` `id` of a launcher's bytes.
Bytes ResourceOf(const Bytes& file, uint16_t type, uint16_t id) {
    pe::Launcher l;
    EXPECT_EQ("", pe::ReadLauncher(file.data(), file.size(), &l).text);
    const pe::ResourceName* name = pe::FindNumbered(l.resources, type, id);
    // A missing resource gives empty bytes and no failed expectation, so a test can also check
    // that one is absent.
    if (!name) return {};
    const pe::ResourceLeaf& leaf = name->languages[0];
    return Bytes(file.begin() + leaf.fileOffset, file.begin() + leaf.fileOffset + leaf.dataSize);
}

Bytes WithDialog(Bytes file, uint16_t id, const std::function<void(pe::DialogTemplate*)>& edit) {
    pe::Launcher l;
    EXPECT_EQ("", pe::ReadLauncher(file.data(), file.size(), &l).text);
    const pe::ResourceLeaf& leaf = pe::FindNumbered(l.resources, pe::TYPE_DIALOG, id)->languages[0];
    pe::DialogTemplate d;
    EXPECT_EQ("", pe::ReadDialog(ResourceOf(file, pe::TYPE_DIALOG, id), &d).text);
    edit(&d);
    Bytes changed = pe::WriteDialog(d);
    // The new template is copied over the old one where it lies, and neither the leaf's stated
    // size nor the bytes behind it are adjusted, so an edit may change values but not lengths.
    EXPECT_EQ(leaf.dataSize, changed.size());
    std::copy(changed.begin(), changed.end(), file.begin() + leaf.fileOffset);
    return file;
}

// A bitmap image of an icon: the header, the palette, a colour row and a mask row per line.
Bytes DibImage(uint32_t size, uint16_t bits) {
    // Four bytes for each of 2^bits colours: 1024 at 8 bits, none at 32.
    uint32_t palette = bits <= 8 ? 4u << bits : 0;
    // A mask row is one bit a pixel, rounded up to four bytes; colour rows get no such rounding,
    // so size * bits should be a multiple of 32. A 32x32 8-bit image takes 40 + 1024 + 1024 + 128
    // = 2216 bytes.
    Bytes b(40 + palette + size * size * bits / 8 + size * ((size + 31) / 32 * 4), 0);
    pe::Write32(b.data(), 40);
    pe::Write32(b.data() + 4, size);
    // An icon's bitmap states twice its height, since the mask rows count as well as the colour
    // rows.
    pe::Write32(b.data() + 8, size * 2);
    pe::Write16(b.data() + 12, 1);
    pe::Write16(b.data() + 14, bits);
    return b;
}

namespace {

void BigEndian(Bytes* b, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) b->push_back(uint8_t(v >> shift));
}

}  // namespace

void PngChunk(Bytes* b, const char* type, const Bytes& data) {
    BigEndian(b, uint32_t(data.size()));
    // An index, not a pointer, because the inserts below may move the buffer. The CRC starts here:
    // it covers type and data but not the length.
    size_t typeAt = b->size();
    b->insert(b->end(), type, type + 4);
    b->insert(b->end(), data.begin(), data.end());
    BigEndian(b, pe::Crc32(b->data() + typeAt, b->size() - typeAt));
}

Bytes PngSignatureAndHeader(uint32_t size) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    BigEndian(&header, size);
    BigEndian(&header, size);
    // Eight bits a channel, colour type 6 (RGBA), then default compression and filter and no
    // interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PngChunk(&b, "IHDR", header);
    return b;
}

// A PNG's chunks from its signature to IEND: the header, some data, the end.
Bytes PngImage(uint32_t size) {
    Bytes b = PngSignatureAndHeader(size);
    // Zeros are no zlib stream: the chunks and their CRCs are well formed, but no pixels can be
    // decoded.
    PngChunk(&b, "IDAT", Bytes(28, 0));
    PngChunk(&b, "IEND", {});
    return b;
}

// A .ico file of these images, each entry stating `sizes`.
Bytes IcoFile(const std::vector<std::pair<uint32_t, Bytes>>& images) {
    Bytes out(6 + 16 * images.size(), 0);
    pe::Write16(out.data() + 2, 1);
    pe::Write16(out.data() + 4, uint16_t(images.size()));
    // Image data starts right behind the directory, at 6 + 16 * 3 = 54 for three images, and must
    // be appended in entry order for these offsets to hold.
    uint32_t offset = uint32_t(out.size());
    for (size_t i = 0; i < images.size(); ++i) {
        unsigned char* e = out.data() + 6 + 16 * i;
        // One byte a side, so 256 is stored as 0; GoodIco passes 0 for its PNG.
        e[0] = e[1] = uint8_t(images[i].first);
        pe::Write32(e + 8, uint32_t(images[i].second.size()));
        pe::Write32(e + 12, offset);
        offset += uint32_t(images[i].second.size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
}

Bytes GoodIco() {
    return IcoFile({{16, DibImage(16, 32)}, {32, DibImage(32, 8)}, {0, PngImage(256)}});
}

std::string BrandingTest::TestStub() { return std::string(PE_STUB_DIR) + "/stub_stripped.exe"; }

std::string BrandingTest::Package() {
    File("pkg/setup.exe", Text("MZ"));
    return PathOf("pkg");
}

PackRun BrandingTest::WrapWith(std::vector<std::string> options, const std::string& stub) {
    std::vector<std::string> args = {"wrap", "-o", Out(), "--stub", stub};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Package());
    return Pack(args);
}

}  // namespace pack_test
