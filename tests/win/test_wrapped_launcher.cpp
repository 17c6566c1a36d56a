// Launchers that wrap wrote, under the real system: their resources read back through the
// resource calls, their checksum, the test stubs run as programs, and the real launcher run
// end to end from the question to the clean-up.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <imagehlp.h>
// clang-format on

#include <cstdlib>
#include <memory>
#include <sstream>
#include <tuple>

#include "cli/cli.h"
#include "launcher_driver.h"
#include "run_pack.h"
#include "test_installer.h"
#include "test_support.h"

namespace {

using test_support::Bytes;
using test_support::BytesOf;
using test_support::PackEntry;
using test_support::PatternBytes;

using driver::ResourceBytes;
using driver::ResourceId;
using driver::ResourceModule;
using driver::ResourcesOf;

int Wrap(const std::string& stub, const std::string& out, const std::vector<std::string>& files) {
    std::vector<std::string> args = {"launcher-pack", "wrap", "-o", out, "--stub", stub};
    args.insert(args.end(), files.begin(), files.end());
    std::string errors;
    int status = RunPack(args, &errors);
    EXPECT_EQ(0, status) << errors;
    return status;
}

class WrappedLauncher : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_work.ok()); }

    // Writes the package's files into their own folder; returns their paths in order.
    std::vector<std::string> Package(const std::vector<PackEntry>& entries) {
        CreateDirectoryA(m_work.PathOf("package").c_str(), nullptr);
        std::vector<std::string> paths;
        for (const PackEntry& e : entries) {
            paths.push_back(m_work.PathOf("package\\" + e.name));
            EXPECT_TRUE(test_support::WriteFileBytes(paths.back(), e.data));
        }
        return paths;
    }

    test_support::ScopedTempDir m_work;
};

// The resources of the launcher stub itself and of the test stubs that the linker laid out
// with sections after the resources.
const char* const kStubs[] = {LAUNCHER_STUB_EXE, PE_STUB_DIR "/stub_stripped.exe",
                              PE_STUB_DIR "/stub_symbols.exe"};

}  // namespace

TEST_F(WrappedLauncher, ResourcesReadBackAsTheStubsWithTheNewPayload) {
    Bytes data = PatternBytes(200003);
    std::vector<PackEntry> entries = {{"data.cab", data}, {"SETUP.EXE", BytesOf("MZ")}};
    std::vector<std::string> files = Package(entries);
    for (const char* unixStub : kStubs) {
        std::string stub = driver::WindowsPath(unixStub);
        std::string out = m_work.PathOf("wrapped.exe");
        ASSERT_EQ(0, Wrap(stub, out, files));
        ResourceModule before(stub), after(out);
        ASSERT_NE(nullptr, before.module) << stub;
        ASSERT_NE(nullptr, after.module) << stub;
        std::vector<ResourceId> resources = ResourcesOf(before.module);
        // Beside the classic layout, its checksums.
        std::vector<ResourceId> expected = resources;
        expected.insert(expected.begin() + 1, ResourceId("FILE", "#3", 1033));
        EXPECT_EQ(expected, ResourcesOf(after.module)) << stub;
        for (const ResourceId& id : resources) {
            if (std::get<0>(id) == "FILE") continue;
            Bytes original = ResourceBytes(before.module, id);
            EXPECT_FALSE(original.empty());
            EXPECT_EQ(original, ResourceBytes(after.module, id)) << stub << " " << std::get<0>(id);
        }
        HRSRC payload = FindResourceA(after.module, "#1", "FILE");
        ASSERT_NE(nullptr, payload);
        const BYTE* at =
            static_cast<const BYTE*>(LockResource(LoadResource(after.module, payload)));
        EXPECT_EQ(test_support::BuildPayload(entries),
                  Bytes(at, at + SizeofResource(after.module, payload)));
        const char* verify[] = {"launcher-pack", "verify", out.c_str()};
        std::ostringstream output, errors;
        EXPECT_EQ(0, pack::RunCli(3, verify, output, errors)) << stub << ": " << errors.str();
        DWORD header = 0, computed = 1;
        EXPECT_EQ(DWORD(CHECKSUM_SUCCESS), MapFileAndCheckSumA(out.c_str(), &header, &computed));
        EXPECT_EQ(computed, header) << stub;
    }
}

