// What wrap writes and verify accepts loads and finds its resources: every resource table in the
// order the system searches, nothing the loader follows in what a rebuild moves, and the image
// within the memory a 32-bit process has for it. Each case is a small crafted file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/launcher_image.h"
#include "image/loadable.h"
#include "memory_wrap.h"
#include "pack/package_files.h"
#include "pack/payload_builder.h"
#include "pack_files.h"
#include "pe/pe_edit.h"

using namespace pack_test;

namespace {

const std::string kStubs = PE_STUB_DIR;
const uint16_t kDialogType = 5;
const char kLimit[] =
    "a launcher must take at most 1536 MiB in memory, or 32-bit Windows cannot load it";

// A launcher read from `bytes`, which it points into.
void Read(const Bytes& bytes, pe::Launcher* l) {
    std::string why;
    EXPECT_EQ("", pe::ReadLauncher(bytes.data(), bytes.size(), l).text);
}

bool InFileOrder(const Bytes& bytes) {
    pe::Launcher l;
    Read(bytes, &l);
    return l.resources.inFileOrder;
}

// The file offset of the first entry of the table that numbered type `type` points to.
size_t TypeEntries(const Bytes& b, uint16_t type) {
    pe::Launcher l;
    Read(b, &l);
    size_t root = l.image.sections[l.resources.section].rawOffset;
    size_t count = Read16At(b, root + 12) + Read16At(b, root + 14);
    for (size_t i = 0; i < count; ++i) {
        size_t e = root + 16 + 8 * i;
        if (Read32At(b, e) == type)
            return root + (Read32At(b, e + 4) & ~pe::RESOURCE_HIGH_BIT) + 16;
    }
    ADD_FAILURE() << "no type " << type;
    return 0;
}

// The ids of the dialogs in the order of the file's table (the stubs hold 102 and 132).
std::vector<uint32_t> DialogIds(const Bytes& b) {
    size_t at = TypeEntries(b, kDialogType);
    return {Read32At(b, at), Read32At(b, at + 8)};
}

class LauncherLoads : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        File("pkg/setup.exe", Text("MZ"));
    }
    PackRun Wrap(const std::string& stub) {
        return Pack({"wrap", "-q", "-o", PathOf("out.exe"), "--stub", stub, PathOf("pkg")});
    }
    // wrap of `stub` with `value` written at `at` refuses it: "cannot rebuild: " and `what`.
    void ExpectPatchRefused(Bytes stub, size_t at, uint32_t value, const std::string& what) {
        pe::Write32(&stub[at], value);
        PackRun run = Wrap(Executable("patched.exe", stub));
        EXPECT_EQ(1, run.status) << what;
        EXPECT_NE(std::string::npos, run.err.find("cannot rebuild: " + what))
            << what << ": " << run.err;
        EXPECT_FALSE(fs::exists(PathOf("out.exe"))) << what;
    }
};

}  // namespace

// The system compares names by their UTF-16 units, a prefix first, and puts them before numbers.
TEST(ResourceOrder, NamesByTheirUnitsThenNumbersRising) {
    auto name = [](const char16_t* text) {
        pe::ResourceKey k;
        k.isText = true;
        k.text = text;
        return k;
    };
    auto number = [](uint16_t id) {
        pe::ResourceKey k;
        k.id = id;
        return k;
    };
    const pe::ResourceKey keys[] = {name(u"B"), name(u"FILE"), name(u"FILEX"), name(u"\xC9"),
                                    number(1),  number(102),   number(132),    number(65535)};
    for (size_t i = 0; i + 1 < std::size(keys); ++i) {
        EXPECT_TRUE(pe::KeyLess(keys[i], keys[i + 1])) << i;
        EXPECT_FALSE(pe::KeyLess(keys[i + 1], keys[i])) << i;
        EXPECT_FALSE(pe::KeyLess(keys[i], keys[i])) << i;
    }
}

