// wrap on real stubs built by the mingw linker: the rebuilt image field by field, the resources
// moved to a page boundary, every other resource byte-identical, determinism, and each refusal
// of a bad stub or a bad package.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "image/launcher_image.h"
#include "memory_wrap.h"
#include "pack/payload_builder.h"
#include "pack_files.h"
#include "pe/pe_checksum.h"

using namespace pack_test;

namespace {

// The tests take stubs from this folder, wrap payloads around them and compare the result with the
// stub. Some work in memory: Stub gives the bytes, Wrap rebuilds them and Parsed reads both sides
// back for a check field by field. Others run the launcher-pack commands on files in the fixture's
// folder and check exit status, messages and output. The refusal tests start from a good stub or
// package, spoil one thing, and expect status 1, the matching message and no output left behind.
const std::string kStubs = PE_STUB_DIR;

// No file has this name: Stub makes these bytes from stub_stripped.
const char kUnaligned[] = "stub_resources_unaligned";

// A built stub; kUnaligned is the stripped one with its resource section's file size left
// short of the file alignment, as the launcher's own link leaves it.
Bytes Stub(const std::string& name) {
    // The derived stub calls Stub again with a real file's name, so the recursion is one level
    // deep.
    if (name != kUnaligned) return ReadAll(kStubs + "/" + name + ".exe");
    Bytes bytes = Stub("stub_stripped");
    pe::Launcher l;
    EXPECT_EQ("", pe::ReadLauncher(bytes.data(), bytes.size(), &l).text);
    const pe::Section& rsrc = l.image.sections[l.resources.section];
    // If the virtual size were a multiple of the file alignment, the patch below would leave an
    // aligned size and the case would test nothing.
    EXPECT_NE(0u, rsrc.virtualSize % l.image.fileAlignment);
    // Only the header's file size changes; the padding bytes stay in the file.
    pe::Write32(bytes.data() + rsrc.headerOffset + pe::SECTION_RAW_SIZE, rsrc.virtualSize);
    return bytes;
}

// A payload of `size` data bytes in two entries, the installer second (odd sizes on purpose).
Bytes PayloadOf(size_t size) {
    Bytes data(size);
    // i * 7 alone repeats every 256 bytes; the second term adds 1 every 512, so byte 0 is 0 and
    // byte 512 is 1. A block copied to the wrong place is thus likely to show.
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 7 + (i >> 9));
    return pack::BuildPayload({{"data.cab", data}, {"SETUP.EXE", Text("MZ installer")}});
}

// An image's bytes together with what the reader makes of them, so the offsets in `launcher` can
// be used on `bytes`. A failed read is recorded but does not stop the test, because gtest's fatal
// checks cannot be used in a constructor; callers check HasFailure before they rely on the parse.
struct Parsed {
    Bytes bytes;
    pe::Launcher launcher;
    explicit Parsed(Bytes b) : bytes(std::move(b)) {
        EXPECT_EQ("", pe::ReadLauncher(bytes.data(), bytes.size(), &launcher).text);
    }
    const pe::Image& image() const { return launcher.image; }
    const pe::Section& rsrc() const { return image().sections[launcher.resources.section]; }
    uint32_t Optional(uint32_t at) const { return Read32At(bytes, image().optionalOffset + at); }
    // The section's bytes as stored in the file, padding included; a section without file data
    // gives an empty result.
    Bytes Raw(const pe::Section& s) const {
        return Bytes(bytes.begin() + s.rawOffset, bytes.begin() + s.rawOffset + s.rawSize);
    }
    Bytes Data(const pe::ResourceLeaf& leaf) const {
        return Bytes(bytes.begin() + leaf.fileOffset,
                     bytes.begin() + leaf.fileOffset + leaf.dataSize);
    }
};

// Every resource but "FILE" 1, as (type, name, language, code page) and its bytes.
std::vector<std::pair<std::string, Bytes>> OtherResources(const Parsed& p) {
    // Kept in tree order, so comparing two of these lists also checks that the rebuild keeps the
    // resources' order.
    std::vector<std::pair<std::string, Bytes>> found;
    auto keyText = [](const pe::ResourceKey& k) {
        // Narrows the UTF-16 name unit by unit, which keeps ASCII names readable.
        return k.isText ? std::string(k.text.begin(), k.text.end()) : std::to_string(k.id);
    };
    for (const pe::ResourceType& t : p.launcher.resources.types) {
        for (const pe::ResourceName& n : t.names) {
            for (const pe::ResourceLeaf& l : n.languages) {
                // `payload` points at a leaf of this same tree, so the address finds it without
                // comparing keys.
                if (&l == p.launcher.payload) continue;
                std::string key = keyText(t.key) + "/" + keyText(n.key) + "/" +
                                  std::to_string(l.language) + "/" + std::to_string(l.codePage);
                found.push_back({key, p.Data(l)});
            }
        }
    }
    return found;
}

// What wrap writes for a classic payload: the rebuild and the checksums' resource.
Bytes WrapWithChecksums(const Bytes& stub, const Bytes& payload) {
    std::string why;
    Bytes out = pack_test::WrapAsWrapDoes(stub, payload, &why);
    EXPECT_FALSE(out.empty()) << why;
    return out;
}

