// Stubs whose resource directory is written by hand: names, tables and data shared by many
// entries, and data in a section without file data. The reader must refuse them with the
// reason, in memory and work bounded by the file, and wrap, list and verify with it.
#include <gtest/gtest.h>

#include "image/launcher_image.h"
#include "memory_wrap.h"
#include "pack/payload_builder.h"
#include "pack_files.h"
#include "pe/pe_layout.h"

using namespace pack_test;

namespace {

const uint32_t kHigh = pe::RESOURCE_HIGH_BIT;
const uint16_t kRcData = 10;

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Table(uint16_t named, const Entries& entries) {
    Bytes t(16, 0);
    pe::Write16(t.data() + 12, named);
    pe::Write16(t.data() + 14, uint16_t(entries.size() - named));
    for (const auto& e : entries) {
        for (uint32_t v : {e.first, e.second}) {
            Bytes b = Le32(v);
            t.insert(t.end(), b.begin(), b.end());
        }
    }
    return t;
}

Bytes Name(const std::u16string& text) {
    Bytes n(2 + text.size() * 2);
    pe::Write16(n.data(), uint16_t(text.size()));
    for (size_t i = 0; i < text.size(); ++i) pe::Write16(n.data() + 2 + i * 2, text[i]);
    return n;
}

Bytes DataEntry(uint32_t rva, uint32_t size) {
    Bytes e = Le32(rva), s = Le32(size);
    e.insert(e.end(), s.begin(), s.end());
    e.resize(16, 0);
    return e;
}

// The resources' shape: `names` resources of type 10, each with one language.
struct Shape {
    int names = 3;
    uint32_t nameLength = 8;
    uint32_t dataSize = 100;
    bool sharedName = false;
    bool sharedLanguages = false;
    bool sharedData = false;
    uint32_t firstDataRva = 0;  // when set, the first resource's data lies there, 0 bytes long
    uint16_t rootNamed = 1;     // what the root table says of its named entries ("FILE" only)
};

// A resource section at `rva`: "FILE" 1 holding only the end marker, then the shaped type.
Bytes Section(uint32_t rva, const Shape& s) {
    Bytes d(32, 0);  // the root table, written last
    auto put = [&d](const Bytes& piece) {
        d.resize(pe::AlignUp(d.size(), 8), 0);
        uint32_t at = uint32_t(d.size());
        d.insert(d.end(), piece.begin(), piece.end());
        return at;
    };
    uint32_t payload = put(DataEntry(rva + put(Bytes(4, 0)), 4));
    uint32_t payloadNames = put(Table(0, {{1, kHigh | put(Table(0, {{0, payload}}))}}));
    uint32_t fileName = put(Name(u"FILE"));
    uint32_t sharedData = put(Bytes(s.dataSize, 0x5A));
    uint32_t sharedName = put(Name(std::u16string(s.nameLength, u'N')));
    Entries entries;
    uint32_t languages = 0;
    for (int i = 0; i < s.names; ++i) {
        uint32_t data = s.sharedData ? sharedData : put(Bytes(s.dataSize, uint8_t(i)));
        uint32_t entry = put(i == 0 && s.firstDataRva ? DataEntry(s.firstDataRva, 0)
                                                      : DataEntry(rva + data, s.dataSize));
        if (!s.sharedLanguages || i == 0) languages = put(Table(0, {{0, entry}}));
        uint32_t name = sharedName;
        if (!s.sharedName) {
            std::u16string own(s.nameLength, char16_t(u'A' + i % 26));
            own[0] = char16_t(u'A' + i / 26 % 26);
            name = put(Name(own));
        }
        entries.push_back({kHigh | name, kHigh | languages});
    }
    uint32_t names = put(Table(uint16_t(s.names), entries));
    Bytes root =
        Table(s.rootNamed, {{kHigh | fileName, kHigh | payloadNames}, {kRcData, kHigh | names}});
    std::copy(root.begin(), root.end(), d.begin());
    return d;
}

void Put32(Bytes& b, size_t at, uint32_t value) { pe::Write32(b.data() + at, value); }

// The stub whose resources come last, with its resource section replaced by `shape`'s.
Bytes Crafted(const Shape& shape, bool bssWithoutOffset = false) {
    Bytes b = ReadAll(std::string(PE_STUB_DIR) + "/stub_resources_last.exe");
    pe::Launcher l;
    EXPECT_EQ("", pe::ReadLauncher(b.data(), b.size(), &l).text);
    const pe::Image& image = l.image;
    const pe::Section& rs = image.sections[l.resources.section];
    Bytes section = Section(rs.virtualAddress, shape);
    b.resize(rs.rawOffset);
    b.insert(b.end(), section.begin(), section.end());
    b.resize(pe::AlignUp(b.size(), image.fileAlignment), 0);
    Put32(b, rs.headerOffset + pe::SECTION_VIRTUAL_SIZE, uint32_t(section.size()));
    Put32(b, rs.headerOffset + pe::SECTION_RAW_SIZE, uint32_t(b.size() - rs.rawOffset));
    Put32(b, image.optionalOffset + pe::OPTIONAL_DIRECTORIES + 2 * 8 + 4, uint32_t(section.size()));
    Put32(b, image.optionalOffset + pe::OPTIONAL_SIZE_OF_IMAGE,
          uint32_t(pe::AlignUp(rs.virtualAddress + section.size(), image.sectionAlignment)));
    for (const pe::Section& s : image.sections) {
        if (bssWithoutOffset && s.rawSize == 0)
            Put32(b, s.headerOffset + pe::SECTION_RAW_OFFSET, 0x7FFFF000);
    }
    return b;
}

uint32_t BssAddress() {
    Bytes b = ReadAll(std::string(PE_STUB_DIR) + "/stub_resources_last.exe");
    pe::Image image;
    pe::Result read = pe::ReadImage(b.data(), b.size(), &image);
    EXPECT_TRUE(read.ok()) << read.text;
    for (const pe::Section& s : image.sections) {
        if (s.rawSize == 0) return s.virtualAddress;
    }
    ADD_FAILURE() << "the stub has no section without file data";
    return 0;
}

class CraftedStub : public FilesTest {};

}  // namespace

