// Progress of long work: on a terminal (a pseudo-terminal from script(1)) for more than 64 MiB,
// never into a file or a pipe or with --quiet unless --progress asks, there as lines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "pack_files.h"

using namespace pack_test;

namespace {

const std::string kTool = LAUNCHER_PACK_EXE;
const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";

class Progress : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        if (std::system("script --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
        File("small/setup.exe", ProgramHeaders());
        File("big/setup.exe", ProgramHeaders());
        File("big/data.cab", Text("x"));
        fs::resize_file(PathOf("big/data.cab"), (uint64_t(65) << 20) + 1);  // sparse, reads fast
    }
    // A compressed launcher whose payload decodes in a few pieces, so that each pass tells more
    // than once.
    std::string Compressed() {
        File("three/setup.exe", ProgramHeaders());
        Bytes data;
        for (uint32_t i = 0; data.size() < (3u << 20); ++i)
            for (char c : std::to_string(i * 2654435761u)) data.push_back(uint8_t(c));
        File("three/data.txt", data);
        std::string launcher = PathOf("three.exe");
        std::string wrap = kTool + " wrap -q --compress --compress-level=0 -o " + launcher +
                           " --stub " + kStub + " " + PathOf("three");
        EXPECT_EQ(0, std::system(wrap.c_str())) << wrap;
        return launcher;
    }
    // The lines of standard error that begin with `start`.
    static std::vector<std::string> LinesOf(const std::string& err, const std::string& start) {
        std::vector<std::string> lines;
        for (size_t at = 0, end; at < err.size(); at = end + 1) {
            end = std::min(err.find('\n', at), err.size());
            if (err.compare(at, start.size(), start) == 0)
                lines.push_back(err.substr(at, end - at));
        }
        return lines;
    }
    // The command's standard error, with the command run on a terminal or not.
    std::string ErrorsOf(const std::string& args, bool terminal, int status = 0) {
        std::string command = kTool + " " + args + " 2>" + PathOf("err") + " >/dev/null";
        if (terminal)
            command =
                "script -qec \"" + kTool + " " + args + " >/dev/null\" /dev/null >" + PathOf("err");
        EXPECT_EQ(status, WEXITSTATUS(std::system(command.c_str()))) << command;
        Bytes err = ReadAll(PathOf("err"));
        return std::string(err.begin(), err.end());
    }
};

}  // namespace

TEST_F(Progress, ShowsOnATerminalForLargeWritesOnly) {
    // Branded, so that nothing but the progress is told.
    std::string brand = " --title Big --prompt Install? --wait-window BigSetup ";
    std::string wrapBig =
        "wrap -o " + PathOf("big.exe") + " --stub " + kStub + brand + PathOf("big");
    std::string runs[] = {
        "create -o " + PathOf("big.bin") + " " + PathOf("big/setup.exe") + " " +
            PathOf("big/data.cab"),
        wrapBig,
        "extract -o " + PathOf("x") + " " + PathOf("big.exe"),
    };
    for (const std::string& args : runs) {
        std::string shown = ErrorsOf(args, true);
        EXPECT_NE(std::string::npos, shown.find("of 65.0 MiB (100%), ")) << args << shown;
        EXPECT_NE(std::string::npos, shown.find(" MiB/s")) << args << shown;
        fs::remove_all(PathOf("x"));
        EXPECT_EQ("", ErrorsOf(args + " --quiet", true)) << args;
        fs::remove_all(PathOf("x"));
        EXPECT_EQ("", ErrorsOf(args, false)) << args;
        fs::remove_all(PathOf("x"));
    }
    std::string small =
        "wrap -o " + PathOf("small.exe") + " --stub " + kStub + brand + PathOf("small");
    EXPECT_EQ("", ErrorsOf(small, true));
}

