// The program a launcher runs and its silent switch, at wrap time: --run stored, listed and
// checked by the one-program rule (for wrap, list, verify and extract alike), an installer
// recognised by its kind's markers warned of when no silent switch is stored, and the
// manifest's execution level refused where the stub's manifest names none.
#include <gtest/gtest.h>

#include <algorithm>

#include "brand_files.h"
#include "pe/pe_edit.h"
#include "pe/pe_strings.h"

using namespace pack_test;

namespace {

// The string that names the program to run.
const uint32_t RUN_PROGRAM = 30005;

class WrapProgram : public FilesTest {
  protected:
    std::string Out() const { return PathOf("out.exe"); }

    // wrap -o Out() --stub TEST_STUB OPTIONS... PKG, the package's files given as name, bytes.
    PackRun Wrap(const std::vector<std::pair<std::string, Bytes>>& files,
                 std::vector<std::string> options) {
        fs::remove_all(PathOf("pkg"));
        fs::create_directories(PathOf("pkg"));
        for (const auto& f : files) File("pkg/" + f.first, f.second);
        // Branded, so that the sample's texts and classes draw no warning of their own.
        std::vector<std::string> args = {"wrap",
                                         "-o",
                                         Out(),
                                         "--stub",
                                         BrandingTest_Stub(),
                                         "--title",
                                         "Acme 3.1 Setup",
                                         "--prompt",
                                         "Install Acme 3.1?",
                                         "--wait-window",
                                         "AcmeWizard"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(PathOf("pkg"));
        return Pack(args);
    }

    static std::string BrandingTest_Stub() {
        return std::string(PE_STUB_DIR) + "/stub_stripped.exe";
    }
};

// The headers of a program with `mark` among its data, as an installer of that kind has it.
Bytes Marked(const std::string& mark) {
    Bytes b = ProgramHeaders();
    Bytes tail = Text("\x01\x02 overlay: " + mark + " and its data");
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// A Windows Installer package's first bytes: the compound file's signature.
Bytes PackageBytes() {
    Bytes b = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    b.resize(512, 0);
    return b;
}

}  // namespace

TEST_F(WrapProgram, TheNamedEntryIsStoredListedAndVerifiedAsTheOneToRun) {
    const struct {
        const char* run;
        std::vector<std::string> names;  // the package's files
    } cases[] = {
        {"AcmeSetup-3.1.exe", {"AcmeSetup-3.1.exe", "readme.txt"}},
        // In any letter case, as the launcher compares names; a setup.exe beside it is data.
        {"ACMESETUP.EXE", {"AcmeSetup.exe", "setup.exe"}},
        {"product.msi", {"product.msi", "setup.exe", "data.cab"}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const std::string& name : c.names)
            files.push_back({name, name == "product.msi" ? PackageBytes() : ProgramHeaders()});
        PackRun run = Wrap(files, {"--run", c.run, "--silent-arguments", "/q"});
        ASSERT_EQ(0, run.status) << c.run << run.err;
        EXPECT_EQ("", run.err) << c.run;
        std::vector<std::u16string> strings;
        ASSERT_EQ("", pe::ReadStringBlock(ResourceOf(ReadAll(Out()), pe::TYPE_STRING,
                                                     pe::StringBlockOf(RUN_PROGRAM)),
                                          &strings)
                          .text);
        std::string run16(c.run);
        EXPECT_EQ(std::u16string(run16.begin(), run16.end()),
                  strings[pe::StringIndexOf(RUN_PROGRAM)]);
        run = Pack({"list", Out()});
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.out.find("\nrun\t" + run16 + "\n")) << run.out;
        run = Pack({"list", "--format=json", Out()});
        EXPECT_NE(std::string::npos,
                  run.out.find("\"run\": \"" + run16 + "\", \"run_built_in\": false"));
        run = Pack({"verify", Out()});
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ("", run.err) << c.run;
        run = Pack({"extract", "-o", PathOf(std::string("x-") + c.run), Out()});
        EXPECT_EQ(0, run.status) << run.err;
    }
    // Without --run: setup.exe, built in.
    ASSERT_EQ(0, Wrap({{"setup.exe", ProgramHeaders()}}, {}).status);
    EXPECT_NE(std::string::npos, Pack({"list", Out()}).out.find("\nrun\tsetup.exe\tbuilt-in\n"));
}

TEST_F(WrapProgram, APackageWithoutExactlyOneEntryOfThatNameIsRefused) {
    const struct {
        const char* run;
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        {"AcmeSetup.exe", {"setup.exe", "readme.txt"}, "no entry is named AcmeSetup.exe"},
        {"product.msi", {"product.MSI", "PRODUCT.msi"}, "more than one entry is named product.msi"},
        // The one rule of setup.exe is unchanged without --run.
        {nullptr, {"AcmeSetup.exe"}, "no entry is named setup.exe"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const std::string& name : c.names) files.push_back({name, ProgramHeaders()});
        std::vector<std::string> options;
        if (c.run) options = {"--run", c.run};
        PackRun run = Wrap(files, options);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_FALSE(fs::exists(Out())) << c.message;
    }
}

// `launcher` with the bytes `was` replaced by `now`, of the same length, where they first stand.
void Patch(Bytes* launcher, const Bytes& was, const Bytes& now) {
    auto at = std::search(launcher->begin(), launcher->end(), was.begin(), was.end());
    ASSERT_NE(launcher->end(), at);
    std::copy(now.begin(), now.end(), at);
}

Bytes Wide(const std::string& ascii) {
    Bytes b;
    for (char c : ascii) b.insert(b.end(), {(unsigned char)c, 0});
    return b;
}

// A launcher whose stored program is missing from its package (its string changed), or
// doubled (an entry's name changed), its checksum made right again: verify and list refuse it.
TEST_F(WrapProgram, VerifyRefusesALauncherWhoseProgramIsMissingOrDoubled) {
    const struct {
        Bytes was, now;
        const char* message;
    } cases[] = {
        {Wide("AcmeSetup.exe"), Wide("AcmeSetuY.exe"), "no entry is named AcmeSetuY.exe"},
        {Text("AcmeSetuX.exe"), Text("acmesetup.exe"),
         "more than one entry is named AcmeSetup.exe"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, Wrap({{"AcmeSetup.exe", ProgramHeaders()}, {"AcmeSetuX.exe", Text("x")}},
                          {"--run", "AcmeSetup.exe", "--silent-arguments", "/q"})
                         .status);
        Bytes launcher = ReadAll(Out());
        Patch(&launcher, c.was, c.now);
        Executable("out.exe", launcher);
        PackRun run = Pack({"verify", Out()});
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_EQ(1, Pack({"list", Out()}).status) << c.message;
    }
}

TEST_F(WrapProgram, EachBadProgramNameOrLevelIsRefusedAndNothingIsWritten) {
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--run", "setup.bat"}, "the launcher starts an .exe, or an .msi through msiexec"},
        {{"--run", "bin\\setup.exe"}, "it is not a plain file name"},
        {{"--run", "M\xC3\xBCller.exe"}, "only printable ASCII characters can be stored"},
        {{"--run", std::string(96, 'a') + ".exe"}, "100 bytes; an entry's name has at most 99"},
        {{"--execution-level", "admin"}, "not asInvoker, highestAvailable or requireAdministrator"},
        // This stub's manifest names no level to change.
        {{"--execution-level", "requireAdministrator"},
         "the manifest has no requestedExecutionLevel"},
    };
    for (const auto& c : cases) {
        PackRun run = Wrap({{"setup.exe", ProgramHeaders()}}, c.options);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_FALSE(fs::exists(Out())) << c.message;
    }
}

