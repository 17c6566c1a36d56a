// A launcher or stub whose bytes changed after it was written is refused by its checksum, and a
// launcher signed afterwards (osslsigncode) keeps a checksum that holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "brand_files.h"
#include "image/launcher_image.h"
#include "memory_wrap.h"
#include "pack_files.h"
#include "pe/pe_edit.h"
#include "pe/pe_checksum.h"
#include "pe/pe_image.h"

using namespace pack_test;

namespace {

using Integrity = BrandingTest;

struct Parsed {
    explicit Parsed(const Bytes& bytes) {
        EXPECT_EQ("", pe::ReadLauncher(bytes.data(), bytes.size(), &launcher).text);
    }
    const pe::Image& image() const { return launcher.image; }
    size_t ChecksumAt() const { return image().optionalOffset + pe::OPTIONAL_CHECKSUM; }
    const pe::Section& SectionNamed(const std::string& name) const {
        for (const pe::Section& s : image().sections)
            if (s.name == name) return s;
        ADD_FAILURE() << "no section " << name;
        return image().sections[0];
    }
    pe::Launcher launcher;
};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The first byte of the UTF-16 text "Yes", which only a dialog of the resources holds.
size_t ButtonText(const pe::Image& image) {
    const unsigned char yes[] = {'Y', 0, 'e', 0, 's', 0, 0, 0};
    const unsigned char* at = std::search(image.bytes, image.bytes + image.size, yes, yes + 8);
    EXPECT_NE(image.bytes + image.size, at);
    return size_t(at - image.bytes);
}

// Where one byte of a launcher is changed, and what verify must then say.
struct Damage {
    const char* where;
    std::function<size_t(const Parsed&)> offset;
};

const Damage kDamages[] = {
    {"the code", [](const Parsed& p) { return size_t(p.SectionNamed(".text").rawOffset + 0x40); }},
    {"the MS-DOS stub's text", [](const Parsed&) { return size_t(0x50); }},
    {"the COFF header's time stamp",
     [](const Parsed& p) { return size_t(p.image().coffOffset + 4); }},
    {"the checksum field itself", [](const Parsed& p) { return p.ChecksumAt() + 1; }},
    {"the resource directory",
     [](const Parsed& p) { return size_t(p.SectionNamed(".rsrc").rawOffset + 4); }},
    {"a dialog's button text", [](const Parsed& p) { return ButtonText(p.image()); }},
};

}  // namespace

TEST_F(Integrity, VerifyRefusesALauncherWithOneByteChangedAnywhereOutsideItsEntries) {
    ASSERT_EQ(0, WrapWith({}).status);
    Bytes good = ReadAll(Out());
    Parsed parsed(good);
    uint32_t stored = Read32At(good, parsed.ChecksumAt());
    ASSERT_NE(0u, stored);
    for (const Damage& d : kDamages) {
        Bytes bad = good;
        bad[d.offset(parsed)] ^= 0x01;
        uint32_t claimed = Read32At(bad, parsed.ChecksumAt());
        uint32_t given = pe::ImageChecksum(bad.data(), bad.size(), parsed.ChecksumAt());
        PackRun run = Pack({"verify", File("bad.exe", bad)});
        EXPECT_EQ(1, run.status) << d.where;
        EXPECT_NE(std::string::npos,
                  run.err.find("bad.exe: refused: the file is damaged: checksum " + Hex(claimed) +
                               " where its bytes give " + Hex(given)))
            << d.where << ": " << run.err;
    }
}

// A checksum of 0 was never set, so it says nothing of the bytes: such a launcher is judged by
// its structure alone, as the system loads it.
TEST_F(Integrity, ALauncherWithoutAChecksumIsNotJudgedByOne) {
    ASSERT_EQ(0, WrapWith({}).status);
    Bytes bytes = ReadAll(Out());
    Parsed parsed(bytes);
    std::fill_n(bytes.begin() + long(parsed.ChecksumAt()), 4, 0);
    bytes[0x50] ^= 0x01;
    PackRun run = Pack({"verify", File("unsummed.exe", bytes)});
    EXPECT_EQ(0, run.status) << run.err;
}

TEST_F(Integrity, WrapRefusesADamagedStubBeforeItWritesAnything) {
    Bytes stub = ReadAll(TestStub());
    Parsed parsed(stub);
    for (const Damage& d : kDamages) {
        Bytes bad = stub;
        bad[d.offset(parsed)] ^= 0x01;
        std::string path = File("damaged-stub.exe", bad);
        PackRun run = WrapWith({}, path);
        EXPECT_EQ(1, run.status) << d.where;
        EXPECT_NE(std::string::npos,
                  run.err.find("damaged-stub.exe: not a launcher stub: the file is damaged: "
                               "checksum " +
                               Hex(Read32At(bad, parsed.ChecksumAt()))))
            << d.where << ": " << run.err;
        EXPECT_FALSE(fs::exists(Out())) << d.where;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find(".partial")) << e.path();
    }
}