// The rebuild alone, without the checksums' resource that WrapWithChecksums adds. A refusal is
// recorded as a failure and gives empty bytes back.
Bytes Wrap(const Bytes& stub, const Bytes& payload) {
    std::string why;
    Bytes out = WrapInMemory(stub, payload, &why);
    EXPECT_FALSE(out.empty()) << why;
    return out;
}

// The parameter is a stub's name as Stub takes it.
class WrapStub : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(WrapStub, RebuildsAValidImageAroundThePayload) {
    Parsed stub(Stub(GetParam()));
    // The payload is much larger than a page, so the resource section grows and whatever follows
    // it must move.
    Bytes payload = PayloadOf(300001);
    Parsed out(Wrap(stub.bytes, payload));
    // Stops here if a read failed, before the payload pointer is used below.
    ASSERT_FALSE(HasFailure());
    const pe::Image& before = stub.image();
    const pe::Image& after = out.image();
    EXPECT_EQ(payload, out.Data(*out.launcher.payload));
    EXPECT_EQ(OtherResources(stub), OtherResources(out));
    ASSERT_EQ(before.sections.size(), after.sections.size());
    int k = stub.launcher.resources.section;
    // The linker's stubs leave the resources off a page boundary; the output has them on the
    // next one, with the stub's bytes before them unchanged and zeros between.
    const uint32_t page = 4096;
    // A stub already on a page boundary would pass the checks below without any move.
    ASSERT_NE(0u, stub.rsrc().rawOffset % page) << "the stub shows no move";
    // For example, resources at 0x1E00 in the file would go to 0x2000, with 0x200 zeros filling
    // the gap.
    EXPECT_EQ(pe::AlignUp(stub.rsrc().rawOffset, page), out.rsrc().rawOffset);
    auto bytesBetween = [](const Bytes& b, uint32_t from, uint32_t to) {
        return Bytes(b.begin() + from, b.begin() + to);
    };
    // Starts behind the headers, which do change: section offsets and sizes, directories and the
    // checksum.
    EXPECT_EQ(bytesBetween(stub.bytes, before.sizeOfHeaders, stub.rsrc().rawOffset),
              bytesBetween(out.bytes, after.sizeOfHeaders, stub.rsrc().rawOffset));
    EXPECT_EQ(Bytes(out.rsrc().rawOffset - stub.rsrc().rawOffset, 0),
              bytesBetween(out.bytes, stub.rsrc().rawOffset, out.rsrc().rawOffset));
    // Only the place in the file moves; in memory the resources stay where the stub had them.
    EXPECT_EQ(stub.rsrc().virtualAddress, out.rsrc().virtualAddress);
    // Holds for the stub with the short file size too: the rebuild rounds it up again.
    EXPECT_EQ(pe::AlignUp(out.rsrc().virtualSize, after.fileAlignment), out.rsrc().rawSize);
    // How far later sections move in memory: the growth counted in whole sections' alignment. With
    // an alignment of 0x1000, growing from 0x600 to 0x49A00 bytes gives 0x4A000 - 0x1000 =
    // 0x49000.
    uint32_t moved = uint32_t(pe::AlignUp(out.rsrc().virtualSize, after.sectionAlignment) -
                              pe::AlignUp(stub.rsrc().virtualSize, before.sectionAlignment));
    for (size_t i = 0; i < before.sections.size(); ++i) {
        const pe::Section& b = before.sections[i];
        const pe::Section& a = after.sections[i];
        EXPECT_EQ(b.name, a.name);
        if (int(i) == k) continue;
        // A section that moves must still keep its own bytes, the relocations' included.
        EXPECT_EQ(stub.Raw(b), out.Raw(a)) << b.name;
        // Sections before the resources keep their address; those after them shift by `moved`.
        EXPECT_EQ(b.virtualAddress + (int(i) > k ? moved : 0), a.virtualAddress) << b.name;
    }
    const pe::Section& last = after.sections.back();
    // The image ends where its last section does, rounded up to the section alignment.
    EXPECT_EQ(pe::AlignUp(last.virtualAddress + last.virtualSize, after.sectionAlignment),
              out.Optional(pe::OPTIONAL_SIZE_OF_IMAGE));
    // The total of initialized data changes by just what the resource section gained in the file.
    EXPECT_EQ(
        stub.Optional(pe::OPTIONAL_INITIALIZED_DATA) + out.rsrc().rawSize - stub.rsrc().rawSize,
        out.Optional(pe::OPTIONAL_INITIALIZED_DATA));
    EXPECT_EQ(out.rsrc().virtualSize, after.directories[pe::DIRECTORY_RESOURCE].size);
    const pe::Directory& relocs = before.directories[pe::DIRECTORY_BASERELOC];
    // A stub without relocations must keep address 0 rather than get a shifted one.
    EXPECT_EQ(relocs.size == 0 ? 0 : relocs.address + moved,
              after.directories[pe::DIRECTORY_BASERELOC].address);
    uint32_t checksumAt = after.optionalOffset + pe::OPTIONAL_CHECKSUM;
    // The sum is taken over the finished file, and the field's offset is passed because a PE
    // checksum leaves its own four bytes out.
    EXPECT_EQ(pe::ImageChecksum(out.bytes.data(), out.bytes.size(), checksumAt),
              out.Optional(pe::OPTIONAL_CHECKSUM));
    if (before.symbolTableOffset != 0) {  // the symbols and their names follow the sections
        // The bytes to the end of the file must be the same, though the table's offset in the
        // header may differ.
        Bytes symbols(stub.bytes.begin() + before.symbolTableOffset, stub.bytes.end());
        EXPECT_EQ(symbols, Bytes(out.bytes.begin() + after.symbolTableOffset, out.bytes.end()));
    }
}