// Dialogs 132 before 102 in a launcher: the system's binary search would not find 102. verify
// refuses it; wrap, given it as the stub, writes the tables sorted, and its output passes verify.
// One id twice is malformed for every command.
TEST_F(LauncherLoads, ResourceTablesOutOfOrderAreSortedByWrapAndRefusedByVerify) {
    std::string why;
    Bytes stub = WrapInMemory(ReadAll(kStubs + "/stub_stripped.exe"),
                              pack::BuildPayload({{"setup.exe", Text("MZ")}}), &why);
    ASSERT_FALSE(stub.empty()) << why;
    ASSERT_EQ((std::vector<uint32_t>{102, 132}), DialogIds(stub));
    size_t at = TypeEntries(stub, kDialogType);
    Bytes swapped = stub;
    std::swap_ranges(swapped.begin() + at, swapped.begin() + at + 8, swapped.begin() + at + 8);
    ASSERT_EQ((std::vector<uint32_t>{132, 102}), DialogIds(swapped));
    EXPECT_FALSE(InFileOrder(swapped));
    std::string unsorted = File("unsorted.exe", swapped);

    PackRun verify = Pack({"verify", unsorted});
    EXPECT_EQ(1, verify.status);
    EXPECT_NE(std::string::npos,
              verify.err.find("refused: a resource table is out of the order the system searches"))
        << verify.err;
    PackRun wrap = Wrap(unsorted);
    ASSERT_EQ(0, wrap.status) << wrap.err;
    Bytes out = ReadAll(PathOf("out.exe"));
    EXPECT_EQ((std::vector<uint32_t>{102, 132}), DialogIds(out));
    EXPECT_TRUE(InFileOrder(out));
    PackRun again = Pack({"verify", PathOf("out.exe")});
    EXPECT_EQ(0, again.status) << again.err;

    Bytes twice = stub;
    pe::Write32(&twice[at + 8], 102);
    std::string duplicated = File("twice.exe", twice);
    fs::remove(PathOf("out.exe"));
    for (std::vector<std::string> args :
         {std::vector<std::string>{"verify", duplicated},
          {"list", duplicated},
          {"wrap", "-o", PathOf("out.exe"), "--stub", duplicated, PathOf("pkg")}}) {
        PackRun run = Pack(args);
        EXPECT_EQ(1, run.status) << args[0];
        EXPECT_NE(std::string::npos,
                  run.err.find("malformed resources: a table holds one name twice"))
            << args[0] << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(PathOf("out.exe")));
}

// The largest payload wrap plans takes the launcher to the limit exactly; one byte more is
// refused with the limit named. The package is real sparse files: the one at the limit is
// planned in memory (writing 1.5 GiB would only cost time), the one over is refused by wrap.
TEST_F(LauncherLoads, WrapStopsAtTheMemoryLimit) {
    Bytes stubBytes = ReadAll(kStubs + "/stub_stripped.exe");
    pe::Launcher stub;
    Read(stubBytes, &stub);
    pe::Result planned;
    auto plans = [&](uint64_t size, pe::WrapPlan* plan, std::string* why) {
        planned = pe::PlanWrap(stub, size, plan);
        *why = planned.text;
        return planned.ok();
    };
    uint64_t lo = 0, hi = pe::MAX_LAUNCHER_MEMORY;  // planned, refused
    while (hi - lo > 1) {
        uint64_t mid = (lo + hi) / 2;
        pe::WrapPlan plan;
        std::string why;
        (plans(mid, &plan, &why) ? lo : hi) = mid;
    }
    pe::WrapPlan plan;
    std::string why;
    ASSERT_TRUE(plans(lo, &plan, &why)) << why;
    EXPECT_EQ(pe::MAX_LAUNCHER_MEMORY,
              Read32At(plan.head, stub.image.optionalOffset + pe::OPTIONAL_SIZE_OF_IMAGE));
    EXPECT_FALSE(plans(lo + 1, &plan, &why));
    EXPECT_EQ(pe::Refusal::TOO_LARGE, planned.kind);
    EXPECT_EQ("the package is too large (the launcher would take 1537 MiB in memory): " +
                  std::string(kLimit),
              why);

    uint64_t records =
        pack::BuildPayload({{"data.cab", Text("x")}, {"setup.exe", Text("MZ")}}).size() - 1;
    std::string data = File("pkg/data.cab", Text("x"));
    fs::resize_file(data, lo - records);  // sparse: costs no disk
    std::vector<std::string> paths;
    std::vector<pack::PackageFile> files;
    pe::Result found = pack::PackagePaths({PathOf("pkg")}, &paths);
    if (found.ok()) found = pack::CheckPackage(paths, &files);
    ASSERT_TRUE(found.ok()) << found.text;
    pack::PackagePayload payload(files);
    ASSERT_EQ(lo, payload.Size());
    EXPECT_TRUE(plans(payload.Size(), &plan, &why)) << why;

    fs::resize_file(data, lo - records + 1);
    PackRun run = Wrap(kStubs + "/stub_stripped.exe");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(
        "launcher-pack: " + PathOf("pkg") +
            ": the package is too large (the launcher would take 1537 MiB in memory): " + kLimit +
            "; use --compress: the launcher decodes a compressed package as it writes it, so it "
            "may carry more than it can hold\n",
        run.err);
    EXPECT_FALSE(fs::exists(PathOf("out.exe")));
}

