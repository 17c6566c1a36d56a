// launcher-pack extract: the entries of a launcher or a payload into a folder, all or none,
// refusing what the launcher refuses and never replacing a file unless told to.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pack/payload_builder.h"
#include "pack_files.h"

using namespace pack_test;

namespace {

// These tests run the tool through Pack and judge it by exit status, by its output and error text,
// and by what is left in the folders. The fixture's SetUp writes one set of entries into a package
// folder, and the tests either wrap that folder into a launcher or build a bare payload in memory.
// Because the entries stay in the fixture, extracted files are compared with the source bytes
// rather than with another result of the tool. Tests that expect a refusal also list or probe the
// target folder, since the status alone would not show a partial extraction.
const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";

class Extract : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        Bytes cab(70000);
        // The shift term makes neighbouring 256-byte blocks differ: byte 0 is 0, while byte 256 is
        // 1280 + 1, which is 1 after the cast. A block written twice or out of place therefore
        // changes the comparison.
        for (size_t i = 0; i < cab.size(); ++i) cab[i] = uint8_t(i * 5 + (i >> 8));
        // The readme holds a CR LF pair and a 0x1A byte, which text-mode file handling on Windows
        // would alter. The upper-case SETUP.EXE must still count as the installer, or wrap would
        // refuse the package.
        entries_ = {
            {"data.cab", cab}, {"readme.txt", Text("a\r\nb\x1a")}, {"SETUP.EXE", Text("MZ")}};
        for (const pack::PackEntry& e : entries_) File("pkg/" + e.name, e.data);
    }
    std::string Launcher() {
        std::string out = PathOf("setup-launcher.exe");
        PackRun run = Pack({"wrap", "-o", out, "--stub", kStub, PathOf("pkg")});
        // EXPECT is used because ASSERT cannot return from a function that yields a value. The
        // path is returned even when wrap fails, and the caller's own status check then stops the
        // test.
        EXPECT_EQ(0, run.status) << run.err;
        return out;
    }
    std::vector<std::string> NamesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to be comparable with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectEntriesIn(const std::string& folder) {
        for (const pack::PackEntry& e : entries_)
            EXPECT_EQ(e.data, ReadAll(folder + "/" + e.name)) << e.name;
        // The count catches what the loop above cannot: an extra file, such as a leftover
        // temporary one.
        EXPECT_EQ(entries_.size(), NamesIn(folder).size());
    }
    std::vector<pack::PackEntry> entries_;
};

}  // namespace

TEST_F(Extract, WritesEveryEntryOfALauncherOrAPayload) {
    std::string launcher = Launcher();
    PackRun run = Pack({"extract", "-o", PathOf("out"), launcher});
    ASSERT_EQ(0, run.status) << run.err;
    // The total is 70000 + 5 + 2 bytes of content, without names or record headers.
    EXPECT_EQ("extracted 3 entries, 70007 bytes, into " + PathOf("out") + "\n", run.out);
    ExpectEntriesIn(PathOf("out"));

    std::string payload = File("p.bin", pack::BuildPayload(entries_));
    run = Pack({"extract", "--output=" + PathOf("out2"), payload});
    ASSERT_EQ(0, run.status) << run.err;
    ExpectEntriesIn(PathOf("out2"));
}

// An existing file stops the extraction before anything is written; --force replaces it.
TEST_F(Extract, ReplacesAFileOnlyWithForce) {
    std::string launcher = Launcher();
    // Only the second entry collides, so an extraction that checked each file just before writing
    // it would already have left data.cab behind. The folder listing below rules that out.
    File("out/readme.txt", Text("mine"));
    PackRun run = Pack({"extract", "-o", PathOf("out"), launcher});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("launcher-pack: " + PathOf("out/readme.txt") +
                  ": already exists (give --force to replace it)\n",
              run.err);
    EXPECT_EQ(Text("mine"), ReadAll(PathOf("out/readme.txt")));
    EXPECT_EQ(std::vector<std::string>{"readme.txt"}, NamesIn(PathOf("out")));

    run = Pack({"extract", "-f", "-o", PathOf("out"), launcher});
    ASSERT_EQ(0, run.status) << run.err;
    ExpectEntriesIn(PathOf("out"));

    // Force covers files only. A folder standing at an entry's name is still refused, and the
    // other two entries must not appear beside it.
    fs::create_directories(PathOf("out2/data.cab"));
    run = Pack({"extract", "--force", "-o", PathOf("out2"), launcher});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("data.cab: cannot be the output: it is a directory"));
    EXPECT_EQ(std::vector<std::string>{"data.cab"}, NamesIn(PathOf("out2")));
}