TEST(PeChecksum, ReproducesTheLinkersChecksum) {
    // The unaligned stub is not listed: its header is patched after the link, so the linker's
    // checksum no longer fits its bytes.
    for (const char* name : {"stub_stripped", "stub_symbols", "stub_resources_last"}) {
        Parsed stub(Stub(name));
        uint32_t at = stub.image().optionalOffset + pe::OPTIONAL_CHECKSUM;
        EXPECT_EQ(stub.Optional(pe::OPTIONAL_CHECKSUM),
                  pe::ImageChecksum(stub.bytes.data(), stub.bytes.size(), at))
            << name;
    }
}

// Wraps the same stub with the same payload twice, then goes by way of a larger one. Any leftover
// of the large payload, such as a later section not moved back or a stale size, would make the
// last comparison fail.
TEST_P(WrapStub, IsDeterministicAndAWrappedLauncherServesAsStub) {
    Bytes stub = Stub(GetParam());
    Bytes small = PayloadOf(5), large = PayloadOf(70000);
    Bytes once = Wrap(stub, small);
    EXPECT_EQ(once, Wrap(stub, small));
    // Shrinking a large launcher back gives the very bytes wrapping the stub gave.
    EXPECT_EQ(once, Wrap(Wrap(stub, large), small));
}

// Runs both WrapStub tests once for each of the four names, 8 runs in all.
INSTANTIATE_TEST_SUITE_P(Stubs, WrapStub,
                         ::testing::Values("stub_stripped", "stub_symbols", "stub_resources_last",
                                           kUnaligned));

namespace {

// Runs the commands on real files, which the fixture's helpers put in its folder.
class WrapFiles : public FilesTest {
  protected:
    std::string Package() {
        // Large enough that the sections after the resources move.
        Bytes data = Text("cabinet\r\n\x1a");
        data.resize(20000, 0x5A);
        File("pkg/data.cab", data);
        // Sorted by name, setup.exe comes after data.cab; the tests that use `create` list the
        // files in this order too.
        File("pkg/setup.exe", Text("MZ"));
        return PathOf("pkg");
    }
    std::string Out() const { return PathOf("out.exe"); }
    // Checks the unfinished file as well, so that a refusal halfway through the writing leaves
    // nothing either.
    void ExpectNoOutput() {
        EXPECT_FALSE(fs::exists(Out()));
        EXPECT_FALSE(fs::exists(Out() + ".partial"));
    }
};

using Patch = std::function<void(Bytes&, const pe::Image&)>;

// One way to spoil a stub: the stub to start from, the change made to its bytes, and a part of the
// message it must cause. The patch gets the image as read before the change, so after an insertion
// its offsets still mean the old places.
struct BadStub {
    const char* what;
    const char* stub;
    Patch patch;
    const char* message;
};

void Put32(Bytes& b, size_t at, uint32_t value) { pe::Write32(b.data() + at, value); }

// A directory entry is an address and then a size, 8 bytes together, so index 6 lies 48 bytes into
// the table. For index 4, the signature, the address is a file offset; for the others used here it
// is an address in memory.
void PutDirectory(Bytes& b, const pe::Image& l, int index, uint32_t address, uint32_t size) {
    size_t at = l.optionalOffset + pe::OPTIONAL_DIRECTORIES + index * pe::DATA_DIRECTORY_BYTES;
    Put32(b, at, address);
    Put32(b, at + 4, size);
}

// Falls back to the last section when no name matches, so a misspelt name would patch the wrong
// section without a word. The image must have at least one section.
const pe::Section& Named(const pe::Image& l, const char* name) {
    for (const pe::Section& s : l.sections) {
        if (s.name == name) return s;
    }
    return l.sections.back();
}

// Puts `size` bytes of `fill` before a section's data, which moves on by as much.
void InsertBefore(Bytes& b, const pe::Section& s, uint32_t size, uint8_t fill) {
    b.insert(b.begin() + s.rawOffset, size, fill);
    // The header lies before the inserted bytes, so its offset still holds. No other header field
    // is mended: a caller must see to whatever else is stored behind the gap.
    Put32(b, s.headerOffset + pe::SECTION_RAW_OFFSET, s.rawOffset + size);
}

// stub_resources_last with bytes between .rdata's data and .rsrc's, which the rebuild drops, and
// a debug directory in .rdata's slack whose entry's data has `dataAt` as its file offset.
void DebugEntryAt(Bytes& b, const pe::Image& l, uint32_t dataAt) {
    const pe::Section& rdata = Named(l, ".rdata");
    // Stretches the section in memory over its padding, so that the directory placed there lies
    // within the section.
    Put32(b, rdata.headerOffset + pe::SECTION_VIRTUAL_SIZE, rdata.rawSize);
    uint32_t entry = rdata.rawOffset + 0x580;
    // Offsets within a debug directory entry: 12 is the type, 16 the data's size and 24 its file
    // offset.
    Put32(b, entry + 12, 2);  // CodeView
    Put32(b, entry + 16, 0x100);
    Put32(b, entry + 24, dataAt);
    // 28 bytes are one debug entry, so the directory holds just this one.
    PutDirectory(b, l, 6, rdata.virtualAddress + 0x580, 28);
}

}  // namespace

