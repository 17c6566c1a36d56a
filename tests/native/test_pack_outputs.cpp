// Where create and wrap write: never into a device, FIFO, directory or one of their own inputs,
// never through a link planted beside the output, and whole even when two runs race.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

#include "pack_files.h"

using namespace pack_test;

namespace {

const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";

class Outputs : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        Bytes data(1 << 20);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + (i >> 11));
        File("pkg/data.cab", data);
        File("pkg/setup.exe", Text("MZ installer"));
    }
    // Both commands that write, with `out` as their output.
    std::vector<std::vector<std::string>> Commands(const std::string& out) {
        return {{"create", "-o", out, PathOf("pkg/data.cab"), PathOf("pkg/setup.exe")},
                {"wrap", "-o", out, "--stub", kStub, PathOf("pkg")}};
    }
    // The names in the test's folder and in pkg/, to see that nothing was left behind.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const fs::path& folder : {dir_, dir_ / "pkg"}) {
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(Outputs, AnOutputThatIsNotARegularFileOrIsAnInputIsRefused) {
    // A device of our own where we may make one (root), so that a fault cannot spoil /dev/full;
    // elsewhere /dev/full, which a user cannot replace.
    std::string device = PathOf("full");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) device = "/dev/full";
    fs::create_directories(PathOf("folder"));
    ASSERT_EQ(0, ::mkfifo(PathOf("fifo").c_str(), 0600));
    fs::create_hard_link(PathOf("pkg/setup.exe"), PathOf("installer-link"));
    Bytes stubBefore = ReadAll(kStub);
    Bytes setupBefore = ReadAll(PathOf("pkg/setup.exe"));
    struct Case {
        std::string out;
        const char* message;
    } cases[] = {
        {device, "cannot be the output: it is a device"},
        {PathOf("fifo"), "cannot be the output: it is a FIFO"},
        {PathOf("folder"), "cannot be the output: it is a directory"},
        {PathOf("pkg/setup.exe"), "cannot be the output: it is also an input"},
        {PathOf("installer-link"), "cannot be the output: it is also an input"},
    };
    std::vector<std::string> before = Names();
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args : Commands(c.out)) {
            PackRun run = Pack(args);
            EXPECT_EQ(1, run.status) << args[0] << " " << c.out;
            EXPECT_EQ(0u, run.err.find("launcher-pack: " + c.out + ": " + c.message)) << run.err;
        }
    }
    EXPECT_EQ(fs::file_type::character, fs::symlink_status(device).type());
    EXPECT_EQ(fs::file_type::fifo, fs::symlink_status(PathOf("fifo")).type());
    EXPECT_EQ(setupBefore, ReadAll(PathOf("pkg/setup.exe")));
    EXPECT_EQ(stubBefore, ReadAll(kStub));
    EXPECT_EQ(before, Names());
}

// A link planted where an older tool put its temporary file is never written through; a link
// given as the output is replaced by the new file, and what it pointed to stays as it was.
TEST_F(Outputs, LinksAreReplacedNeverWrittenThrough) {
    for (const std::vector<std::string>& args : Commands(PathOf("out"))) {
        File("victim", Text("precious"));
        fs::remove(PathOf("out.partial"));
        fs::create_symlink(PathOf("victim"), PathOf("out.partial"));
        fs::remove(PathOf("out"));
        fs::create_symlink(PathOf("victim"), PathOf("out"));
        PackRun run = Pack(args);
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ(Text("precious"), ReadAll(PathOf("victim"))) << args[0];
        EXPECT_EQ(fs::file_type::regular, fs::symlink_status(PathOf("out")).type()) << args[0];
        EXPECT_EQ(fs::file_type::symlink, fs::symlink_status(PathOf("out.partial")).type());
        EXPECT_EQ(0, Pack({"verify", PathOf("out")}).status) << args[0];
    }
}

// Two processes writing one output at once: both succeed, and what stays is one whole output.
TEST_F(Outputs, TwoRunsAtOnceLeaveOneWholeOutput) {
    std::string tool = LAUNCHER_PACK_EXE;
    for (const std::vector<std::string>& args : Commands(PathOf("out"))) {
        std::string line = tool;
        for (const std::string& arg : args) line += " '" + arg + "'";
        line += " >/dev/null";
        std::string both =
            "sh -c \"" + line + " & a=\\$!; " + line + " & b=\\$!; wait \\$a && wait \\$b\"";
        EXPECT_EQ(0, std::system(both.c_str())) << args[0];
        PackRun one = Pack(args);
        ASSERT_EQ(0, one.status) << one.err;
        Bytes expected = ReadAll(PathOf("out"));
        ASSERT_EQ(0, std::system(both.c_str()));
        EXPECT_EQ(expected, ReadAll(PathOf("out"))) << args[0];
    }
    std::vector<std::string> expected = {"data.cab", "out", "pkg", "setup.exe"};
    EXPECT_EQ(expected, Names());
}
