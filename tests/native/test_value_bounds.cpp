// A value of any length costs a short message and memory of the order of the file: the
// refusal clips what it quotes, and a value too long for its key is refused unconverted.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "brand_files.h"

using namespace pack_test;

namespace {

using ValueBounds = BrandingTest;

// The exit status of launcher-pack run with `args` and its peak memory in KiB, measured by
// GNU time (a child forked from the test would start with the test's own peak); stderr in `err`.
int RunTool(const std::vector<std::string>& args, const std::string& err, long* peakKib) {
    std::string command = "/usr/bin/time -f %M -o '" + err + ".peak' " + LAUNCHER_PACK_EXE;
    for (const std::string& arg : args) command += " '" + arg + "'";
    int status = std::system((command + " 2>'" + err + "'").c_str());
    std::ifstream(err + ".peak") >> *peakKib;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A 16 MiB line of each kind: a short refusal, and no more memory than a few copies of it
// (each key's value was once converted and copied six times over, 100 MB and more).
TEST_F(ValueBounds, ASixteenMiBSettingsLineIsRefusedShortlyAndCheaply) {
    const size_t size = (16 << 20) - 64;
    std::string value(size, 'a');
    struct Case {
        const char* what;
        std::string line;
        const char* message;
    } cases[] = {
        {"a title", "title = " + value, "s.conf:1: title: it is too long: 16777152 bytes; no text"},
        {"a prompt", "prompt = " + value, "s.conf:1: prompt: it is too long: 16777152 bytes"},
        {"a failure", "failure = " + value, "s.conf:1: failure: it is too long: 16777152 bytes"},
        {"an icon", "icon = " + value,
         "s.conf:1: icon 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xE2\x80\xA6"
         " (16777152 bytes)': a path of 16777152 bytes; no system opens one of more than 98301"},
        {"a wait class", "wait-window = " + value,
         "s.conf:1: wait-window 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "\xE2\x80\xA6 (16777152 bytes)': 16777152 characters; at most 255 fit in a class name"},
        {"a version field", "version-info = ProductName=" + value,
         "s.conf:1: version-info ProductName: 16777152 bytes; no more than 765 bytes"},
        {"an unknown version field", "version-info = " + value + "=x",
         "s.conf:1: version-info aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "\xE2\x80\xA6 (16777152 bytes): not a version field"},
        {"an unknown key", value + " = x",
         "s.conf:1: unknown key 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "\xE2\x80\xA6 (16777152 bytes)'"},
    };
    for (const Case& c : cases) {
        std::string settings = File("s.conf", Text(c.line + "\n"));
        long peakKib = 0;
        int status = RunTool(
            {"wrap", "-q", "-o", Out(), "--stub", TestStub(), "--settings", settings, Package()},
            PathOf("err.txt"), &peakKib);
        std::string err(reinterpret_cast<const char*>(ReadAll(PathOf("err.txt")).data()),
                        ReadAll(PathOf("err.txt")).size());
        EXPECT_EQ(1, status) << c.what;
        EXPECT_NE(std::string::npos, err.find(c.message)) << c.what << ": " << err;
        EXPECT_GT(1024u, err.size()) << c.what;  // a line, not the value
        // Under the sanitizers a run of a small file peaks near 18 MiB, the mapped line adds 16.
        EXPECT_GT(80L << 10, peakKib) << c.what;
    }
}

// Values of the command line are clipped as those of a file are.
TEST_F(ValueBounds, LongValuesOfTheCommandLineAreClippedInMessages) {
    std::string value(100000, 'w');
    std::string clipped = std::string(60, 'w') + "\xE2\x80\xA6 (100000 bytes)'";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"wrap", "-o", Out(), "--stub", TestStub(), "--wait-window", value, Package()},
         "launcher-pack: --wait-window '" + clipped + ": 100000 characters; at most 255 fit"},
        {{"wrap", "-o", Out(), "--stub", TestStub(), "--version-info", "FileVersion=" + value,
          Package()},
         "version-info FileVersion: 100000 bytes; no more than 765 bytes"},
        {{"wrap", "--" + value}, "unrecognized option '--" + std::string(58, 'w') + "\xE2\x80\xA6"},
        {{value}, "launcher-pack: '" + clipped + " is not a command"},
        {{"list", "--format", value, Package()}, "the format '" + clipped + " is neither"},
        // Sixty characters are shown whole.
        {{"wrap", "--" + std::string(58, 'w')},
         "unrecognized option '--" + std::string(58, 'w') + "'\n"},
    };
    for (const Case& c : cases) {
        PackRun run = Pack(c.args);
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << ": " << run.err;
        EXPECT_GT(400u, run.err.size()) << c.message;
    }
}