TEST_F(WrapFiles, RefusesEachKindOfBadStubAndLeavesNoOutput) {
    // The message tells the cases apart: a stub refused for some other reason than the intended
    // one fails the test.
    const BadStub cases[] = {
        {"not an executable", "stub_stripped",
         [](Bytes& b, const pe::Image&) { b = Text("#!/bin/sh\n"); }, "no MZ header"},
        {"no PE signature", "stub_stripped",
         [](Bytes& b, const pe::Image& l) { b[l.coffOffset - 4] = 'N'; }, "no PE signature"},
        {"PE32+", "stub_stripped",
         [](Bytes& b, const pe::Image& l) { pe::Write16(b.data() + l.optionalOffset, 0x20B); },
         "not a 32-bit image"},
        {"truncated", "stub_stripped", [](Bytes& b, const pe::Image&) { b.resize(b.size() / 2); },
         "truncated"},
        {"SizeOfImage wrong", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             Put32(b, l.optionalOffset + pe::OPTIONAL_SIZE_OF_IMAGE, 0x1000);
         },
         "SizeOfImage"},
        {"sections overlap", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             Put32(b, l.sections[1].headerOffset + pe::SECTION_VIRTUAL_ADDRESS,
                   l.sections[0].virtualAddress);
         },
         "overlaps"},
        {"no payload resource", "stub_no_payload", [](Bytes&, const pe::Image&) {},
         "no \"FILE\" 1 resource"},
        {"resource table too long", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // Offset 14 of the root table counts its numbered entries; at 8 bytes each, 65535 of
             // them would take 524280 bytes.
             pe::Write16(b.data() + Named(l, ".rsrc").rawOffset + 14, 0xFFFF);
         },
         "malformed resources"},
        {"a section after the resources that must not move", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             const pe::Section& s = Named(l, ".reloc");
             // Offset 36 of a section header holds its characteristics. Without the discardable
             // flag .reloc may no longer be moved, which the growing resources would require.
             Put32(b, s.headerOffset + 36, s.characteristics & ~pe::SECTION_DISCARDABLE);
         },
         "cannot move"},
        {"signature amid the sections", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // The signature's address is a file offset, so 0x400 puts it among the sections'
             // data.
             Put32(b, l.optionalOffset + pe::OPTIONAL_DIRECTORIES + 4 * 8, 0x400);
             Put32(b, l.optionalOffset + pe::OPTIONAL_DIRECTORIES + 4 * 8 + 4, 16);
         },
         "signature does not lie after the sections"},
        {"a TLS directory in the resources, behind the relocations after them", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // Index 9 is the TLS directory, placed inside the section that the rebuild writes
             // anew.
             PutDirectory(b, l, 9, Named(l, ".rsrc").virtualAddress + 0x10, 0x18);
         },
         "the TLS directory lies in the resource section"},
        {"a debug directory sharing .reloc with the relocations", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // Index 6 is the debug directory. It now lies in .reloc, which moves as the resources
             // grow, and only the relocations themselves may lie there.
             PutDirectory(b, l, 6, Named(l, ".reloc").virtualAddress + 0x200, 28);
         },
         "the debug directory lies after the resources"},
        {"a load configuration sharing .reloc with the relocations", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             PutDirectory(b, l, 10, Named(l, ".reloc").virtualAddress + 0x100, 0x40);
         },
         "the load configuration directory lies after the resources"},
        {"a fixup of an earlier page that reaches into the resources", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             uint32_t block = Named(l, ".reloc").rawOffset;
             // Names the page just before the resources as the block's page.
             Put32(b, block, Named(l, ".rsrc").virtualAddress - 0x1000);
             // 0x3FFE is type 3 at offset 0xFFE. The four bytes it fixes up run from two before
             // the resources' start to two after it, so the page looks harmless while the fixup is
             // not.
             pe::Write16(b.data() + block + 8, 0x3FFE);  // HIGHLOW at the page's last 2 bytes
         },
         "base relocations point into the resources"},
        {"a section's data over the resources', its neighbour without file data", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // The two sections are not neighbours among those listed, so comparing each section
             // only with the next would miss the overlap.
             Put32(b, Named(l, ".eh_fram").headerOffset + pe::SECTION_RAW_OFFSET,
                   Named(l, ".rsrc").rawOffset);
         },
         "overlap in the file"},
        {"a section before the resources whose data lies after them", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             const pe::Section& s = Named(l, ".eh_fram");
             Put32(b, s.headerOffset + pe::SECTION_RAW_OFFSET, uint32_t(b.size()));
             b.insert(b.end(), b.begin() + s.rawOffset, b.begin() + s.rawOffset + s.rawSize);
         },
         "section '.eh_fram' stores its data out of order in the file"},
        {"a signature over the section after the resources", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // The signature starts right at .reloc's data, so dropping it would take relocations
             // along.
             PutDirectory(b, l, 4, Named(l, ".reloc").rawOffset, 16);
         },
         "the signature overlaps section '.reloc'"},
        {"a signature between the resources and a later section's data", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             const pe::Section& reloc = Named(l, ".reloc");
             InsertBefore(b, reloc, 0x200, 0x11);
             // `reloc` still has the offset from before the insertion, which is now the start of
             // the 0x200 new bytes: the signature fills just that gap.
             PutDirectory(b, l, 4, reloc.rawOffset, 0x200);
         },
         "the signature lies before the data of section '.reloc', not at the end of the file"},
        {"a signature before the symbol table", "stub_symbols",
         [](Bytes& b, const pe::Image& l) {
             b.insert(b.begin() + l.symbolTableOffset, 0x200, 0x11);
             // The header must follow the symbols to their new place, so that the signature lying
             // before them is the only fault.
             Put32(b, l.coffOffset + pe::COFF_SYMBOL_TABLE, l.symbolTableOffset + 0x200);
             PutDirectory(b, l, 4, l.symbolTableOffset, 0x200);
         },
         "the signature lies before the symbol table"},
        {"debug data in dropped bytes before the resources", "stub_resources_last",
         [](Bytes& b, const pe::Image& l) {
             InsertBefore(b, Named(l, ".rsrc"), 0x1000, 0x22);
             // The gap is 0x1000 bytes and the data takes 0x900 to 0xA00 of it, wholly within the
             // dropped bytes. .rdata is stored before the gap, so its offsets still hold after the
             // insertion.
             DebugEntryAt(b, l, Named(l, ".rsrc").rawOffset + 0x900);
         },
         "debug data lies in the resources, before them in bytes that are dropped"},
        {"the symbol table in dropped bytes before the resources", "stub_resources_last",
         [](Bytes& b, const pe::Image& l) {
             InsertBefore(b, Named(l, ".rsrc"), 0x1000, 0x22);
             // Points the header at 0x800 into the gap of 0x1000 bytes.
             Put32(b, l.coffOffset + pe::COFF_SYMBOL_TABLE, Named(l, ".rsrc").rawOffset + 0x800);
         },
         "the symbol table lies in the resource section or in the bytes before it"},
        {"a TLS directory of size 0 in the resources", "stub_resources_last",
         [](Bytes& b, const pe::Image& l) {
             // With size 0 the directory covers no bytes, so only its address can show where it
             // lies.
             PutDirectory(b, l, 9, Named(l, ".rsrc").virtualAddress + 0x10, 0);
         },
         "the TLS directory lies in the resource section"},
        {"a load configuration of size 0 in .reloc, which moves", "stub_stripped",
         [](Bytes& b, const pe::Image& l) {
             // The same with a directory in a section that moves: the address alone must be enough
             // for the refusal.
             PutDirectory(b, l, 10, Named(l, ".reloc").virtualAddress + 0x100, 0);
         },
         "the load configuration directory lies after the resources"},
    };
    std::string package = Package();
    for (const BadStub& c : cases) {
        Bytes bytes = Stub(c.stub);
        pe::Image image;
        // Read before the patch, both to show that the stub is good without it and to give the
        // patch its offsets.
        pe::Result read = pe::ReadImage(bytes.data(), bytes.size(), &image);
        ASSERT_TRUE(read.ok()) << read.text;
        c.patch(bytes, image);
        std::string stub = Executable("bad.exe", bytes);
        PackRun run = Pack({"wrap", "-o", Out(), "--stub", stub, package});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
        // Checked after each case, so a leftover is blamed on the case that made it.
        ExpectNoOutput();
    }
}

