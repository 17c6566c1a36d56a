// launcher-pack on real files: create and list, every refusal, usage and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "pack/payload_builder.h"
#include "pack_files.h"
#include "shipped_layout.h"

using namespace pack_test;

namespace {

// Fixture for the command-line tests. They share one output path, Out(), which the fixture itself
// does not create, so a test can take its absence after a run as proof that nothing was written.
class LauncherPack : public FilesTest {
  protected:
    std::string Out() const { return PathOf("out.bin"); }
};

}  // namespace

TEST_F(LauncherPack, CreateWritesTheFilesInOrderUnderTheirOwnNames) {
    std::vector<pack::PackEntry> entries = {{"readme.txt", Text("a\r\nb\x1a")},
                                            {"SETUP.EXE", Text("MZ")},
                                            {"data.cab", Bytes{0, 0, 0, 0}}};
    std::vector<std::string> args = {"create", "-o", Out()};
    for (const pack::PackEntry& e : entries) args.push_back(File("in/" + e.name, e.data));
    PackRun run = Pack(args);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(pack::BuildPayload(entries), ReadAll(Out()));

    run = Pack({"list", Out()});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(
        "#\tname\tsize\tsize-offset\n1\treadme.txt\t5\t0\n2\tSETUP.EXE\t2\t20\n"
        "3\tdata.cab\t4\t36\nend marker at offset 53; 57 bytes\nentry-checksums\tnone\n",
        run.out);
}

TEST_F(LauncherPack, ListShowsTheShippedLayout) {
    fs::path payload = dir_ / "shipped.bin";
    // The builder writes the payload directly, so this test covers the listing alone, at offsets
    // far larger than those of the small payloads elsewhere.
    WriteAll(payload, pack::BuildPayload(test_support::ShippedLayoutEntries()));
    PackRun run = Pack({"list", payload.string()});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("\n2\tSETUP.EXE\t47616\t453385\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("\n9\tFILES.Z\t144007\t"));
    EXPECT_NE(std::string::npos, run.out.find("end marker at offset 973226; 973230 bytes\n"));
}

// Each refusal names the file or the rule, fails with 1, and leaves OUT as it was.
TEST_F(LauncherPack, CreateRefusesWhatTheLauncherWouldNotAccept) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // relative name, content
        const char* message;
    } cases[] = {
        {"empty file", {{"setup.exe", "MZ"}, {"empty.txt", ""}}, "empty.txt: is empty"},
        {"long name",
         {{"setup.exe", "MZ"}, {std::string(100, 'n'), "x"}},
         "100 bytes long; at most 99 fit"},
        {"backslash", {{"setup.exe", "MZ"}, {"a\\b.txt", "x"}}, "a\\b.txt: cannot be an entry"},
        {"colon", {{"setup.exe", "MZ"}, {"c:x", "x"}}, "not a plain file name"},
        {"wildcard", {{"setup.exe", "MZ"}, {"a*b", "x"}}, "no file name may hold"},
        {"no installer", {{"install.exe", "MZ"}}, "no entry is named setup.exe"},
        {"two installers", {{"a/setup.exe", "MZ"}, {"b/Setup.Exe", "MZ"}}, "more than one"},
        {"missing file", {{"setup.exe", "MZ"}, {"gone.txt", "-"}}, "gone.txt: cannot be read"},
        {"directory", {{"setup.exe", "MZ"}, {"folder", "/"}}, "folder: cannot be read"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty input directory. Otherwise a file left by an earlier case
        // could make a name exist that this case needs to be missing.
        fs::remove_all(dir_ / "in");
        // A known content in OUT lets the check after the run tell an untouched file from one that
        // was truncated, replaced or deleted.
        WriteAll(Out(), Text("before"));
        std::vector<std::string> args = {"create", "-o", Out()};
        for (const auto& [name, content] : c.files) {
            std::string path = (dir_ / "in" / name).string();
            // Two contents are signals rather than text: "/" makes a directory of that name and
            // "-" creates nothing, so the path handed to create does not exist.
            if (content == "/")
                fs::create_directories(path);
            else if (content != "-")
                File("in/" + name, Text(content));
            args.push_back(path);
        }
        PackRun run = Pack(args);
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
        EXPECT_EQ(Text("before"), ReadAll(Out())) << c.what;
        // The search for leftovers yields the paths themselves instead of a count, so a failure
        // prints which .partial file remained beside OUT.
        EXPECT_EQ(std::vector<fs::path>{}, [&] {
            std::vector<fs::path> partial;
            for (const auto& e : fs::directory_iterator(dir_))
                if (e.path().extension() == ".partial") partial.push_back(e.path());
            return partial;
        }()) << c.what;
    }
}