// An installer of a kind that waits for a person unless told otherwise, by its public markers:
// a warning naming its switch when none is stored; none with one, none for other programs.
TEST_F(WrapProgram, ARecognisedInstallerWithoutSilentArgumentsIsWarnedOf) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* warning;  // null: none
    } cases[] = {
        {"setup.exe", Marked("NullsoftInst"),
         "it is an NSIS installer, which waits for a person "
         "unless it is told /S"},
        {"setup.exe", Marked("Inno Setup Setup Data (6.2.0)"),
         "it is an Inno Setup installer, which waits for a person unless it is told /VERYSILENT "
         "/SUPPRESSMSGBOXES /NORESTART"},
        {"product.msi", PackageBytes(),
         "it is a Windows Installer package, which waits for a "
         "person unless it is told /qn"},
        {"setup.exe", ProgramHeaders(), nullptr},
        {"setup.exe", Marked("Nullsoft"), nullptr},
    };
    for (const auto& c : cases) {
        std::vector<std::string> run;
        if (std::string(c.name) != "setup.exe") run = {"--run", c.name};
        PackRun plain = Wrap({{c.name, c.bytes}}, run);
        ASSERT_EQ(0, plain.status) << plain.err;
        if (!c.warning) {
            EXPECT_EQ("", plain.err);
        } else {
            EXPECT_NE(std::string::npos, plain.err.find("launcher-pack: warning: ")) << plain.err;
            EXPECT_NE(std::string::npos, plain.err.find(c.warning)) << plain.err;
            EXPECT_NE(std::string::npos, plain.err.find("--silent-arguments")) << plain.err;
        }
        run.push_back("--silent-arguments");
        run.push_back("/x");
        PackRun stored = Wrap({{c.name, c.bytes}}, run);
        ASSERT_EQ(0, stored.status) << stored.err;
        EXPECT_EQ("", stored.err) << c.name;
    }
}
