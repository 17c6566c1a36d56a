// What launcher-pack tells its user: messages safe on a terminal, sizes against their limits,
// warnings that leave the status 0 (also with --quiet), one status for misuse and one for every
// refusal, and help that lists the settings and the limits.
#include <gtest/gtest.h>

#include <sstream>

#include "brand_files.h"
#include "pack/brand_settings.h"
#include "pack/entry_warnings.h"
#include "pack/payload_builder.h"
#include "pack/wrap_help.h"

using namespace pack_test;

namespace {

using Messages = BrandingTest;

// `ProgramHeaders()` for another machine or kind of image.
Bytes ProgramFor(uint16_t machine, uint16_t characteristics) {
    // The offsets rely on ProgramHeaders() placing its PE signature at byte 64. The machine field
    // follows the 4-byte signature, and the characteristics lie 18 bytes further on. Both are
    // little-endian, so 0x8664 is stored as 0x64, 0x86.
    Bytes b = ProgramHeaders();
    b[64 + 4] = uint8_t(machine);
    b[64 + 5] = uint8_t(machine >> 8);
    b[64 + 22] = uint8_t(characteristics);
    b[64 + 23] = uint8_t(characteristics >> 8);
    return b;
}

// Whether `text` holds a byte a terminal could act on: a control character other than a tab
// or a line break, or the UTF-8 form of a C1 control.
bool HoldsTerminalControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the cast, a platform with signed char would see bytes from 0x80 up as negative,
        // and the test for values below 0x20 would flag ordinary UTF-8 text.
        unsigned char c = (unsigned char)text[i];
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return true;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, so the second byte decides: C2 9B is
        // reported, C2 A9 is not. The length check comes first because C2 may be the last byte. A
        // lone 0x9B is not reported here.
        if (c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] < 0xA0) return true;
    }
    return false;
}

// Help's text with the lines that a column was broken into joined again.
std::string Unbroken(const std::string& text) {
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        // A break counts as a continuation only if four spaces follow, so rows indented by two
        // keep theirs and can still be found by their leading newline. At the final newline, i + 1
        // equals the size, which compare accepts as an empty range that does not match.
        if (text[i] != '\n' || text.compare(i + 1, 4, "    ") != 0) {
            joined += text[i];
            continue;
        }
        // One space stands for the break and its whole indent, so "at most" and "99 bytes" on two
        // lines become "at most 99 bytes". The loop below skips the indent, however deep.
        joined += ' ';
        while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
    return joined;
}

}  // namespace

// The cases send control bytes in by different routes: a settings file, option values, an option's
// name, file paths and command names. A new message that echoes user input belongs in this table.
TEST_F(Messages, EveryMessageEscapesTheControlCharactersItEchoes) {
    File("s.conf", Text("colour\x1b[2J = red\x07\n"));
    struct Case {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"wrap", "-o", Out(), "--stub", TestStub(), "--settings", PathOf("s.conf"), Package()},
         "unknown key 'colour\\x1b[2J'"},
        {{"wrap", "-o", Out(), "--stub", TestStub(), "--wait-window", "a\x1b]0;x\x07", Package()},
         "--wait-window 'a\\x1b]0;x\\x07'"},
        {{"wrap", "-o", Out(), "--stub", TestStub(), "--title", "A\x1b[5mB", Package()},
         "control character (U+001B)"},
        {{"wrap", "-o", Out(), "--t\x1bitle=x", Package()}, "'--t\\x1bitle'"},
        {{"wrap", "-o", Out(), "--stub", PathOf("stub\x1b[1m\xC2\x9B.exe"), Package()},
         "stub\\x1b[1m\\xc2\\x9b.exe: cannot be read"},
        {{"verify", PathOf("no\x07such")}, "no\\x07such: cannot be read"},
        {{"\x1b[31m"}, "'\\x1b[31m' is not a command"},
        {{"help", "\x07"}, "'\\x07' is not a command"},
    };
    for (const Case& c : cases) {
        PackRun run = Pack(c.args);
        // Any nonzero status will do, because the table mixes misuse with refusals and this test
        // is about the text alone.
        EXPECT_NE(0, run.status) << c.shown;
        EXPECT_FALSE(HoldsTerminalControl(run.err)) << c.shown << ": " << run.err;
        // The escaped form must be present as well. Otherwise a message that simply dropped the
        // user's text would pass the check above.
        EXPECT_NE(std::string::npos, run.err.find(c.shown)) << c.shown << ": " << run.err;
    }
}

