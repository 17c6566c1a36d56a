// Progress of create, wrap and extract: on a terminal (a pseudo-terminal from script(1)) for
// more than 64 MiB, never into a file or a pipe, and never with --quiet.
#include <gtest/gtest.h>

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
    // The command's standard error, with the command run on a terminal or not.
    std::string ErrorsOf(const std::string& args, bool terminal) {
        std::string command = kTool + " " + args + " 2>" + PathOf("err") + " >/dev/null";
        if (terminal)
            command =
                "script -qec \"" + kTool + " " + args + " >/dev/null\" /dev/null >" + PathOf("err");
        EXPECT_EQ(0, std::system(command.c_str())) << command;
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
