// Where create and wrap write: never into a device, FIFO, directory or one of their own inputs,
// never through a link planted beside the output, and whole even when two runs race.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pack/output_file.h"
#include "pack/payload_builder.h"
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
        File("pkg/setup.exe", ProgramHeaders());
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

namespace {

// Whether a temporary file of the tool lies anywhere under `folder`.
bool HasTemporary(const fs::path& folder) {
    std::error_code code;
    for (auto e = fs::recursive_directory_iterator(folder, code);
         e != fs::recursive_directory_iterator(); e.increment(code)) {
        if (e->path().extension() == ".partial") return true;
    }
    return false;
}

// Runs the tool with the signals at their defaults, sends `number` once its temporary file
// shows under `watched`, and returns how it ended.
int EndedBy(const std::vector<std::string>& args, const fs::path& watched, int number) {
    std::vector<std::string> line = {LAUNCHER_PACK_EXE};
    line.insert(line.end(), args.begin(), args.end());
    pid_t child = ::fork();
    if (child == 0) {
        for (int n : {SIGINT, SIGTERM, SIGHUP}) std::signal(n, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv;
        for (std::string& arg : line) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasTemporary(watched) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(child, number);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

}  // namespace

// A run ended by Ctrl-C, SIGTERM or SIGHUP removes its temporary file, and extract the folder
// it made, then ends by that signal. The inputs are holes in sparse files: they cost no disk,
// and writing them takes long enough to be caught at it.
TEST_F(Outputs, ARunEndedByASignalLeavesNothingBehind) {
    const uint32_t large = 1400u << 20;  // long to write, below the launcher's memory limit
    File("big/setup.exe", Text("MZ"));
    File("big/data.cab", {});
    fs::resize_file(PathOf("big/data.cab"), large);
    Bytes payload;
    pack::AppendRecordHeader(&payload, "data.cab", large);
    std::string sparse = File("sparse.bin", payload);
    fs::resize_file(sparse, payload.size() + uint64_t(large));
    Bytes rest = pack::BuildPayload({{"setup.exe", Text("MZ")}});
    {
        std::FILE* f = std::fopen(sparse.c_str(), "ab");
        ASSERT_TRUE(f);
        std::fwrite(rest.data(), 1, rest.size(), f);
        std::fclose(f);
    }
    fs::create_directories(PathOf("out"));
    const struct {
        std::vector<std::string> args;
        std::string gone;  // what must not be there afterwards
    } runs[] = {
        {{"create", "-q", "-o", PathOf("out/p.bin"), PathOf("big/data.cab"),
          PathOf("big/setup.exe")},
         PathOf("out/p.bin")},
        {{"wrap", "-q", "-o", PathOf("out/l.exe"), "--stub", kStub, PathOf("big")},
         PathOf("out/l.exe")},
        {{"extract", "-q", "-o", PathOf("out/x"), sparse}, PathOf("out/x")},
    };
    for (const auto& run : runs) {
        for (int number : {SIGINT, SIGTERM, SIGHUP}) {
            EXPECT_EQ(number, EndedBy(run.args, PathOf("out"), number))
                << run.args[0] << " " << strsignal(number);
            EXPECT_FALSE(HasTemporary(PathOf("out"))) << run.args[0] << " " << strsignal(number);
            EXPECT_FALSE(fs::exists(run.gone)) << run.args[0] << " " << strsignal(number);
        }
    }
}

// An empty name for an output is a usage error before anything is made; a name as long as the
// file system takes is written, whatever the temporary file beside it is called.
TEST_F(Outputs, AnEmptyOutputNameIsMisuseAndALongOneWorks) {
    std::vector<std::string> before = Names();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"wrap", "--output=", "--stub", kStub, PathOf("pkg")},
          {"wrap", "-o", "", "--stub", kStub, PathOf("pkg")},
          {"create", "-o", "", PathOf("pkg/setup.exe")},
          {"extract", "-o", "", kStub},
          {"wrap", "-o", PathOf("o.exe"), "--stub=", PathOf("pkg")}}) {
        PackRun run = Pack(args);
        EXPECT_EQ(2, run.status) << testing::PrintToString(args);
        EXPECT_NE(std::string::npos, run.err.find("needs a name, not an empty one")) << run.err;
    }
    EXPECT_EQ(before, Names());
    std::string longest(long(::pathconf(dir_.c_str(), _PC_NAME_MAX)), 'n');
    for (const std::vector<std::string>& args : Commands(PathOf(longest))) {
        PackRun run = Pack(args);
        EXPECT_EQ(0, run.status) << args[0] << ": " << run.err;
        EXPECT_EQ(0, Pack({"verify", PathOf(longest)}).status) << args[0];
        fs::remove(PathOf(longest));
    }
    EXPECT_EQ(before, Names());
}

// Where the file system cannot rename without replacing, a link and an unlink place the new
// file, and still never over one that is there.
TEST_F(Outputs, WithoutRenameNoReplaceALinkPlacesTheFile) {
    for (int failure : {EINVAL, ENOSYS}) {
        static int s_failure;
        s_failure = failure;
        pack::RenameCall unsupported = [](const char*, const char*) {
            errno = s_failure;
            return -1;
        };
        File("new", Text("new"));
        File("taken", Text("old"));
        File("new2", Text("new2"));
        ASSERT_TRUE(pack::PlaceWithoutReplacing(PathOf("new"), PathOf("placed"), unsupported));
        EXPECT_EQ(Text("new"), ReadAll(PathOf("placed")));
        EXPECT_FALSE(fs::exists(PathOf("new")));
        EXPECT_FALSE(pack::PlaceWithoutReplacing(PathOf("new2"), PathOf("taken"), unsupported));
        EXPECT_EQ(EEXIST, errno);
        EXPECT_EQ(Text("old"), ReadAll(PathOf("taken")));
        EXPECT_EQ(Text("new2"), ReadAll(PathOf("new2")));
        fs::remove(PathOf("placed"));
    }
}