// A name of bytes a terminal acts on (CSI, DEL), which the launcher takes, is listed escaped.
TEST_F(Messages, ListEscapesTheNamesItShows) {
    // The literal is split after \x9b because a hex escape takes every hex digit that follows, so
    // the 3 and 1 of "31m" would be read as part of it.
    std::string payload = File("p.bin", pack::BuildPayload({{"setup.exe", ProgramHeaders()},
                                                            {"a\x9b"
                                                             "31m\x7f.txt",
                                                             Text("x")}}));
    PackRun run = Pack({"list", payload});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("\ta\\x9b31m\\x7f.txt\t")) << run.out;
    EXPECT_FALSE(HoldsTerminalControl(run.err + run.out)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("'a\\x9b31m\\x7f.txt' is not ASCII")) << run.err;
    run = Pack({"list", "--format=json", payload});
    EXPECT_NE(std::string::npos, run.out.find("\"a\\u009b31m\\u007f.txt\"")) << run.out;
}

// A template with no room for a text says so, rather than that "-8" characters fit.
TEST_F(Messages, ABoxOfNoWidthIsNamedAsSuch) {
    Bytes stub = ReadAll(TestStub());
    std::string narrowDialog =
        Executable("narrow.exe", WithDialog(stub, 132, [](pe::DialogTemplate* d) { d->cx = 0; }));
    std::string narrowStatic = Executable(
        "static.exe", WithDialog(stub, 132, [](pe::DialogTemplate* d) { d->items.back().cx = 0; }));
    const char* none = ": there is no room for it: its box leaves 0 dialog units for text";
    for (auto [stubPath, option] : {std::pair<std::string, std::string>{narrowDialog, "--title"},
                                    {narrowStatic, "--failure"}}) {
        PackRun run = WrapWith({option, "A"}, stubPath);
        EXPECT_EQ(1, run.status) << option;
        EXPECT_NE(std::string::npos, run.err.find(option + none)) << run.err;
    }
}

// Status 2 means the command line itself is wrong, and status 1 that a well-formed command met
// input it will not take. A script can tell the two apart, so a case that moves between them
// changes the tool's interface.
TEST_F(Messages, MisuseIsTwoEveryRefusalOneAndWarningsLeaveZero) {
    // Characteristics 0x2102 include 0x2000, the PE flag for a DLL. Such a package is still
    // wrapped, which gives the two warned cases their status 0.
    File("dll/setup.exe", ProgramFor(0x14C, 0x2102));
    File("nosetup/readme.txt", Text("r"));
    // This bare payload plays two parts: valid input for verify, and a readable file that is no
    // stub for wrap.
    std::string payload = File("p.bin", pack::BuildPayload({{"setup.exe", ProgramHeaders()}}));
    std::string broken = File("broken.bin", Text("\x10\0\0\0setup.exe"));
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"wrap", Package()}, 2},                           // no output
        {{"wrap", "-o", Out(), "--colour", Package()}, 2},  // an unknown option
        {{"wrap", "-o", Out(), "-o", Out(), Package()}, 2},
        {{"list", "--format=xml", payload}, 2},
        {{"verify"}, 2},
        {{"nonsense"}, 2},
        {{"wrap", "-o", Out(), "--stub", TestStub(), "--title", "", Package()}, 1},
        {{"wrap", "-o", Out(), "--stub", PathOf("missing.exe"), Package()}, 1},
        {{"wrap", "-o", Out(), "--stub", TestStub(), PathOf("nosetup")}, 1},
        {{"wrap", "-o", Out(), "--stub", payload, Package()}, 1},  // not a stub
        {{"create", "-o", Out(), PathOf("nosetup/readme.txt")}, 1},
        {{"verify", broken}, 1},
        {{"list", broken}, 1},
        {{"extract", "-o", PathOf("x"), broken}, 1},
        {{"wrap", "-o", Out(), "--stub", TestStub(), PathOf("dll")}, 0},  // warned
        {{"wrap", "-q", "-o", Out(), "--stub", TestStub(), PathOf("dll")}, 0},
        {{"verify", payload}, 0},
    };
    for (const Case& c : cases) {
        PackRun run = Pack(c.args);
        EXPECT_EQ(c.status, run.status) << testing::PrintToString(c.args) << run.err;
        // A wrap that succeeds leaves a launcher behind. Removing it keeps a case from depending
        // on the one before, and removing a file that does not exist is no error.
        fs::remove(Out());
    }
}