TEST_F(CraftedStub, AnHonestTreeReadsAndRebuildsWithEveryResource) {
    Bytes stub = Crafted(Shape());
    pe::Launcher before;
    std::string why;
    ASSERT_EQ("", pe::ReadLauncher(stub.data(), stub.size(), &before).text);
    Bytes payload = pack::BuildPayload({{"setup.exe", Text("MZ")}});
    Bytes out = WrapInMemory(stub, payload, &why);
    ASSERT_FALSE(out.empty()) << why;
    pe::Launcher after;
    ASSERT_EQ("", pe::ReadLauncher(out.data(), out.size(), &after).text);
    ASSERT_EQ(2u, after.resources.types.size());
    const std::vector<pe::ResourceName>& names = after.resources.types[1].names;
    ASSERT_EQ(3u, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(before.resources.types[1].names[i].key.text, names[i].key.text);
        const pe::ResourceLeaf& leaf = names[i].languages.at(0);
        EXPECT_EQ(Bytes(100, uint8_t(i)),
                  Bytes(out.begin() + leaf.fileOffset, out.begin() + leaf.fileOffset + 100));
    }
}

// What the reader refuses, and the refusal wrap, list and verify pass on, on one small file each.
TEST_F(CraftedStub, SharedOrOutsideDataIsRefusedByEveryCommand) {
    Shape issueShape;  // 32,769 entries sharing one table and one 65,535-character name
    issueShape.names = 32769;
    issueShape.nameLength = 65535;
    issueShape.sharedName = issueShape.sharedLanguages = true;
    Shape sharedName;  // own tables, one long name for all
    sharedName.names = 8;
    sharedName.nameLength = 65535;
    sharedName.sharedName = true;
    Shape sharedData;  // own tables and names, one block of data for all
    sharedData.names = 16;
    sharedData.dataSize = 65536;
    sharedData.sharedData = true;
    Shape inBss;  // the first resource's data: 0 bytes in a section without file data
    inBss.firstDataRva = BssAddress();
    Shape miscounted;  // a numbered entry counted as named
    miscounted.rootNamed = 2;
    const struct {
        const char* what;
        Bytes stub;
        const char* message;
    } cases[] = {
        {"a table and a name shared by 32,769 entries", Crafted(issueShape),
         "tables are shared or loop"},
        {"a name shared by many entries", Crafted(sharedName),
         "names or data shared by many entries add up to more than the file holds"},
        {"data shared by many entries", Crafted(sharedData),
         "names or data shared by many entries add up to more than the file holds"},
        {"0 bytes of data in a section without file data", Crafted(inBss, true),
         "a resource's data lies outside the file"},
        {"a numbered entry where the counts say a named one stands", Crafted(miscounted),
         "a table's named entries do not come first, as its counts say"},
    };
    File("pkg/setup.exe", Text("MZ"));
    for (const auto& c : cases) {
        pe::Launcher l;
        pe::Result read = pe::ReadLauncher(c.stub.data(), c.stub.size(), &l);
        EXPECT_EQ(int(pe::Refusal::BAD_INPUT), int(read.kind)) << c.what;
        EXPECT_EQ("malformed resources: " + std::string(c.message), read.text) << c.what;
        std::string stub = File("crafted.exe", c.stub);
        for (std::vector<std::string> args :
             {std::vector<std::string>{"wrap", "-o", PathOf("out.exe"), "--stub", stub,
                                       PathOf("pkg")},
              {"list", stub},
              {"verify", stub}}) {
            PackRun run = Pack(args);
            EXPECT_EQ(1, run.status) << c.what << ": " << args[0];
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
        }
        EXPECT_FALSE(fs::exists(PathOf("out.exe"))) << c.what;
    }
}

// A table counts each kind of entry in 16 bits: a tree (as a rebuild may make it) with more
// entries of one kind is refused, not written with entries lost.
TEST_F(CraftedStub, ATableOfMoreEntriesOfAKindThanItCountsIsRefused) {
    Bytes stub = Crafted(Shape());  // its type 10 has 3 named entries
    for (size_t numbered : {size_t(65535), size_t(65536)}) {
        pe::Launcher l;
        ASSERT_EQ("", pe::ReadLauncher(stub.data(), stub.size(), &l).text);
        std::vector<pe::ResourceName>& names = l.resources.types[1].names;
        pe::ResourceName entry = names[0];
        entry.key = pe::ResourceKey();
        for (size_t i = 0; i < numbered; ++i) {
            entry.key.id = uint16_t(i % 65535 + 1);
            names.push_back(entry);
        }
        pe::ResourceLayout layout;
        const pe::ResourceName& payload = *pe::FindResource(l.resources, "FILE", 1);
        pe::Result laidOut =
            pe::LayOutResources(l.image, l.resources, payload, 4, 0x10000, &layout);
        EXPECT_EQ(numbered <= 65535, laidOut.ok()) << numbered << ": " << laidOut.text;
        if (!laidOut.ok())
            EXPECT_EQ(
                "cannot rebuild: a resource table holds more than 65535 named or numbered "
                "entries",
                laidOut.text);
    }
}