TEST_F(LauncherPack, CreateRefusesA33rdEntryButTakes32) {
    std::vector<std::string> args = {"create", "-o", Out(), File("setup.exe", Text("MZ"))};
    // setup.exe is the first entry and the loop adds f2 to f32, which makes 32 entries in all,
    // exactly the limit.
    for (int i = 2; i <= 32; ++i) args.push_back(File("f" + std::to_string(i), Text("x")));
    EXPECT_EQ(0, Pack(args).status);
    // The accepted run has just written OUT. It must go before the second run, or the final check
    // could not show that the refused run wrote nothing.
    fs::remove(Out());
    args.push_back(File("f33", Text("x")));
    PackRun run = Pack(args);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("33 entries; at most 32 fit"));
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(LauncherPack, CreateIntoAMissingDirectoryLeavesNothing) {
    // Neither the output nor its parent directory exists. The error must name the full path asked
    // for, and create must not make the directory on the way.
    std::string out = (dir_ / "no" / "out.bin").string();
    PackRun run = Pack({"create", "-o", out, File("setup.exe", Text("MZ"))});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find(out));
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(LauncherPack, ListSaysWhereAndWhyAPayloadIsMalformed) {
    // a.txt takes 4+6+5 = 15 bytes and setup.exe 4+10+2 = 16, so the records start at 0 and 15 and
    // the end marker at 31. Without the marker, reading stops at 31 as record 3; cut to 30 bytes,
    // the payload holds only one of the two data bytes that start at 29.
    Bytes good = pack::BuildPayload({{"a.txt", Text("12345")}, {"setup.exe", Text("MZ")}});
    // BuildPayload does not refuse bad names or a missing setup.exe, which is what lets these
    // cases build payloads that list must reject. In the plain text case the first four letters
    // are read as a size, and the rest has no zero byte to end a name.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"no end marker", Bytes(good.begin(), good.end() - 4),
         "record 3 at offset 31: the payload ends inside a size field"},
        {"cut data", Bytes(good.begin(), good.begin() + 30),
         "record 2 at offset 15: a record's data runs past"},
        {"unterminated name", Bytes{1, 0, 0, 0, 'a', 'b'},
         "record 1 at offset 0: the payload ends inside a name"},
        {"long name", pack::BuildPayload({{std::string(100, 'n'), Text("x")}}),
         "a name is 100 bytes or longer"},
        {"dot-dot name", pack::BuildPayload({{"..", Text("x")}}), "not a plain file name"},
        {"no installer", pack::BuildPayload({{"a.txt", Text("x")}}), "no entry is named"},
        {"empty", Bytes{}, "record 1 at offset 0"},
        {"text", Text("hello, world\n"),
         "neither a launcher nor a payload (as a payload, record 1 at offset 0: the payload "
         "ends inside a name"},
        {"short", Text("MZ"), "neither a launcher nor a payload"},
    };
    for (const Case& c : cases) {
        WriteAll(Out(), c.bytes);
        PackRun run = Pack({"list", Out()});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
    }
}