namespace {

// The launcher of `bytes` rebuilt with its checksum resource (FILE 3) as `edit` leaves it.
Bytes WithChecksumResource(const Bytes& bytes, const std::function<void(pe::Launcher*)>& edit) {
    pe::Launcher launcher;
    EXPECT_TRUE(pe::ReadLauncher(bytes.data(), bytes.size(), &launcher).ok());
    const unsigned char* payload = pe::LeafData(launcher.image, *launcher.payload);
    Bytes entries(payload, payload + launcher.payload->dataSize);
    edit(&launcher);
    std::string why;
    Bytes out = WrapLauncherInMemory(launcher, entries, &why);
    EXPECT_FALSE(out.empty()) << why;
    return out;
}

}  // namespace

// Whether and how the entries are checked, said alike by verify, list and its JSON for each
// road: the classic layout with its checksums and without (a launcher built before them, which
// runs as before), the container, and a payload alone.
TEST_F(Integrity, EachRoadSaysHowItsEntriesAreChecked) {
    ASSERT_EQ(0, WrapWith({}).status);
    Bytes classic = ReadAll(Out());
    Bytes unsummed = WithChecksumResource(
        classic, [](pe::Launcher* l) { pe::RemoveFileResource(l, pe::CHECKSUMS_ID); });
    // An empty file is the container's to carry.
    ASSERT_EQ(0, Pack({"wrap", "-o", PathOf("c.exe"), "--stub", TestStub(),
                       File("c/setup.exe", ReadAll(TestStub())), File("c/empty.txt", {})})
                     .status);
    Bytes container = ReadAll(PathOf("c.exe"));
    pe::Launcher parsed;
    ASSERT_TRUE(pe::ReadLauncher(classic.data(), classic.size(), &parsed).ok());
    const unsigned char* at = pe::LeafData(parsed.image, *parsed.payload);
    Bytes payload(at, at + parsed.payload->dataSize);
    const struct {
        const char* name;
        Bytes bytes;
        const char* verified;  // what verify's "ok (...)" ends with
        bool noChecksumsLine;
        const char* checks;
    } cases[] = {
        {"classic.exe", classic, "; stored, each entry's checksum checked)", false, "per-entry"},
        {"unsummed.exe", unsummed, "; stored, without checksums to check)", true, "none"},
        {"container.exe", container, "; stored in the container, each entry's checksum checked)",
         false, "per-entry"},
        {"payload.bin", payload, "; stored, without checksums to check)", false, "none"},
    };
    for (const auto& c : cases) {
        std::string file = File(c.name, c.bytes);
        PackRun run = Pack({"verify", file});
        EXPECT_EQ(0, run.status) << c.name << ": " << run.err;
        EXPECT_NE(std::string::npos, run.out.find(c.verified)) << c.name << ": " << run.out;
        EXPECT_EQ(
            c.noChecksumsLine,
            run.out.find(std::string(c.name) + ": its entries carry no checksums (built "
                                               "before they were stored)\n") != std::string::npos)
            << c.name << ": " << run.out;
        run = Pack({"list", file});
        EXPECT_NE(std::string::npos,
                  run.out.find(std::string("\nentry-checksums\t") + c.checks + "\n"))
            << c.name << ": " << run.out;
        run = Pack({"list", "--format=json", file});
        EXPECT_NE(std::string::npos,
                  run.out.find(std::string(", \"entry_checksums\": \"") + c.checks + "\""))
            << c.name << ": " << run.out;
    }
}

// The launcher finds its checksums by language, so a second language of FILE 3 could be judged
// apart from the one it checks: refused as a second language of the payload is.
TEST_F(Integrity, ChecksumsInMoreThanOneLanguageAreRefused) {
    ASSERT_EQ(0, WrapWith({}).status);
    Bytes twice = WithChecksumResource(ReadAll(Out()), [](pe::Launcher* l) {
        for (pe::ResourceType& type : l->resources.types)
            for (pe::ResourceName& name : type.names)
                if (&name == pe::FindResource(l->resources, "FILE", pe::CHECKSUMS_ID)) {
                    pe::ResourceLeaf other = name.languages[0];
                    const unsigned char* at = pe::LeafData(l->image, other);
                    pe::SetLeafData(&other, Bytes(at, at + other.dataSize));
                    other.language += 1;
                    name.languages.push_back(other);
                }
    });
    std::string file = File("twice.exe", twice);
    const std::string why =
        "twice.exe: broken launcher: not a launcher: it holds \"FILE\" 3 in more than one language";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"verify", file},
                                                 {"list", file},
                                                 {"list", "--format=json", file},
                                                 {"extract", "-o", PathOf("x"), file}}) {
        PackRun run = Pack(args);
        EXPECT_EQ(1, run.status) << args[0];
        EXPECT_NE(std::string::npos, run.err.find(why)) << args[0] << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(PathOf("x")));
    PackRun run = WrapWith({}, file);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("it holds \"FILE\" 3 in more than one language"))
        << run.err;
}