// The launcher does not judge its installer, but wrap and verify warn of one that will not
// start, even with --quiet, and the status stays 0.
TEST_F(Messages, AnInstallerThatWillNotStartIsWarnedOf) {
    struct Case {
        const char* what;
        Bytes setup;
        const char* warning;
    } cases[] = {
        {"a script", Text("#!/bin/sh\necho hi\n"),
         "it has no MZ header, so it is no program: the launcher cannot start it"},
        {"MS-DOS", Text("MZ"),
         "it has no PE header, so it is no Windows program: the launcher cannot start it"},
        {"a DLL", ProgramFor(0x14C, 0x2102),
         "it is a DLL, not a program: the launcher cannot start it"},
        {"AMD64", ProgramFor(0x8664, 0x0022),
         "it is a 64-bit (AMD64) program: it will not start on 32-bit Windows"},
        {"ARM64", ProgramFor(0xAA64, 0x0022),
         "it is a program for machine 0xaa64, neither i386 nor AMD64: the launcher cannot start "
         "it"},
        {"i386", ProgramHeaders(), nullptr},
    };
    for (const Case& c : cases) {
        fs::remove_all(PathOf("pkg"));
        std::string setup = File("pkg/setup.exe", c.setup);
        for (bool quiet : {false, true}) {
            // Branded, so that the installer's warning is the only one.
            std::vector<std::string> wrap = {"wrap",     "-o",    Out(),         "--stub",
                                             TestStub(), "--title", "T",       "--prompt",
                                             "P?",       "--wait-window", "W", PathOf("pkg")};
            std::vector<std::string> verify = {"verify", Out()};
            if (quiet) wrap.insert(wrap.begin() + 1, "-q");
            if (quiet) verify.insert(verify.begin() + 1, "-q");
            PackRun run = Pack(wrap);
            ASSERT_EQ(0, run.status) << c.what << run.err;
            EXPECT_EQ(c.warning ? "launcher-pack: warning: " + setup + ": " + c.warning + "\n" : "",
                      run.err)
                << c.what;
            run = Pack(verify);
            EXPECT_EQ(0, run.status) << c.what;
            EXPECT_EQ(c.warning ? "launcher-pack: warning: " + Out() +
                                      ": its setup.exe: " + c.warning + "\n"
                                : "",
                      run.err)
                << c.what;
        }
    }
}