// A raw payload past 4 GiB whose length cut to 32 bits would be a whole, valid payload.
TEST_F(LauncherPack, ListAndVerifyRefuseAPayloadNoLauncherCanHold) {
    Bytes good = pack::BuildPayload({{"setup.exe", Text("MZ")}});
    WriteAll(Out(), good);
    // The good payload is 20 bytes, so the file becomes 4 GiB + 20 bytes and the low 32 bits of
    // its length are 20 again. A reader keeping only those bits would see just the valid start.
    // The message rounds up: 4096 MiB and 20 bytes are given as 4097 MiB.
    fs::resize_file(Out(), (uint64_t(1) << 32) + good.size());  // sparse: costs no disk
    for (const char* command : {"list", "verify"}) {
        PackRun run = Pack({command, Out()});
        EXPECT_EQ(1, run.status) << command;
        EXPECT_NE(std::string::npos,
                  run.err.find("takes 4097 MiB: a launcher must take at most 1536 MiB in memory"))
            << command << ": " << run.err;
    }
    // Nothing opens this FIFO for writing, so a plain blocking open for reading would wait
    // forever. A regression here would show as a hanging test, not as a failed check.
    ASSERT_EQ(0, mkfifo(PathOf("fifo").c_str(), 0600));
    for (const char* special : {"", "fifo"}) {  // refused at once, a FIFO never waited on
        PackRun run = Pack({"list", PathOf(special)});
        EXPECT_EQ(1, run.status);
        EXPECT_NE(std::string::npos, run.err.find("cannot be read: it is a")) << run.err;
    }
}

TEST_F(LauncherPack, BadUsageIsStatusTwoAndHelpIsZero) {
    std::string setup = File("setup.exe", Text("MZ"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message = "";
    } cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"create", File("setup.exe", Text("MZ"))}, 2},
        {{"create", "-o"}, 2},
        {{"create", "-x", "-o", Out(), File("setup.exe", Text("MZ"))}, 2},
        {{"list"}, 2},
        {{"list", "a", "b"}, 2},
        {{"--help"}, 0},
        {{"create", "--help"}, 0},
        {{"help"}, 0},
        {{"help", "wrap"}, 0},
        {{"--version"}, 0},
        {{"--version", "extra"}, 2, "launcher-pack: --version takes no arguments"},
        {{"--version", "--help"}, 2, "--version takes no arguments"},
        {{"help", "frobnicate"}, 2, "'frobnicate' is not a command"},
        {{"create", "-o", Out(), "-o", Out(), setup}, 2, "option '--output' given twice"},
        {{"create", "--output=" + Out(), "-o" + Out(), setup}, 2, "given twice"},
        {{"create", setup, "--output"}, 2, "option '--output' needs a value"},
        {{"create", setup, "-o"}, 2, "option '-o' needs a value"},
        {{"create", "--out=" + Out(), setup}, 2, "unrecognized option '--out'"},
        {{"create", "--help=yes", setup}, 2, "option '--help' takes no value"},
        {{"list", "-hx", setup}, 2, "unrecognized option '-x'"},
        {{"create", setup}, 2, "create: no output given"},
    };
    for (const Case& c : cases) {
        PackRun run = Pack(c.args);
        EXPECT_EQ(c.status, run.status) << testing::PrintToString(c.args);
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_FALSE(fs::exists(Out()));
    }
    PackRun help = Pack({"--help"});
    EXPECT_NE(std::string::npos, help.out.find("launcher-pack create -o OUT FILE..."));
    EXPECT_NE(std::string::npos, help.out.find("launcher-pack list [--format=tsv|json] FILE"));
    PackRun wrapHelp = Pack({"help", "wrap"});
    EXPECT_EQ(Pack({"wrap", "--help"}).out, wrapHelp.out);
    EXPECT_NE(std::string::npos, wrapHelp.out.find("-o, --output=OUT.exe")) << wrapHelp.out;
    EXPECT_NE(std::string::npos, wrapHelp.out.find("-s, --stub=STUB.exe")) << wrapHelp.out;
    EXPECT_EQ(0u, Pack({"--version"}).out.rfind("launcher-pack ", 0));
    // Misuse is 2 for verify as for every command, and its help says so.
    EXPECT_NE(std::string::npos, Pack({"help", "verify"}).out.find("exit 0, 1 or 2 (misuse)"));
    EXPECT_EQ(2, Pack({"verify"}).status);
}