TEST_F(WrappedLauncher, TheTestStubsRunAndFindTheirResources) {
    std::vector<std::string> files =
        Package({{"setup.exe", BytesOf("MZ")}, {"big.bin", Bytes(90000, 7)}});
    for (const char* name : {"stub_stripped", "stub_symbols", "stub_resources_last"}) {
        std::string out = m_work.PathOf(std::string(name) + ".exe");
        ASSERT_EQ(
            0, Wrap(driver::WindowsPath(PE_STUB_DIR "/" + std::string(name) + ".exe"), out, files));
        driver::LauncherProcess run(out);
        ASSERT_TRUE(run.started()) << name;
        DWORD code = 0;
        ASSERT_TRUE(run.WaitForExit(&code)) << name;
        // The program's own answer: every resource found, and the payload's size mod 199.
        uint32_t size = 4 + (4 + 10 + 2) + (4 + 8 + 90000);
        EXPECT_EQ(size % 199, code) << name;
    }
}

TEST_F(WrappedLauncher, RunsEndToEndLikeALinkedLauncher) {
    test_support::ScopedTempDir temp;  // made last, so it is the TMP that the launcher inherits
    ASSERT_TRUE(temp.ok());
    std::string product = m_work.PathOf("product");
    std::string report = m_work.PathOf("report.txt");
    Bytes readme = BytesOf("line\r\nend\x1a");
    std::vector<PackEntry> entries = {
        {"readme.txt", readme},
        {"SETUP.EXE", test_support::TestInstallerBytes()},
        {"setup.cfg", test_support::SettingsFile({{"mode", "wizard"},
                                                  {"install_dir", product},
                                                  {"install_files", "readme.txt"},
                                                  {"report", report}})}};
    std::string exe = m_work.PathOf("launcher.exe");
    ASSERT_EQ(0, Wrap(driver::WindowsPath(LAUNCHER_STUB_EXE), exe, Package(entries)));
    driver::LauncherProcess run(exe);
    HWND dialog = run.WaitForLauncherDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("Do you wish to install Brelvane now ?", driver::TextOf(GetDlgItem(dialog, 1001)));
    driver::Activate(dialog);
    driver::ClickCentre(GetDlgItem(dialog, IDOK));
    HWND wizard = nullptr, finish = nullptr;
    ASSERT_TRUE(driver::WaitForWizard("Tamberlochvin_Win", &wizard, &finish));
    // While the installer is up, every entry lies in the run's folder in TMP byte for byte,
    // under its stored name.
    std::string folder = test_support::RunFolderIn(temp.path());
    ASSERT_NE("", folder);
    for (const PackEntry& e : entries)
        EXPECT_EQ(e.data, test_support::ReadFileBytes(folder + e.name)) << e.name;
    driver::Activate(wizard);
    driver::ClickCentre(finish);
    DWORD code = 1;
    ASSERT_TRUE(run.WaitForExit(&code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(0, run.failureDialogsSeen());
    EXPECT_EQ(std::vector<std::string>(), test_support::ListDirectory(temp.path()));
    EXPECT_EQ(readme, test_support::ReadFileBytes(product + "\\readme.txt"));
    EXPECT_EQ(folder + "setup.exe", test_support::ReportValue(report, "command_line"));
}

namespace {

// A file of `size` zero bytes made without writing them (sparse where the disk allows).
bool MakeZeroFile(const std::string& path, LONG size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool made = SetFilePointer(file, size, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                SetEndOfFile(file);
    CloseHandle(file);
    return made;
}

}  // namespace

// Two runs of one 100 MiB package, the second started once the first's installer has arrived:
// each has a folder of its own, so both installers run to their end with every file there
// throughout, and each launcher ends with its own installer's code. Each installer waits for
// the other's arrival file, so both ran at once.
TEST_F(WrappedLauncher, TwoRunsOfOnePackageAtOnceBothInstallWithEveryFileThroughout) {
    test_support::ScopedTempDir temp;  // made last, so it is the TMP that the launchers inherit
    ASSERT_TRUE(temp.ok());
    std::vector<std::string> files = Package(
        {{"setup.exe", test_support::TestInstallerBytes()},
         {"readme.txt", BytesOf("read me")},
         {"setup.cfg", test_support::SettingsFile({{"run_ms", "4000"},
                                                   {"check_files", "big.dat,readme.txt,setup.exe"},
                                                   {"report", "%LAUNCH_REPORT%"},
                                                   {"exit_code", "%LAUNCH_EXIT%"},
                                                   {"arrive_file", "%LAUNCH_ARRIVE%"},
                                                   {"meet_file", "%LAUNCH_MEET%"}})}});
    files.push_back(m_work.PathOf("package\\big.dat"));
    ASSERT_TRUE(MakeZeroFile(files.back(), 100 << 20));
    std::string exe = m_work.PathOf("big-setup.exe");
    ASSERT_EQ(0, Wrap(driver::WindowsPath(LAUNCHER_STUB_EXE), exe, files));
    DeleteFileA(files.back().c_str());
    const char* const codes[] = {"11", "12"};
    std::unique_ptr<driver::LauncherProcess> runs[2];
    std::string reports[2];
    const std::string arrivals[] = {m_work.PathOf("arrived0"), m_work.PathOf("arrived1")};
    for (int i = 0; i < 2; ++i) {
        reports[i] = m_work.PathOf("report" + std::to_string(i) + ".txt");
        SetEnvironmentVariableA("LAUNCH_REPORT", reports[i].c_str());
        SetEnvironmentVariableA("LAUNCH_EXIT", codes[i]);
        SetEnvironmentVariableA("LAUNCH_ARRIVE", arrivals[i].c_str());
        SetEnvironmentVariableA("LAUNCH_MEET", arrivals[1 - i].c_str());
        runs[i].reset(new driver::LauncherProcess(exe, "/S"));
        ASSERT_TRUE(runs[i]->started());
        if (i == 0) {
            ASSERT_TRUE(driver::WaitUntil([&] { return test_support::FileExists(arrivals[0]); }));
        }
    }
    for (const char* name : {"LAUNCH_REPORT", "LAUNCH_EXIT", "LAUNCH_ARRIVE", "LAUNCH_MEET"})
        SetEnvironmentVariableA(name, nullptr);
    for (int i = 0; i < 2; ++i) {
        DWORD code = 0;
        ASSERT_TRUE(runs[i]->WaitForExit(&code)) << i;
        EXPECT_EQ(std::strtoul(codes[i], nullptr, 10), code) << i;
        EXPECT_EQ("present", test_support::ReportValue(reports[i], "files_throughout")) << i;
    }
    EXPECT_NE(test_support::ReportValue(reports[0], "module_path"),
              test_support::ReportValue(reports[1], "module_path"));
    // The two installers ran at the same time: the first could not end before the second came.
    for (int i = 0; i < 2; ++i) EXPECT_EQ("yes", test_support::ReportValue(reports[i], "met")) << i;
    EXPECT_EQ(std::vector<std::string>(), test_support::ListDirectory(temp.path()));
}

// A launcher given the installer's silent switch by wrap: handed on under /S alone, never when
// the command line hands anything (-- too) or the run is interactive; named by the /? box.
TEST_F(WrappedLauncher, StoredSilentArgumentsAreHandedOnUnderSAloneOnly) {
    const std::string stored = "/VERYSILENT \"/DIR=C:\\Program Files\\Acme\"";
    std::string report = m_work.PathOf("report.txt");
    std::vector<std::string> files = Package(
        {{"setup.exe", test_support::TestInstallerBytes()},
         {"setup.cfg", test_support::SettingsFile({{"run_ms", "300"}, {"report", report}})}});
    std::string exe = m_work.PathOf("silent.exe");
    files.insert(files.begin(), {"--silent-arguments", stored});
    ASSERT_EQ(0, Wrap(driver::WindowsPath(LAUNCHER_STUB_EXE), exe, files));
    const struct {
        const char* arguments;  // the launcher's; "" for an interactive run, answered "Yes"
        const char* commandTail;
        std::vector<std::string> argvTail;
    } cases[] = {
        {"/S",
         " /VERYSILENT \"/DIR=C:\\Program Files\\Acme\"",
         {"/VERYSILENT", "/DIR=C:\\Program Files\\Acme"}},
        {"/s -- /other", " /other", {"/other"}},
        {"/S --", "", {}},
        {"/S /quiet", " /quiet", {"/quiet"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        DeleteFileA(report.c_str());
        driver::LauncherProcess run(exe, c.arguments);
        if (!*c.arguments) {
            HWND dialog = run.WaitForLauncherDialog();
            ASSERT_NE(nullptr, dialog);
            driver::Activate(dialog);
            driver::PressKey(VK_RETURN);
        }
        DWORD code = 1;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(0u, code);
        std::vector<std::string> argv = test_support::ReportedArguments(report);
        ASSERT_FALSE(argv.empty());
        std::string setup = argv[0];
        EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()), c.argvTail);
        std::string shown = *c.commandTail ? "\"" + setup + "\"" : setup;
        EXPECT_EQ(shown + c.commandTail, test_support::ReportValue(report, "command_line"));
    }
    driver::LauncherProcess help(exe, "/?");
    HWND box = help.WaitForFailureDialog();
    ASSERT_NE(nullptr, box);
    std::string text = driver::TextOf(GetDlgItem(box, 0xFFFF));
    EXPECT_NE(std::string::npos, text.find("/S alone adds: " + stored)) << text;
    driver::Activate(box);
    driver::PressKey(VK_RETURN);
    DWORD code = 1;
    ASSERT_TRUE(help.WaitForExit(&code));
    EXPECT_EQ(0u, code);
}

namespace {

std::string ReadText(const std::string& path) {
    Bytes bytes = test_support::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The entry-name rule in the launcher itself (the native tests hold wrap and verify to the same
// names): a launcher crafted with a name the rule refuses ends under /S with 1 before its
// installer starts, leaving nothing in TMP, and its log says why.
TEST_F(WrappedLauncher, ANameTheRuleRefusesEndsTheRunBeforeAnythingStarts) {
    test_support::ScopedTempDir temp;  // made last, so it is the TMP that the launcher inherits
    ASSERT_TRUE(temp.ok());
    std::string report = m_work.PathOf("report.txt");
    std::string log = m_work.PathOf("run.log");
    // A TMP of 160 characters: its run folder (169) and a name of 99 pass Windows' 259.
    std::string deepName(159 - temp.path().size(), 'd');
    std::string deep = temp.PathOf(deepName) + "\\";
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
    const std::vector<const char*> refused = {
        "payload: failed: record 3: a name the launcher does not write"};
    const std::string longest(99, 'p');
    const struct {
        std::vector<std::string> names;   // after setup.exe and its settings
        std::vector<const char*> logged;  // none: the run installs
        bool deepTemp;
    } cases[] = {
        {{"readme.txt"}, {}, false},
        {{"readme.txt"}, {}, true},
        {{longest}, {}, false},
        {{"setup.exe."}, refused, false},
        {{"setup.exe "}, refused, false},
        {{"CONIN$"}, refused, false},
        {{"CLOCK$"}, refused, false},
        {{"nul.txt"}, refused, false},
        {{"COM\xB9"}, refused, false},  // COM and a superscript one in code page 1252
        {{"a\\..\\b"}, refused, false},
        {{"C:x"}, refused, false},
        {{"a:b"}, refused, false},
        // The file system's own letter case: the second file cannot be made new.
        {{"readme.txt", "README.TXT"},
         {"open-entry: failed: ", "\\README.TXT: ", "(error 80)"},
         false},
        {{longest}, refused, true},
    };
    for (const auto& c : cases) {
        std::string what = testing::PrintToString(c.names) + (c.deepTemp ? " in a deep TMP" : "");
        bool installs = c.logged.empty();
        std::vector<PackEntry> entries = {
            {"setup.exe", test_support::TestInstallerBytes()},
            {"setup.cfg", test_support::SettingsFile({{"run_ms", "0"}, {"report", report}})}};
        for (const std::string& name : c.names) entries.push_back({name, BytesOf("x")});
        std::string exe = m_work.PathOf("crafted.exe");
        ASSERT_TRUE(driver::MakeLauncher(driver::WindowsPath(LAUNCHER_STUB_EXE), exe,
                                         test_support::BuildPayload(entries)));

        test_support::ScopedTempEnvironment tmp(c.deepTemp ? deep : temp.path());
        DeleteFileA(report.c_str());
        DeleteFileA(log.c_str());
        driver::LauncherProcess run(exe, "/S /LOG=" + log);
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code)) << what;
        EXPECT_EQ(installs ? 0u : 1u, code) << what;
        EXPECT_EQ(installs, test_support::FileExists(report)) << what;
        std::string logged = ReadText(log);
        for (const char* text : c.logged)
            EXPECT_NE(std::string::npos, logged.find(text)) << what << "\n" << logged;
        EXPECT_EQ(std::vector<std::string>(), test_support::ListDirectory(deep)) << what;
        EXPECT_EQ(std::vector<std::string>{deepName}, test_support::ListDirectory(temp.path()))
            << what;
    }
}