// What the launcher refuses, and a name given twice, leave no folder and no file.
TEST_F(Extract, RefusesUnsafeOrRepeatedNamesAndWritesNothing) {
    // Two bytes of content give the first record 4 + 10 + 2 = 16 bytes, counting the name's
    // terminator, which is why the first case expects record 2 at offset 16.
    Bytes setup = Text("MZ");
    struct Case {
        std::vector<pack::PackEntry> entries;
        const char* message;
    } cases[] = {
        {{{"setup.exe", setup}, {"..", Text("x")}},
         "record 2 at offset 16: the name is not a plain"},
        {{{"a/b", Text("x")}, {"setup.exe", setup}}, "not a plain file name"},
        {{{"setup.exe", setup}, {"a\\b", Text("x")}}, "not a plain file name"},
        {{{"c:x", Text("x")}, {"setup.exe", setup}}, "not a plain file name"},
        {{{"", Text("x")}, {"setup.exe", setup}}, "the name is empty"},
        {{{"setup.exe", setup}, {"x", Text("1")}, {"x", Text("2")}}, "two entries are named 'x'"},
    };
    for (const Case& c : cases) {
        std::string payload = File("p.bin", pack::BuildPayload(c.entries));
        PackRun run = Pack({"extract", "-o", PathOf("out"), payload});
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_FALSE(fs::exists(PathOf("out")));
        // This looks beside the output folder, in case an entry landed outside it.
        EXPECT_FALSE(fs::exists(PathOf("x")));
    }
    Bytes cut = pack::BuildPayload(entries_);
    // The ten bytes are the 4-byte end marker, the 2 content bytes of SETUP.EXE and the last 4
    // bytes of its terminated name. The payload then stops after "SETUP.", with no terminator.
    cut.resize(cut.size() - 10);
    PackRun run = Pack({"extract", "-o", PathOf("out"), File("cut.bin", cut)});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("the payload ends inside a name")) << run.err;
    EXPECT_FALSE(fs::exists(PathOf("out")));
}

// A payload the launcher would refuse as a whole is still extracted, with a warning.
TEST_F(Extract, WarnsOfAPayloadTheLauncherRefusesAsAWhole) {
    std::string payload = File("p.bin", pack::BuildPayload({{"readme.txt", Text("r")}}));
    PackRun run = Pack({"extract", "-o", PathOf("out"), payload});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("launcher-pack: warning: " + payload +
                  ": the launcher would refuse it: no entry is named setup.exe\n",
              run.err);
    EXPECT_EQ(Text("r"), ReadAll(PathOf("out/readme.txt")));
}

// A disk that fills during the third entry: no entry, no temporary file and no folder remain.
TEST_F(Extract, ADiskThatFillsLeavesNothing) {
    std::string disk = PathOf("disk");
    fs::create_directories(disk);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + disk + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The first two entries fit in 64 KiB and the third cannot, so the failure comes after files
    // have been written and there is something to undo. The payload itself lies outside the small
    // disk.
    std::vector<pack::PackEntry> entries = {
        {"setup.exe", Text("MZ")}, {"a.bin", Bytes(20000, 'a')}, {"b.bin", Bytes(200000, 'b')}};
    std::string payload = File("p.bin", pack::BuildPayload(entries));
    PackRun run = Pack({"extract", "-o", disk + "/out", payload});
    // The listing must come before the unmount, which would uncover the empty folder beneath and
    // make the final check pass whatever was left.
    std::vector<std::string> left = NamesIn(disk);
    std::system(("umount " + disk).c_str());
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("b.bin: cannot be written: No space left"))
        << run.err;
    EXPECT_EQ(std::vector<std::string>{}, left);
}