// A launcher whose image reaches the limit is accepted by verify; one page more is refused. Its
// resource section is given memory without file data, so the files stay small.
TEST_F(LauncherLoads, VerifyRefusesALauncherPastTheMemoryLimit) {
    std::string why;
    Bytes small = WrapInMemory(ReadAll(kStubs + "/stub_resources_last.exe"),
                               pack::BuildPayload({{"setup.exe", Text("MZ")}}), &why);
    ASSERT_FALSE(small.empty()) << why;
    pe::Launcher l;
    Read(small, &l);
    const pe::Section& rs = l.image.sections[l.resources.section];
    ASSERT_EQ(l.image.sections.size(), size_t(l.resources.section) + 1);
    for (uint32_t over : {0u, 1u}) {
        uint32_t memory = uint32_t(pe::MAX_LAUNCHER_MEMORY) + over * l.image.sectionAlignment;
        Bytes big = small;
        pe::Write32(&big[rs.headerOffset + pe::SECTION_VIRTUAL_SIZE], memory - rs.virtualAddress);
        pe::Write32(&big[l.image.optionalOffset + pe::OPTIONAL_SIZE_OF_IMAGE], memory);
        PackRun run = Pack({"verify", Executable("big.exe", big)});
        EXPECT_EQ(int(over), run.status) << over << ": " << run.err;
        if (over)
            EXPECT_NE(std::string::npos,
                      run.err.find("refused: it takes 1537 MiB in memory: " + std::string(kLimit)))
                << run.err;
    }
}

// Addresses inside the directories that lead into the resources, which the rebuild moves, or
// past them: the loader would read a name or a table from bytes no longer there (an import's DLL
// name in the icon's bytes made a launcher that imports ".dll"). wrap refuses each, naming it.
TEST_F(LauncherLoads, WhatTheLoaderFollowsMustNotLieInWhatMoves) {
    Bytes stub = ReadAll(kStubs + "/stub_stripped.exe");  // .reloc follows .rsrc, so it moves
    pe::Launcher l;
    Read(stub, &l);
    const pe::Image& image = l.image;
    const pe::Section& rs = image.sections[l.resources.section];
    ASSERT_EQ(size_t(l.resources.section) + 2, image.sections.size());
    uint32_t after = image.sections.back().virtualAddress;
    uint32_t icon = pe::FindType(l.resources, 3)->names.at(0).languages.at(0).dataRva;
    auto offset = [&](uint32_t rva) {
        uint32_t at = 0;
        EXPECT_TRUE(pe::RvaToOffset(image, rva, 4, &at)) << rva;
        return size_t(at);
    };
    size_t import = offset(image.directories[pe::DIRECTORY_IMPORT].address);
    size_t tls = offset(image.directories[pe::DIRECTORY_TLS].address);
    size_t lookup = offset(Read32At(stub, import));
    size_t callbacks = offset(Read32At(stub, tls + 12) - image.imageBase);
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"the import directory's DLL name lies in the resource section", import + 12, icon},
        {"the import hint lies in the resource section", lookup, rs.virtualAddress + 0x10},
        {"the import address table lies after the resources", import + 16, after},
        {"the TLS index lies in the resource section", tls + 8, image.imageBase + icon},
        {"a TLS callback lies in the resource section", callbacks, image.imageBase + icon},
        {"the TLS data lies in the resource section", tls + 4, image.imageBase + after + 4},
    };
    for (const auto& c : cases) ExpectPatchRefused(stub, c.at, c.value, c.what);
}