// Options may follow operands; after "--" everything is an operand, even "-o".
TEST_F(LauncherPack, OptionsMayFollowOperandsAndDoubleDashEndsThem) {
    std::string setup = File("setup.exe", Text("MZ"));
    // The file is really named "-o", so that after "--" the same spelling has to be taken as an
    // input and stored as an entry of that name.
    File("-o", Text("dash"));
    fs::path before = fs::current_path();
    // The operand has to be the bare "-o", since a path with a directory in front would not look
    // like an option. It resolves only from inside the test directory.
    fs::current_path(dir_);
    PackRun run = Pack({"create", setup, "--output", Out(), "--", "-o"});
    // The working directory belongs to the whole process, so it is restored before the assertion,
    // which would leave the test early on failure.
    fs::current_path(before);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(pack::BuildPayload({{"setup.exe", Text("MZ")}, {"-o", Text("dash")}}),
              ReadAll(Out()));
}

// The real executable: its exit status reaches the shell.
TEST_F(LauncherPack, ExecutableExitsWithTheCommandsStatus) {
    std::string tool = LAUNCHER_PACK_EXE;
    std::string quiet = " >/dev/null 2>&1";
    std::string setup = File("setup.exe", Text("MZ"));
    // The paths go into the shell command unquoted, so this works only while the tool's path and
    // the test directory hold no spaces or shell characters.
    EXPECT_EQ(0, std::system((tool + " create -o " + Out() + " " + setup + quiet).c_str()));
    EXPECT_EQ(0, std::system((tool + " list " + Out() + quiet).c_str()));
    // On POSIX, system() returns a wait status with the exit code in the second byte, so exit code
    // 1 comes back as 256 and 2 as 512. The file listed here holds only "MZ", which is neither a
    // launcher nor a payload.
    EXPECT_EQ(1 << 8, std::system((tool + " list " + setup + quiet).c_str()));
    EXPECT_EQ(2 << 8, std::system((tool + quiet).c_str()));
}

// Entries of 4 GiB or more cannot be stored, and no launcher that loads carries a payload past
// its memory limit (one byte over it is refused); sparse files make the sizes cheap, since the
// refusal comes before any byte is read.
TEST_F(LauncherPack, CreateRefusesSizesNoLauncherCanCarry) {
    const std::string kLimit =
        "a launcher must take at most 1536 MiB in memory, or 32-bit Windows cannot load it";
    // The payload's bytes besides big.cab's own.
    uint64_t records =
        pack::BuildPayload({{"setup.exe", Text("MZ")}, {"big.cab", Text("x")}}).size() - 1;
    // With those 32 bytes, the first case gives a payload of exactly 1536 MiB + 1 byte, reported
    // rounded up as 1537. A size of 4 GiB - 1 still fits the 32-bit size field, so it fails on the
    // package limit instead, while 4 GiB + 5 would look like 5 if it were cut to 32 bits.
    struct Case {
        uint64_t size;
        std::string message;
    } cases[] = {
        {(uint64_t(1536) << 20) + 1 - records,
         "the package is too large (its payload takes 1537 MiB): " + kLimit},
        {uint64_t(1) << 32,
         "big.cab: is too large for one entry: 4294967296 bytes; at most 4294967295 fit"},
        {(uint64_t(1) << 32) + 5,
         "big.cab: is too large for one entry: 4294967301 bytes; at most 4294967295 fit"},
        {(uint64_t(1) << 32) - 1,
         "the package is too large (its payload takes 4097 MiB): " + kLimit},
        {uint64_t(1) << 31, "the package is too large (its payload takes 2049 MiB): " + kLimit},
    };
    std::string setup = File("setup.exe", Text("MZ"));
    for (const Case& c : cases) {
        std::string big = File("big.cab", Text("x"));
        fs::resize_file(big, c.size);
        PackRun run = Pack({"create", "-o", Out(), setup, big});
        EXPECT_EQ(1, run.status) << c.size;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.size << ": " << run.err;
        EXPECT_FALSE(fs::exists(Out()));
    }
}