// Asked for, progress goes into a file as lines of the tool's messages, each pass of the work
// on lines of its own; a step of 0 seconds shows every step.
TEST_F(Progress, GoesIntoAFileAsLinesWhenAskedFor) {
    std::string launcher = Compressed();
    struct Case {
        std::string args;
        std::vector<std::string> passes;
    };
    const Case cases[] = {
        {"verify --progress=0 " + launcher, {"decoding by liblzma", "decoding by our own decoder"}},
        {"--progress=0 verify " + launcher, {"decoding by liblzma", "decoding by our own decoder"}},
        {"list --progress=0 " + launcher, {"decoding"}},
        {"extract --quiet --progress=0 -o " + PathOf("x") + " " + launcher,
         {"checking", "extracting"}},
    };
    for (const Case& c : cases) {
        std::string err = ErrorsOf(c.args, false);
        for (const std::string& pass : c.passes) {
            std::vector<std::string> lines =
                LinesOf(err, "launcher-pack: " + launcher + ": " + pass + ": ");
            // A line at each MiB decoded or written, and the last one at the end.
            ASSERT_LE(4u, lines.size()) << c.args << '\n' << err;
            EXPECT_NE(std::string::npos, lines.front().find(" MiB (")) << lines.front();
            EXPECT_NE(std::string::npos, lines.front().find(" left")) << lines.front();
            EXPECT_NE(std::string::npos, lines.back().find("(100%), ")) << lines.back();
            EXPECT_EQ(std::string::npos, lines.back().find(" left")) << lines.back();
        }
        EXPECT_EQ(std::string::npos, err.find('\r')) << c.args;
    }
    // Work shorter than the step shows nothing; --no-progress nothing, also on a terminal.
    EXPECT_EQ("", ErrorsOf("verify --progress " + launcher, false));
    // Branded, so that nothing but the progress could be told.
    std::string wrapBig = "wrap -o " + PathOf("big.exe") + " --stub " + kStub +
                          " --title Big --prompt Install? --wait-window BigSetup " + PathOf("big");
    EXPECT_EQ("", ErrorsOf(wrapBig + " --no-progress", true));
    EXPECT_EQ("", ErrorsOf("--no-progress " + wrapBig, true));
}

// wrap --compress tells the time left while it compresses.
TEST_F(Progress, CompressionTellsTheTimeLeft) {
    Compressed();
    std::string err = ErrorsOf("wrap --progress=0 --compress --compress-level=0 -o " +
                                   PathOf("again.exe") + " --stub " + kStub + " " + PathOf("three"),
                               false);
    std::vector<std::string> lines = LinesOf(err, "launcher-pack: " + PathOf("three") + ": ");
    ASSERT_LE(2u, lines.size()) << err;
    EXPECT_NE(std::string::npos, lines.front().find(": compressing")) << lines.front();
    EXPECT_NE(std::string::npos, lines.front().find(" left")) << lines.front();
}

// Over the samples' size, wrap --compress tells each pass: the samples read, then compressed both
// ways, then the whole.
TEST_F(Progress, CompressionTellsTheSamplePasses) {
    File("over/setup.exe", ProgramHeaders());
    File("over/data.cab", Text("x"));
    fs::resize_file(PathOf("over/data.cab"), uint64_t(17) << 20);  // just over the samples
    std::string err = ErrorsOf("--progress=0 wrap -q --compress --compress-level=0 -o " +
                                   PathOf("over.exe") + " --stub " + kStub + " " + PathOf("over"),
                               false);
    const char* passes[] = {"reading samples for the x86 filter",
                            "compressing the samples, with and without the x86 filter",
                            "compressing"};
    for (const char* pass : passes) {
        std::vector<std::string> lines =
            LinesOf(err, "launcher-pack: " + PathOf("over") + ": " + pass + ": ");
        ASSERT_LE(2u, lines.size()) << pass << '\n' << err;
        EXPECT_NE(std::string::npos, lines.back().find("(100%), ")) << lines.back();
    }
}

TEST_F(Progress, RefusesABadStepOrBothChoices) {
    const char* bad[] = {"--progress=x", "--progress=-1", "--progress=3601",
                         "--progress=", "--progress --no-progress"};
    for (const char* options : bad) {
        std::string err = ErrorsOf(std::string("verify ") + options + " " + kStub, false, 2);
        EXPECT_NE(std::string::npos, err.find("progress")) << options << ": " << err;
    }
}