namespace {

// A stub whose delay import, load configuration and export directories lead to tables of their
// own in a section that nothing else uses (.eh_frame, which wrap neither reads nor moves), and
// where in that section each table's address stands.
struct CraftedDirectories {
    Bytes stub;
    uint32_t icon = 0, after = 0, base = 0;  // an icon's address, the section after .rsrc
    size_t delay = 0, config = 0, exports = 0, exportNames = 0;  // file offsets
};

CraftedDirectories CraftDirectories() {
    CraftedDirectories c;
    c.stub = ReadAll(kStubs + "/stub_stripped.exe");
    pe::Launcher l;
    Read(c.stub, &l);
    c.icon = pe::FindType(l.resources, 3)->names.at(0).languages.at(0).dataRva;
    c.after = l.image.sections.back().virtualAddress;
    c.base = l.image.imageBase;
    const pe::Section* scratch = nullptr;
    for (const pe::Section& s : l.image.sections) {
        if (s.name == ".eh_fram") scratch = &s;
    }
    EXPECT_TRUE(scratch);
    uint32_t rva = scratch->virtualAddress;
    size_t file = scratch->rawOffset;
    auto put = [&](uint32_t at, uint32_t value) { pe::Write32(&c.stub[file + at], value); };
    auto directory = [&](size_t index, uint32_t at, uint32_t size) {
        size_t entry = l.image.optionalOffset + pe::OPTIONAL_DIRECTORIES + 8 * index;
        pe::Write32(&c.stub[entry], rva + at);
        pe::Write32(&c.stub[entry + 4], size);
    };
    std::fill(c.stub.begin() + long(file), c.stub.begin() + long(file) + 0x800, 0);
    std::memcpy(&c.stub[file + 0x100], "x.dll", 6);
    std::memcpy(&c.stub[file + 0x400], "x.exe\0f", 8);
    // One delay-import descriptor of relative addresses: a name, a handle, empty tables.
    directory(pe::DIRECTORY_DELAY_IMPORT, 0, 64);
    c.delay = file;
    const uint32_t delayFields[] = {1, rva + 0x100, rva + 0x120, rva + 0x130, rva + 0x140};
    for (uint32_t i = 0; i < 5; ++i) put(4 * i, delayFields[i]);
    // A load configuration of the security cookie and an exception handler table.
    directory(pe::DIRECTORY_LOAD_CONFIGURATION, 0x200, 72);
    c.config = file + 0x200;
    put(0x200, 72);
    put(0x200 + 68, 1);  // the exception handler table's count
    // One export, by name: its name, address, name and ordinal tables.
    directory(pe::DIRECTORY_EXPORT, 0x300, 40);
    c.exports = file + 0x300;
    const uint32_t fields[] = {0, 0, 0,           rva + 0x400, 1,
                               1, 1, rva + 0x410, rva + 0x420, rva + 0x430};
    for (uint32_t i = 0; i < 10; ++i) put(0x300 + 4 * i, fields[i]);
    put(0x410, 0x1000);
    c.exportNames = file + 0x420;
    put(0x420, rva + 0x406);
    return c;
}

}  // namespace

// The delay imports, the load configuration's tables and the exports are followed as the
// imports are: each table or name in what moves is refused, naming it.
TEST_F(LauncherLoads, DelayImportsLoadConfigurationAndExportsMustNotLieInWhatMoves) {
    CraftedDirectories c = CraftDirectories();
    ASSERT_EQ(0, Wrap(Executable("crafted.exe", c.stub)).status);  // the tables as crafted are fine
    fs::remove(PathOf("out.exe"));
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"the delay import directory's DLL name lies in the resource section", c.delay + 4, c.icon},
        {"the delay import's module handle lies in the resource section", c.delay + 8, c.icon},
        {"the delay import address table lies after the resources", c.delay + 12, c.after},
        {"the delay import's bound address table lies in the resource section", c.delay + 20,
         c.icon},
        {"the delay import's unload address table lies after the resources", c.delay + 24, c.after},
        {"the load configuration's security cookie lies in the resource section", c.config + 60,
         c.base + c.icon},
        {"the load configuration's exception handler table lies after the resources", c.config + 64,
         c.base + c.after},
        {"the export directory's name lies in the resource section", c.exports + 12, c.icon},
        {"the export address table lies in the resource section", c.exports + 28, c.icon},
        {"the export name table lies after the resources", c.exports + 32, c.after},
        {"the export ordinal table lies in the resource section", c.exports + 36, c.icon},
        {"an exported name lies in the resource section", c.exportNames, c.icon},
    };
    for (const auto& k : cases) ExpectPatchRefused(c.stub, k.at, k.value, k.what);
}

// The limit stands in the help of the tool and of each command that applies it.
TEST(MemoryLimit, TheHelpNamesIt) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"help", "wrap"},
                                          {"help", "create"},
                                          {"help", "verify"}}) {
        PackRun run = Pack(args);
        EXPECT_EQ(0, run.status) << args.back();
        EXPECT_NE(std::string::npos, run.out.find("a launcher takes at most 1536 MiB in memory"))
            << args.back() << ": " << run.out;
    }
}