// Names Windows does not keep as given: refused by create, list and verify alike, as the
// launcher refuses them.
TEST_F(LauncherPack, NamesWindowsDoesNotKeepAreRefusedAndReported) {
    const char* dot = "ends in a dot or a space, which Windows drops";
    const char* device = "is a device on Windows";
    const char* twice = "are one file on Windows, which ignores letter case";
    struct Case {
        std::vector<std::string> names;  // beside setup.exe, in this order
        const char* message;             // nullptr: accepted
    } cases[] = {
        {{"readme.txt", "README.TXT"}, twice},
        {{"Data.Cab", "x", "dATA.cAB"}, twice},
        {{"a.txt."}, dot},
        {{"a.txt "}, dot},
        {{"CON"}, device},
        {{"con.txt"}, device},
        {{"Nul.tar.gz"}, device},
        {{"AUX .txt"}, device},
        {{"prn"}, device},
        {{"COM1"}, device},
        {{"lpt9.log"}, device},
        {{"COM0", "com10", "lpt", "CONSOLE.txt", "nul_", ".con", "a.b.c", "x y"}, nullptr},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "in");
        std::vector<std::string> create = {"create", "-o", Out(),
                                           File("in/setup.exe", ProgramHeaders())};
        std::vector<pack::PackEntry> entries = {{"setup.exe", ProgramHeaders()}};
        for (size_t i = 0; i < c.names.size(); ++i) {
            create.push_back(File("in/" + std::to_string(i) + "/" + c.names[i], Text("x")));
            entries.push_back({c.names[i], Text("x")});
        }
        std::string what = testing::PrintToString(c.names);
        PackRun run = Pack(create);
        EXPECT_EQ(c.message ? 1 : 0, run.status) << what << run.err;
        if (c.message) EXPECT_NE(std::string::npos, run.err.find(c.message)) << what << run.err;
        fs::remove(Out());

        std::string payload = File("payload.bin", pack::BuildPayload(entries));
        for (const char* command : {"list", "verify"}) {
            run = Pack({command, payload});
            EXPECT_EQ(c.message ? 1 : 0, run.status) << command << what << run.err;
            if (!c.message) EXPECT_EQ("", run.err) << command << what;
            if (c.message) EXPECT_NE(std::string::npos, run.err.find(c.message)) << command << what;
        }
    }
}

// list --format=json: the same listing as one JSON object; bytes from 0x80 one \u00XX each.
TEST_F(LauncherPack, ListInJson) {
    std::string payload = File(
        "p.bin", pack::BuildPayload({{"setup.exe", Text("MZ")}, {"caf\xe9.txt", Text("abc")}}));
    PackRun run = Pack({"list", "--format=json", payload});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(
        "{\"kind\": \"payload\", \"payload_bytes\": 36, \"entries\": [\n"
        "  {\"name\": \"setup.exe\", \"size\": 2, \"size_offset\": 0, \"data_offset\": 14},\n"
        "  {\"name\": \"caf\\u00e9.txt\", \"size\": 3, \"size_offset\": 16, \"data_offset\": 29}\n"
        "], \"end_marker_offset\": 32, \"entry_checksums\": \"none\"}\n",
        run.out);
    EXPECT_EQ(Pack({"list", payload}).out, Pack({"list", "--format", "tsv", payload}).out);

    Bytes bytes = pack::BuildPayload({{"setup.exe", Text("MZ")}});
    bytes.resize(16);
    bytes.insert(bytes.end(), {9, 0, 0, 0, 'a', 0, 'x'});
    std::string cut = File("cut.bin", bytes);
    run = Pack({"list", "--format=json", cut});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(
        "{\"kind\": \"payload\", \"payload_bytes\": 23, \"entries\": [\n"
        "  {\"name\": \"setup.exe\", \"size\": 2, \"size_offset\": 0, \"data_offset\": 14}\n"
        "], \"malformed\": \"record 2 at offset 16: a record's data runs past the end of the "
        "payload\", \"entry_checksums\": \"none\"}\n",
        run.out);
    EXPECT_EQ(2, Pack({"list", "--format=xml", payload}).status);
}