// wrap carries a name that is not ASCII in the container, as UTF-8, without a word; the
// classic layout of create holds its bytes, which Windows reads in its own code page: list and
// verify say what it makes of them.
TEST_F(Messages, ANameThatIsNotAsciiIsWarnedOfWhereWindowsWouldChangeIt) {
    std::string setup = File("pkg/setup.exe", ProgramHeaders());
    std::string cafe = File("pkg/caf\xC3\xA9.txt", Text("x"));
    PackRun run = Pack({"wrap", "-o", Out(), "--stub", TestStub(), "--title", "T", "--prompt",
                        "P?", "--wait-window", "W", PathOf("pkg")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_NE(std::string::npos, run.out.find("in the container")) << run.out;
    for (const char* command : {"verify", "list"}) {
        run = Pack({command, Out()});
        EXPECT_EQ(0, run.status) << command;
        EXPECT_EQ("", run.err) << command;
    }
    std::string classic = PathOf("p.bin");
    ASSERT_EQ(0, Pack({"create", "-o", classic, setup, cafe}).status);
    const char* warning =
        "'caf\xC3\xA9.txt' is not ASCII: Windows reads a name's bytes in its own code page, so on "
        "a Western system (code page 1252) the launcher writes it as 'caf\xC3\x83\xC2\xA9.txt'";
    for (const char* command : {"verify", "list"}) {
        run = Pack({command, classic});
        EXPECT_EQ(0, run.status) << command;
        EXPECT_EQ("launcher-pack: warning: " + classic + ": " + warning + "\n", run.err) << command;
    }
}

// Files a system keeps in a folder for itself are packed as asked, each with a warning that
// names it, from wrap and create alike; a folder's part of the name counts too.
TEST_F(Messages, SystemFilesArePackedWithAWarningNamingEach) {
    // In the order of their names, as wrap takes a folder's files.
    std::vector<std::string> files = {
        File("pkg/.DS_Store", Text("x")), File("pkg/THUMBS.DB", Text("x")),
        File("pkg/desktop.ini", Text("x")), File("pkg/setup.exe", ProgramHeaders()),
        File("pkg/thumbs.db.txt", Text("x"))};
    const char* whats[] = {".DS_Store is the view settings macOS keeps in a folder",
                           "Thumbs.db is the thumbnails Windows keeps in a folder",
                           "desktop.ini is the display settings Windows keeps in a folder", nullptr,
                           nullptr};
    std::string expected;
    for (size_t i = 0; i < files.size(); ++i) {
        if (whats[i])
            expected += "launcher-pack: warning: " + files[i] +
                        ": it is packed, but it is no file of the product: " + whats[i] +
                        "; leave it out of the package\n";
    }
    // Branded, so that the system files' warnings are the only ones.
    PackRun run = Pack({"wrap", "-o", Out(), "--stub", TestStub(), "--title", "T", "--prompt", "P?",
                        "--wait-window", "W", PathOf("pkg")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(expected, run.err);
    std::vector<std::string> create = {"create", "-o", PathOf("p.bin")};
    create.insert(create.end(), files.begin(), files.end());
    run = Pack(create);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(expected, run.err);
    EXPECT_NE("", pack::SystemFileWarning("__MACOSX\\._setup.exe"));
    EXPECT_NE("", pack::SystemFileWarning("docs/.ds_store"));
    EXPECT_EQ("", pack::SystemFileWarning("MACOSX\\setup.exe"));
}

TEST_F(Messages, RefusalsSayTheSizeAgainstTheLimitAndNameTheFolder) {
    File("nosetup/readme.txt", Text("r"));
    File("deep/sub/setup.exe", ProgramHeaders());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{PathOf("nosetup")},
         "launcher-pack: " + PathOf("nosetup") +
             ": the package is refused: no entry is named setup.exe\n"},
        {{PathOf("deep")}, PathOf("deep") + ": the package is refused: no entry is named setup.exe"},
        {{"--title", std::string(60, 'T'), Package()},
         "--title: a line of it is too long: 60 characters; at most 56 fit"},
        {{"--version-info", "Comments=" + std::string(300, 'c'), Package()},
         "--version-info Comments: 300 characters; at most 255 fit"},
        {{"--wait-window", std::string(300, 'w'), Package()}, "300 characters; at most 255 fit"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"wrap", "-o", Out(), "--stub", TestStub()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PackRun run = Pack(args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << "\n" << run.err;
    }
}

TEST_F(Messages, AVersionThatIsNoVersionIsRefused) {
    // The same bad value arrives through a settings file to show that the message then starts with
    // the file and its line, here s.conf:1, instead of an option's name.
    File("s.conf", Text("version-info = FileVersion = 1.0.x\n"));
    // A null message marks options that must be accepted. The refused values break one rule each:
    // a part that is not a number, a part above 65535, and a fifth part. The accepted 65535 is the
    // largest value allowed and also a version of a single number.
    struct Case {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--version-info", "FileVersion=1.0.x"},
         "--version-info FileVersion: '1.0.x' is not a version of one to four numbers of 0 to "
         "65535"},
        {{"--version-info", "ProductVersion=1.70000"},
         "ProductVersion: '1.70000' is not a version"},
        {{"--version-info", "ProductVersion=1.2.3.4.5"}, "'1.2.3.4.5' is not a version"},
        {{"--settings", PathOf("s.conf")}, "s.conf:1: version-info FileVersion: '1.0.x' is not"},
        {{"--version-info", "FileVersion=2.0.3.41", "--version-info", "ProductVersion=65535"},
         nullptr},
        {{"--version-info", "Comments=1.0.x"}, nullptr},  // any text but in the two numbered ones
    };
    for (const Case& c : cases) {
        PackRun run = WrapWith(c.options);
        EXPECT_EQ(c.message ? 1 : 0, run.status) << testing::PrintToString(c.options) << run.err;
        if (c.message) EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        fs::remove(Out());
    }
}

TEST_F(Messages, HelpOfWrapListsEverySettingAndEveryLimit) {
    PackRun run = Pack({"help", "wrap"});
    ASSERT_EQ(0, run.status);
    for (const pack::BrandKey& key : pack::BrandKeys()) {
        EXPECT_NE(std::string::npos, run.out.find("\n  " + std::string(key.option.name) + " "))
            << key.option.name;
        EXPECT_NE(std::string::npos, Unbroken(run.out).find(key.limits)) << key.option.name;
    }
    for (const char* limit :
         {"1 to 32 files", "at most 99 bytes", "below 4 GiB", "at most 1536 MiB in memory",
          "at most 16 MiB", "1 to 64 images", "at most 8", "255 characters", "0-65535",
          "no device (CON, NUL.txt, COM1, CONIN$...)", "at most 185 characters"})
        EXPECT_NE(std::string::npos, Unbroken(run.out).find(limit)) << limit << "\n" << run.out;
    run = Pack({"--help"});
    EXPECT_NE(std::string::npos,
              run.out.find("launcher-pack wrap -o OUT.exe [--stub STUB.exe] [--settings FILE] "
                           "[--compress] [--silent-arguments ARGS] [BRANDING...] FILE...|DIR\n"))
        << run.out;
    EXPECT_NE(std::string::npos,
              run.out.find("Exit status: 0 on success (with warnings or without), 1 when refused, "
                           "2 for bad usage."))
        << run.out;
}

// The limits of the texts in dialog units, as the stub found holds them, with a line of capital
// Ms as a guide; help of a tool that finds no stub says where the numbers are given.
TEST_F(Messages, HelpOfWrapNamesTheStubsTextBoxes) {
    std::ostringstream out;
    pack::PrintTextBoxes(TestStub(), out);
    for (const char* row :
         {"  title            294 wide, 1 line, in the caption font: 39 capital Ms fit",
          "  prompt, working  378 wide by 26 high, 3 lines: 56 capital Ms fit",
          "  failure          313 wide by 31 high, 3 lines: 46 capital Ms fit",
          "  yes              31 wide by 14 high, 1 line: 4 capital Ms fit",
          "  cancel           46 wide by 14 high, 1 line: 6 capital Ms fit"})
        EXPECT_NE(std::string::npos, out.str().find(row)) << row << "\n" << out.str();
    // The counts are the fit check's own, at the most the dialogs grow: one M more is refused.
    struct Case {
        const char* option;
        size_t fitting;
    } cases[] = {{"--title", 39}, {"--prompt", 56}, {"--failure", 46},
                 {"--yes", 4},    {"--no", 4},      {"--cancel", 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, WrapWith({c.option, std::string(c.fitting, 'M')}).status) << c.option;
        EXPECT_EQ(1, WrapWith({c.option, std::string(c.fitting + 1, 'M')}).status) << c.option;
    }
    std::ostringstream missing;
    pack::PrintTextBoxes(PathOf("none.exe"), missing);
    EXPECT_EQ(0u, missing.str().find("The texts' boxes of the stub " + PathOf("none.exe") +
                                     " cannot be read: "))
        << missing.str();
    EXPECT_NE(std::string::npos, Pack({"help", "wrap"}).out.find("No stub is installed"));
}