TEST_F(WrapFiles, RefusesEachKindOfBadPackageAndLeavesNoOutput) {
    std::string stub = kStubs + "/stub_stripped.exe";
    File("many/setup.exe", Text("MZ"));
    for (int i = 0; i < 32; ++i) File("many/f" + std::to_string(i), Text("x"));
    File("nested/setup.exe", Text("MZ"));
    File("nested/sub/a.txt", Text("a"));
    File("cased/setup.exe", Text("MZ"));
    // These two names differ only in case, so the test needs a file system that keeps them apart.
    File("cased/README.txt", Text("1"));
    File("cased/readme.TXT", Text("2"));
    File("nested-device/setup.exe", Text("MZ"));
    // A device name counts in a subfolder too, and with an extension.
    File("nested-device/sub/con.txt", Text("c"));
    struct BadPackage {
        std::vector<std::string> package;
        const char* message;
    } cases[] = {
        {{File("a/readme.txt", Text("r"))}, "no entry is named setup.exe"},
        {{File("b/setup.exe", Text("1")), File("c/SETUP.EXE", Text("2"))}, "more than one entry"},
        {{PathOf("missing/setup.exe")}, "cannot be read"},
        {{File("g/setup.exe", Text("MZ")), File("g/nul.txt", Text("x"))}, "is a device on Windows"},
        {{PathOf("nested-device")}, "is a device on Windows"},
        {{PathOf("cased")}, "'README.txt' and 'readme.TXT' are one file on Windows"},
    };
    for (const BadPackage& c : cases) {
        std::vector<std::string> args = {"wrap", "-o", Out(), "--stub", stub};
        args.insert(args.end(), c.package.begin(), c.package.end());
        PackRun run = Pack(args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << ": " << run.err;
        ExpectNoOutput();
    }
}

// What the classic layout cannot carry goes into the container, which wrap names: an empty
// file, a folder, a 33rd file, a long name, a name that is not ASCII.
TEST_F(WrapFiles, CarriesInTheContainerWhatTheClassicLayoutCannot) {
    std::string stub = kStubs + "/stub_stripped.exe";
    File("many/setup.exe", Text("MZ"));
    // With setup.exe these make 33 files.
    for (int i = 0; i < 32; ++i) File("many/f" + std::to_string(i), Text("x"));
    File("nested/setup.exe", Text("MZ"));
    File("nested/sub/a.txt", Text("a"));
    // `listed` is text that `list` must print, with tabs between its columns. The folder's
    // separator is a backslash, which `list` prints doubled. In the case of 33 files setup.exe
    // sorts behind f0 to f31, so it has number 33 and its 2 bytes.
    const struct {
        std::vector<std::string> package;
        const char* listed;
    } cases[] = {
        {{File("d/setup.exe", Text("MZ")), File("d/empty.txt", {})}, "empty.txt\t0\t"},
        {{PathOf("nested")}, "sub\\\\a.txt\t1\t"},
        {{PathOf("many")}, "33\tsetup.exe\t2\t"},
        {{File("e/setup.exe", Text("MZ")), File("e/" + std::string(100, 'n'), Text("x"))}, "\t1\t"},
        {{File("u/setup.exe", Text("MZ")), File("u/caf\xC3\xA9.txt", Text("x"))},
         "caf\xC3\xA9.txt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"wrap", "-o", Out(), "--stub", stub};
        args.insert(args.end(), c.package.begin(), c.package.end());
        PackRun run = Pack(args);
        EXPECT_EQ(0, run.status) << c.listed << ": " << run.err;
        // `wrap` itself must say that it chose the container, before `list` confirms it.
        EXPECT_NE(std::string::npos, run.out.find("in the container")) << run.out;
        PackRun list = Pack({"list", Out()});
        EXPECT_NE(std::string::npos, list.out.find(c.listed)) << list.out;
        EXPECT_NE(std::string::npos, list.out.find("layout\tcontainer\n")) << list.out;
        EXPECT_EQ(0, Pack({"verify", Out()}).status) << c.listed;
        // Removed so that the next case cannot pass on this one's launcher.
        fs::remove(Out());
    }
}

// The entry-name rule: each name refused by wrap from real files, and by verify of a launcher
// crafted with it, with the same reason; nothing written.
TEST_F(WrapFiles, TheNameRuleRefusesInWrapAndInVerifyOfACraftedLauncher) {
    const char* trailing = "ends in a dot or a space, which Windows drops";
    const char* device = "is a device on Windows";
    const char* plain = "not a plain file name";
    const char* colon =
        "the name holds a ':', which Windows takes for a drive or an alternate stream";
    const char* twice = "are one file on Windows, which ignores letter case";
    // One character more than the 185 that the expected message allows.
    const std::string longName(186, 'p');
    const struct {
        std::vector<std::string> names;  // beside setup.exe
        std::string message;
        std::string crafted;  // what verify says instead, where the payload cannot hold the name
    } cases[] = {
        {{"setup.exe."}, trailing, ""},
        {{"setup.exe "}, trailing, ""},
        {{"CONIN$"}, device, ""},
        {{"CLOCK$"}, device, ""},
        {{"nul.txt"}, device, ""},
        {{"COM\xb9"}, device, ""},  // COM and a superscript one in code page 1252
        // Not the classic layout's plain names: wrap tries the container, whose rule says why.
        {{"a\\..\\b"}, "a part of the name is '.' or '..'", plain},
        {{"C:x"}, colon, plain},
        {{"a:b"}, colon, plain},
        {{"readme.txt", "README.TXT"}, twice, ""},
        {{longName},
         "the path is 186 characters long; at most 185 fit, as Windows takes paths of up to 259",
         "a name is 100 bytes or longer"},
    };
    std::string stub = kStubs + "/stub_stripped.exe";
    for (const auto& c : cases) {
        std::string what = testing::PrintToString(c.names);
        // Clears the last case's files, which would otherwise spoil this package as well.
        fs::remove_all(PathOf("pkg"));
        // Holds the same names as the folder, so that `wrap` and the crafted launcher are judged
        // on the same package.
        std::vector<pack::PackEntry> entries = {{"setup.exe", ProgramHeaders()}};
        File("pkg/setup.exe", ProgramHeaders());
        for (const std::string& name : c.names) {
            File("pkg/" + name, Text("x"));
            entries.push_back({name, Text("x")});
        }
        PackRun run = Pack({"wrap", "-o", Out(), "--stub", stub, PathOf("pkg")});
        EXPECT_EQ(1, run.status) << what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << what << run.err;
        ExpectNoOutput();

        // BuildPayload and the rebuild in memory let the name through, so the launcher really
        // carries it and `verify` has to find it by itself.
        File("crafted.exe", Wrap(Stub("stub_stripped"), pack::BuildPayload(entries)));
        run = Pack({"verify", PathOf("crafted.exe")});
        EXPECT_EQ(1, run.status) << what;
        // The messages differ where the classic payload has a stricter rule: a name of 186 bytes
        // already breaks its limit of 99, before the path's length counts.
        const std::string& said = c.crafted.empty() ? c.message : c.crafted;
        EXPECT_NE(std::string::npos, run.err.find(said)) << what << run.err;
    }
}

TEST_F(WrapFiles, ADirectoryAndItsFilesGiveTheSamePayloadAsCreate) {
    std::string package = Package();
    PackRun run = Pack({"wrap", "-o", Out(), "--stub", kStubs + "/stub_stripped.exe", package});
    ASSERT_EQ(0, run.status) << run.err;
    // Lists the files in the order in which `wrap` takes them from the folder; another order would
    // give another payload.
    ASSERT_EQ(0,
              Pack({"create", "-o", PathOf("p.bin"), package + "/data.cab", package + "/setup.exe"})
                  .status);
    Parsed out(ReadAll(Out()));
    EXPECT_EQ(ReadAll(PathOf("p.bin")), out.Data(*out.launcher.payload));
    // The whole launcher must match the rebuild in memory, not just its payload.
    EXPECT_EQ(WrapWithChecksums(Stub("stub_stripped"), ReadAll(PathOf("p.bin"))), out.bytes);

    PackRun ofLauncher = Pack({"list", Out()});
    PackRun ofPayload = Pack({"list", PathOf("p.bin")});
    EXPECT_EQ(0, ofLauncher.status) << ofLauncher.err;
    // The same entries; the launcher's are checked by their resource FILE 3, which a payload
    // alone lacks, and its listing goes on with its branding.
    std::string entries = ofPayload.out.substr(0, ofPayload.out.find("entry-checksums\t"));
    EXPECT_EQ(entries + "entry-checksums\tnone\n", ofPayload.out);
    std::string launcher = entries + "entry-checksums\tper-entry\nbranding:\n";
    // Compares only the beginning, since the branding's own lines follow.
    EXPECT_EQ(launcher, ofLauncher.out.substr(0, launcher.size()));
    EXPECT_EQ(0, Pack({"verify", Out()}).status);
    EXPECT_EQ(0, Pack({"verify", PathOf("p.bin")}).status);
}

TEST_F(WrapFiles, ASignedStubLosesItsSignatureWithAWarning) {
    std::string package = Package();
    ASSERT_EQ(0,
              Pack({"create", "-o", PathOf("p.bin"), package + "/data.cab", package + "/setup.exe"})
                  .status);
    Bytes stub = Stub("stub_stripped");
    // The launcher made from the same stub before it gets a signature, to compare with at the end.
    Bytes unsignedOut = WrapWithChecksums(stub, ReadAll(PathOf("p.bin")));
    Parsed parsed(stub);
    uint32_t at = parsed.image().optionalOffset + pe::OPTIONAL_DIRECTORIES + 4 * 8;
    // The signature will start at the present end of the file, so the offset is taken before the
    // bytes are appended.
    Put32(stub, at, uint32_t(stub.size()));
    Put32(stub, at + 4, 16);
    // A certificate header of 8 bytes, with length 16, revision 0x0200 and type 2, then 8 bytes
    // that are no real signature.
    Bytes certificate = {16, 0, 0, 0, 0, 2, 2, 0, 'n', 'o', 't', ' ', 'r', 'e', 'a', 'l'};
    stub.insert(stub.end(), certificate.begin(), certificate.end());
    PackRun run = Pack({"wrap", "-o", Out(), "--stub", Executable("signed.exe", stub), package});
    ASSERT_EQ(0, run.status) << run.err;
    // The warning goes to the error stream although the command succeeds.
    EXPECT_NE(std::string::npos, run.err.find("is signed")) << run.err;
    Bytes out = ReadAll(Out());
    // `at` was found in the stub and is used on the output, whose directories stand at the same
    // offset.
    EXPECT_EQ(0u, Read32At(out, at + 4));
    // Dropping the signature must leave no trace: the bytes equal those made from the unsigned
    // stub.
    EXPECT_EQ(unsignedOut, out);
}

TEST_F(WrapFiles, ListAndVerifyRefuseABrokenLauncherOrPayload) {
    Bytes noInstaller = pack::BuildPayload({{"readme.txt", Text("r")}});
    // Wrapping in memory does not ask for an installer, so this is a sound image around a payload
    // that the commands must refuse.
    std::string badPayload = File("bad-payload.exe", Wrap(Stub("stub_stripped"), noInstaller));
    std::string noPayload = kStubs + "/stub_no_payload.exe";
    for (const char* command : {"list", "verify"}) {
        PackRun run = Pack({command, badPayload});
        EXPECT_EQ(1, run.status);
        EXPECT_NE(std::string::npos, run.err.find("no entry is named setup.exe")) << run.err;
        run = Pack({command, noPayload});
        EXPECT_EQ(1, run.status);
        // A file without the payload resource is refused as a launcher, before any entry is looked
        // at.
        EXPECT_NE(std::string::npos, run.err.find("broken launcher: not a launcher")) << run.err;
    }
}

TEST_F(WrapFiles, WithoutStubTheInstalledOneIsUsed) {
    std::string package = Package();
    // Lays the program and its stub out as an installation does, bin beside share, so that the
    // copy can find the stub from its own place.
    fs::create_directories(PathOf("prefix/bin"));
    fs::create_directories(PathOf("prefix/share/launcher-pack"));
    fs::copy_file(LAUNCHER_PACK_EXE, PathOf("prefix/bin/launcher-pack"));
    fs::copy_file(kStubs + "/stub_stripped.exe",
                  PathOf("prefix/share/launcher-pack/launcher-stub.exe"));
    // Goes through the shell to run the copied program, with both of its streams in one log for
    // the failure message.
    std::string command = PathOf("prefix/bin/launcher-pack") + " wrap -o " + Out() + " " + package +
                          " >" + PathOf("log") + " 2>&1";
    int status = std::system(command.c_str());
    Bytes log = ReadAll(PathOf("log"));
    ASSERT_EQ(0, status) << std::string(log.begin(), log.end());
    PackRun withStub =
        Pack({"wrap", "-o", PathOf("b.exe"), "--stub", kStubs + "/stub_stripped.exe", package});
    ASSERT_EQ(0, withStub.status) << withStub.err;
    // Equal bytes show that the installed stub was used, since it is a copy of the one named here.
    EXPECT_EQ(ReadAll(PathOf("b.exe")), ReadAll(Out()));
}

// Every GNU spelling of -o and --stub writes the same launcher.
TEST_F(WrapFiles, EveryFormOfTheOptionsGivesTheSameLauncher) {
    std::string package = Package();
    std::string stub = kStubs + "/stub_stripped.exe";
    ASSERT_EQ(0, Pack({"wrap", "-o", PathOf("ref.exe"), "--stub", stub, package}).status);
    // Covers values joined to the short option, values after the long one or behind '=', and
    // options that follow the package.
    const std::vector<std::vector<std::string>> forms = {
        {"-o" + Out(), "-s", stub, package},
        {"--output", Out(), "-s" + stub, package},
        {"--output=" + Out(), "--stub=" + stub, package},
        {package, "--stub", stub, "-o", Out()},
    };
    for (const std::vector<std::string>& form : forms) {
        // Without this a form that writes nothing could pass on the launcher of the form before
        // it.
        fs::remove(Out());
        std::vector<std::string> args = {"wrap"};
        args.insert(args.end(), form.begin(), form.end());
        PackRun run = Pack(args);
        ASSERT_EQ(0, run.status) << testing::PrintToString(form) << run.err;
        EXPECT_EQ(ReadAll(PathOf("ref.exe")), ReadAll(Out())) << testing::PrintToString(form);
    }
    PackRun twice = Pack({"wrap", "-o", Out(), "--stub", stub, "-s", stub, package});
    // Status 2 marks a wrong command line, where a refused stub or package gives 1. The two
    // spellings count as one option, which the message names by its long form.
    EXPECT_EQ(2, twice.status);
    EXPECT_NE(std::string::npos, twice.err.find("option '--stub' given twice")) << twice.err;
}

// A package that would take the launcher past its memory limit is named as the fault, not the
// stub, and the way out is shown.
TEST_F(WrapFiles, ThePackageTooLargeIsBlamedOnThePackage) {
    File("big/setup.exe", ProgramHeaders());
    File("big/data.cab", Text("x"));
    // 0x7FFFF000 is 4096 bytes short of 2048 MiB; with the stub's own part the launcher comes to
    // the 2049 MiB in the message.
    fs::resize_file(PathOf("big/data.cab"), uint64_t(0x7FFFF000));  // sparse: costs no disk
    std::string stub = kStubs + "/stub_stripped.exe";
    PackRun run = Pack({"wrap", "-o", Out(), "--stub", stub, PathOf("big")});
    EXPECT_EQ(1, run.status);
    // Compares the whole text, so that the path blamed is the package's and the advice to use
    // --compress is there.
    EXPECT_EQ("launcher-pack: " + PathOf("big") +
                  ": the package is too large (the launcher would take 2049 MiB in memory): a "
                  "launcher must take at most 1536 MiB in memory, or 32-bit Windows cannot load "
                  "it; use --compress: the launcher decodes a compressed package as it writes it, "
                  "so it may carry more than it can hold\n",
              run.err);
    ExpectNoOutput();
}
