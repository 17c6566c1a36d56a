// Deployments under Wine with real installers: an NSIS installer built by makensis handed the
// stored /S first and the command line's switches after it; a Windows Installer package built by
// wixl installed by the system's msiexec with a stored /qn; another program named by --run;
// /EXTRACT=DIR writing the package and running nothing; the manifest's level of each value.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>

#include "launcher_driver.h"
#include "run_pack.h"
#include "test_installer.h"
#include "test_support.h"

namespace {

using test_support::Bytes;
using test_support::BytesOf;
using test_support::FileExists;
using test_support::ListDirectory;
using test_support::PackEntry;
using test_support::ReadFileBytes;
using test_support::ReportValue;
using Names = std::vector<std::string>;

// The system's msiexec.exe, as the launcher starts it.
std::string Msiexec() {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + "\\msiexec.exe";
}

// Runs `commandLine` (its program by its full path first, in quotes) to its end; its exit code.
DWORD RunToEnd(const std::string& program, const std::string& arguments) {
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return 0xDEAD;
    HANDLE job = test_support::KillOnCloseJob(info.hProcess);
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(job);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

// The log's lines as "step: detail", the time and process left out.
Names LogLines(const std::string& path) {
    Bytes bytes = ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    Names lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string line = text.substr(start, end - start);
        // "YYYY-MM-DD hh:mm:ss.mmm PID " before the step.
        size_t step = line.find(' ', 24);
        lines.push_back(step == std::string::npos ? line : line.substr(step + 1));
    }
    return lines;
}

bool HasLine(const Names& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Unattended : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        ASSERT_TRUE(m_temp.ok());
    }

    // A launcher of `entries` wrapped with `options`; wrap's messages in *errors.
    std::string Launcher(const std::vector<PackEntry>& entries,
                         const std::vector<std::string>& options, std::string* errors = nullptr) {
        std::string folder = m_work.PathOf("package" + std::to_string(++m_packages));
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const PackEntry& e : entries)
            EXPECT_TRUE(test_support::WriteFileBytes(folder + "\\" + e.name, e.data));
        std::string exe = m_work.PathOf("launcher" + std::to_string(m_packages) + ".exe");
        // Branded, so that the sample's texts and classes draw no warning of their own.
        std::vector<std::string> args = {"launcher-pack",
                                         "wrap",
                                         "-o",
                                         exe,
                                         "--stub",
                                         driver::WindowsPath(LAUNCHER_STUB_EXE),
                                         "--title",
                                         "Deploy Probe Setup",
                                         "--prompt",
                                         "Install the probe?",
                                         "--wait-window",
                                         "DeployProbeWizard"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(folder);
        std::string messages;
        EXPECT_EQ(0, RunPack(args, &messages)) << messages;
        if (errors) *errors = messages;
        return exe;
    }

    // Runs `exe` unattended with `arguments` to its end: its exit status; no window is shown.
    DWORD Run(const std::string& exe, const std::string& arguments) {
        driver::LauncherProcess run(exe, arguments);
        DWORD code = 0xDEAD;
        EXPECT_TRUE(run.WaitForExit(&code)) << arguments;
        EXPECT_EQ(0, run.visibleWindowsSeen()) << arguments;
        return code;
    }

    test_support::ScopedTempDir m_work;
    test_support::ScopedTempDir m_temp;  // made second, so it is the TMP in force
    int m_packages = 0;
};

// The NSIS installer reports to the file NSIS_PROBE_REPORT names, set for the object's life.
class NsisReport {
  public:
    explicit NsisReport(const std::string& path) : m_path(path) {
        SetEnvironmentVariableA("NSIS_PROBE_REPORT", path.c_str());
    }
    ~NsisReport() { SetEnvironmentVariableA("NSIS_PROBE_REPORT", nullptr); }
    // Waits for the report of a run whose installer does not end by itself.
    bool Arrived() const {
        return driver::WaitUntil([&] { return ReportValue(m_path, "silent") != "<missing>"; });
    }
    std::string Value(const std::string& key) const { return ReportValue(m_path, key); }

  private:
    std::string m_path;
};

std::vector<PackEntry> NsisPackage() {
    return {{"setup.exe", ReadFileBytes(driver::WindowsPath(NSIS_PROBE_EXE))},
            {"readme.txt", BytesOf("Brelvane")}};
}

}  // namespace

TEST_F(Unattended, ARealNsisInstallerIsHandedTheStoredSwitchFirstAndTheCommandLinesAfter) {
    std::string errors;
    std::string exe = Launcher(NsisPackage(), {"--silent-arguments", "/S"}, &errors);
    // Its switch is stored: no warning.
    EXPECT_EQ("", errors);
    NsisReport report(m_work.PathOf("nsis.txt"));
    std::string mine = m_work.PathOf("Product Folder"), other = m_work.PathOf("Other");
    std::string log = m_work.PathOf("nsis.log"), unquoted = m_work.PathOf("my");
    const struct {
        std::string arguments;  // after /LOG=nsis.log
        std::string handed;     // after the installer's path
        std::string folder;     // where it installs; "" for its default
        std::string log;        // where the run is logged, when not nsis.log
    } cases[] = {
        {"/S", " /S", "", ""},
        {"/S /D=" + mine, " /S /D=" + mine, mine, ""},
        {"/S -- /D=" + other, " /S /D=" + other, other, ""},
        // From a batch file, unquoted: "...\my" is the log, "logs\x.log" the installer's.
        {"/S /LOG=" + unquoted + " logs\\x.log", " /S logs\\x.log", "", unquoted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string folder = c.folder.empty() ? m_temp.PathOf("nsis-probe-default") : c.folder;
        std::string logged = c.log.empty() ? log : c.log;
        test_support::RemoveTree(folder);
        DeleteFileA(logged.c_str());
        EXPECT_EQ(0u, Run(exe, "/LOG=" + log + " " + c.arguments));
        std::string commandLine;
        for (const std::string& line : LogLines(logged))
            if (line.compare(0, 14, "command-line: ") == 0) commandLine = line.substr(14);
        ASSERT_LT(c.handed.size(), commandLine.size());
        EXPECT_EQ(c.handed, commandLine.substr(commandLine.size() - c.handed.size()));
        // Silent, and in the folder of a /D= that came last, where alone NSIS takes it (and
        // takes it out of the command line that it shows).
        EXPECT_EQ("1", report.Value("silent"));
        EXPECT_EQ(folder, report.Value("install_dir"));
        EXPECT_TRUE(FileExists(folder + "\\installed.txt"));
        std::string shown = report.Value("command_line");
        EXPECT_NE(std::string::npos, shown.find("setup.exe\" /S")) << shown;
    }
    // Run interactively and answered "Yes", the installer is handed nothing stored: it shows
    // its pages (ended here by the run's job).
    DeleteFileA(m_work.PathOf("nsis.txt").c_str());
    driver::LauncherProcess run(exe, "");
    HWND dialog = run.WaitForLauncherDialog();
    ASSERT_NE(nullptr, dialog);
    driver::Activate(dialog);
    driver::PressKey(VK_RETURN);
    ASSERT_TRUE(report.Arrived());
    EXPECT_EQ("0", report.Value("silent"));
    EXPECT_EQ(std::string::npos, report.Value("command_line").find("/S"));
}

// Wrapped without its switch: wrap warns, and under /S the log says that none is stored while
// the installer shows its pages (ended here by the run's job).
TEST_F(Unattended, AnNsisInstallerWithoutAStoredSwitchIsWarnedOfAndLogged) {
    std::string errors;
    std::string exe = Launcher(NsisPackage(), {}, &errors);
    EXPECT_NE(std::string::npos, errors.find("launcher-pack: warning: ")) << errors;
    EXPECT_NE(std::string::npos, errors.find("it is an NSIS installer")) << errors;
    EXPECT_NE(std::string::npos, errors.find("--silent-arguments '/S'")) << errors;
    NsisReport report(m_work.PathOf("nsis.txt"));
    std::string log = m_work.PathOf("run.log");
    driver::LauncherProcess run(exe, "/S /LOG=" + log);
    ASSERT_TRUE(report.Arrived());
    EXPECT_EQ("0", report.Value("silent"));
    Names lines = LogLines(log);
    EXPECT_TRUE(HasLine(lines, "answer: none asked, /S"));
    EXPECT_TRUE(HasLine(lines, "arguments: /S, but none are stored; command line: "));
}

TEST_F(Unattended, AnMsiIsInstalledByTheSystemsMsiexecWithTheStoredSwitch) {
    Bytes msi = ReadFileBytes(driver::WindowsPath(MSI_PROBE));
    std::string exe = Launcher({{"product.msi", msi}, {"notes.txt", BytesOf("notes")}},
                               {"--run", "product.msi", "--silent-arguments", "/qn"});
    char programFiles[MAX_PATH];
    ASSERT_TRUE(ExpandEnvironmentStringsA("%ProgramFiles%", programFiles, MAX_PATH));
    std::string installed = std::string(programFiles) + "\\DeployProbe\\readme.txt";
    // The package by itself, for msiexec run directly: its removal, and its refusal.
    std::string copy = m_work.PathOf("product.msi");
    ASSERT_TRUE(test_support::WriteFileBytes(copy, msi));
    // What an earlier run may have left: this package installed, another build's file.
    RunToEnd(Msiexec(), "/x \"" + copy + "\" /qn");
    DeleteFileA(installed.c_str());
    std::string log = m_work.PathOf("msi.log");
    EXPECT_EQ(0u, Run(exe, "/S /LOG=" + log));
    EXPECT_EQ(BytesOf("Brelvane, installed by msiexec.\n"), ReadFileBytes(installed));
    Names lines = LogLines(log);
    std::string folder;
    for (const std::string& line : lines)
        if (line.compare(0, 12, "run-folder: ") == 0) folder = line.substr(12);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(HasLine(lines, "arguments: stored: /qn; command line: "));
    EXPECT_TRUE(
        HasLine(lines, "command-line: \"" + Msiexec() + "\" /i \"" + folder + "product.msi\" /qn"));
    EXPECT_TRUE(HasLine(lines, "clean-up: 2 of 2 files deleted, the run folder removed"));
    // Removed again (Wine's msiexec leaves the file itself), so that the next install is new.
    EXPECT_EQ(0u, RunToEnd(Msiexec(), "/x \"" + copy + "\" /qn"));
    DeleteFileA(installed.c_str());
    // The exit code is msiexec's: a launch condition that fails.
    DWORD refused = RunToEnd(Msiexec(), "/i \"" + copy + "\" /qn REFUSE=1");
    EXPECT_NE(0u, refused);
    EXPECT_EQ(refused, Run(exe, "/S REFUSE=1"));
    EXPECT_FALSE(FileExists(installed));
}

TEST_F(Unattended, RunStartsTheEntryItNamesInPlaceOfSetupExe) {
    std::string report = m_work.PathOf("report.txt"), errors;
    std::string exe = Launcher({{"AcmeSetup-3.1.exe", test_support::TestInstallerBytes()},
                                {"setup.cfg", test_support::SettingsFile({{"report", report}})}},
                               {"--run", "AcmeSetup-3.1.exe"}, &errors);
    // Our own test installer is of no kind that wrap knows to need a switch: no warning.
    EXPECT_EQ("", errors);
    EXPECT_EQ(0u, Run(exe, "/S"));
    std::vector<std::string> argv = test_support::ReportedArguments(report);
    ASSERT_FALSE(argv.empty());
    const std::string name = "\\AcmeSetup-3.1.exe";
    EXPECT_EQ(name, argv[0].substr(argv[0].size() - name.size()));
    EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
}

TEST_F(Unattended, ExtractWritesEveryFileByteExactRunsNothingAndNeverReplaces) {
    std::string report = m_work.PathOf("report.txt");
    std::vector<PackEntry> package = {
        {"setup.exe", test_support::TestInstallerBytes()},
        {"setup.cfg", test_support::SettingsFile({{"report", report}})},
        {"data.bin", test_support::PatternBytes(300001)},
        {"readme.txt", BytesOf("Brelvane\r\n")}};
    std::string exe = Launcher(package, {"--silent-arguments", "/S"});
    Names names = {"data.bin", "readme.txt", "setup.cfg", "setup.exe"};
    // wrap takes a folder's files in the order of their names, and they are written so.
    std::sort(package.begin(), package.end(),
              [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    // A folder that is made, in each spelling, with or without /S, with no question.
    std::string out = m_work.PathOf("out folder");
    for (const std::string& option : {"/EXTRACT=\"" + out + "\"", "\"/extract=" + out + "\\\" /S",
                                      "/S /Extract=\"" + out + "\""}) {
        SCOPED_TRACE(option);
        test_support::RemoveTree(out);
        std::string log = m_work.PathOf("extract.log");
        DeleteFileA(log.c_str());
        EXPECT_EQ(0u, Run(exe, option + " /LOG=" + log));
        ASSERT_EQ(names, ListDirectory(out + "\\"));
        for (const PackEntry& e : package) EXPECT_EQ(e.data, ReadFileBytes(out + "\\" + e.name));
        // Nothing ran, and nothing went into the temporary folder.
        EXPECT_FALSE(FileExists(report));
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
        Names lines = LogLines(log);
        ASSERT_EQ(7u, lines.size());
        EXPECT_EQ("extract: into " + out + "\\", lines[1]);
        for (size_t i = 0; i < package.size(); ++i)
            EXPECT_EQ("write: " + out + "\\" + package[i].name + ", " +
                          std::to_string(package[i].data.size()) + " bytes",
                      lines[2 + i]);
        EXPECT_EQ("exit: status 0", lines[6]);
    }
    // Into a folder that holds one of the names already: nothing is written or replaced.
    std::string held = m_work.PathOf("held");
    ASSERT_TRUE(CreateDirectoryA(held.c_str(), nullptr));
    ASSERT_TRUE(test_support::WriteFileBytes(held + "\\README.TXT", BytesOf("the user's")));
    std::string log = m_work.PathOf("held.log");
    EXPECT_EQ(1u, Run(exe, "/S /EXTRACT=" + held + " /LOG=" + log));
    EXPECT_EQ(Names{"README.TXT"}, ListDirectory(held + "\\"));
    EXPECT_EQ(BytesOf("the user's"), ReadFileBytes(held + "\\README.TXT"));
    Names lines = LogLines(log);
    EXPECT_TRUE(HasLine(lines, "extract: already there: " + held + "\\readme.txt"));
    std::string failed = "extract: failed: " + held + "\\: ";
    auto failure = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, failed.size(), failed) == 0;
    });
    ASSERT_NE(lines.end(), failure);
    EXPECT_NE(std::string::npos, failure->find("(error 80)")) << *failure;
    // Into the folder written before: every name is there; it stays as it is.
    ASSERT_TRUE(test_support::WriteFileBytes(out + "\\data.bin", BytesOf("changed")));
    EXPECT_EQ(1u, Run(exe, "/S /EXTRACT=\"" + out + "\" /LOG=" + log));
    EXPECT_EQ(names, ListDirectory(out + "\\"));
    EXPECT_EQ(BytesOf("changed"), ReadFileBytes(out + "\\data.bin"));
    lines = LogLines(log);
    EXPECT_TRUE(HasLine(lines, "extract: already there: " + out + "\\setup.exe"));
    EXPECT_TRUE(HasLine(lines, "extract: already there: " + out + "\\data.bin"));
    // A folder whose parent is missing is not made.
    std::string orphan = m_work.PathOf("no such parent\\out");
    EXPECT_EQ(1u, Run(exe, "/S \"/EXTRACT=" + orphan + "\""));
    EXPECT_FALSE(FileExists(m_work.PathOf("no such parent")));
    EXPECT_FALSE(FileExists(report));
    // Not unattended, a failure shows "Setup Failed" as any other does.
    driver::LauncherProcess run(exe, "\"/EXTRACT=" + orphan + "\"");
    HWND box = run.WaitForFailureDialog();
    ASSERT_NE(nullptr, box);
    driver::Activate(box);
    driver::PressKey(VK_RETURN);
    DWORD code = 0;
    ASSERT_TRUE(run.WaitForExit(&code));
    EXPECT_EQ(1u, code);
    EXPECT_EQ(1, run.visibleWindowsSeen());
}

// Under with_looped_name.sh: /EXTRACT into a folder where one of the names is a link the system
// cannot resolve writes nothing, and the log gives the system's reason, not a write's failure.
TEST_F(Unattended, ExtractBesideANameTheSystemCannotResolveWritesNothing) {
    char looped[MAX_PATH];
    if (!GetEnvironmentVariableA("LAUNCHER_LOOPED_FOLDER", looped, sizeof looped))
        GTEST_SKIP() << "no unresolvable name here (with_looped_name.sh makes one)";
    std::string folder = looped;
    std::string exe = Launcher({{"a.txt", BytesOf("first")},
                                {"readme.txt", BytesOf("the package's")},
                                {"setup.exe", test_support::TestInstallerBytes()}},
                               {});
    std::string log = m_work.PathOf("looped.log");
    EXPECT_EQ(1u, Run(exe, "/S /EXTRACT=" + folder + " /LOG=" + log));
    EXPECT_FALSE(FileExists(folder + "\\a.txt"));
    EXPECT_FALSE(FileExists(folder + "\\setup.exe"));
    Names lines = LogLines(log);
    std::string failed = "extract: failed: " + folder + "\\: ";
    size_t failures = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(0u, line.find("write: ")) << line;
        if (line.compare(0, failed.size(), failed) != 0) continue;
        ++failures;
        EXPECT_NE(std::string::npos, line.find("(error 1921)")) << line;
    }
    EXPECT_EQ(1u, failures) << lines.size() << " lines";
}

// Under on_small_disk.sh: an extraction that fails part-way removes what it wrote, and the
// folder when it made it, never one that was there.
TEST_F(Unattended, FullDiskExtractionLeavesNothingItWrote) {
    char disk[MAX_PATH];
    if (!GetEnvironmentVariableA("LAUNCHER_SMALL_DISK", disk, sizeof disk))
        GTEST_SKIP() << "no small disk here (on_small_disk.sh mounts one as root)";
    std::string exe = Launcher({{"a.txt", BytesOf("first")},
                                {"big.dat", Bytes(200 * 1024, 'b')},
                                {"setup.exe", test_support::TestInstallerBytes()}},
                               {});
    std::string made = std::string(disk) + "\\made", kept = std::string(disk) + "\\kept";
    EXPECT_EQ(1u, Run(exe, "/S /EXTRACT=" + made));
    EXPECT_FALSE(FileExists(made));
    ASSERT_TRUE(CreateDirectoryA(kept.c_str(), nullptr));
    ASSERT_TRUE(test_support::WriteFileBytes(kept + "\\foreign.txt", BytesOf("theirs")));
    std::string log = m_work.PathOf("full.log");
    EXPECT_EQ(1u, Run(exe, "/S /EXTRACT=" + kept + " /LOG=" + log));
    EXPECT_EQ(Names{"foreign.txt"}, ListDirectory(kept + "\\"));
    Names lines = LogLines(log);
    EXPECT_TRUE(HasLine(lines, "write: " + kept + "\\a.txt, 5 bytes"));
    // The part-written file is deleted at once, the others by the clean-up; the folder stays.
    const std::string folderKept = "the run folder kept";
    ASSERT_LE(2u, lines.size());
    std::string cleanUp = lines[lines.size() - 2];
    EXPECT_EQ("clean-up: ", cleanUp.substr(0, 10));
    EXPECT_EQ(folderKept, cleanUp.substr(cleanUp.size() - folderKept.size()));
    test_support::RemoveTree(kept);
}

// The manifest requests the level wrap was given, read back through the system's resource
// calls, the rest of it as the stub's; the launcher runs under Wine with each.
TEST_F(Unattended, TheManifestRequestsEachLevelAndTheLauncherRunsWithIt) {
    driver::ResourceModule stub(driver::WindowsPath(LAUNCHER_STUB_EXE));
    ASSERT_NE(nullptr, stub.module);
    driver::ResourceId manifestId;
    for (const driver::ResourceId& id : driver::ResourcesOf(stub.module))
        if (std::get<0>(id) == "#24") manifestId = id;
    ASSERT_EQ("#1", std::get<1>(manifestId));
    Bytes stubManifest = driver::ResourceBytes(stub.module, manifestId);
    std::string original(stubManifest.begin(), stubManifest.end());
    const std::string asInvoker = "level=\"asInvoker\"";
    ASSERT_NE(std::string::npos, original.find(asInvoker));
    std::string report = m_work.PathOf("report.txt");
    for (const char* level : {"asInvoker", "highestAvailable", "requireAdministrator"}) {
        SCOPED_TRACE(level);
        std::string exe =
            Launcher({{"setup.exe", test_support::TestInstallerBytes()},
                      {"setup.cfg", test_support::SettingsFile({{"report", report}})}},
                     {"--execution-level", level});
        driver::ResourceModule wrapped(exe);
        ASSERT_NE(nullptr, wrapped.module);
        Bytes manifest = driver::ResourceBytes(wrapped.module, manifestId);
        std::string expected = original;
        expected.replace(expected.find(asInvoker), asInvoker.size(),
                         "level=\"" + std::string(level) + "\"");
        EXPECT_EQ(expected, std::string(manifest.begin(), manifest.end()));
        std::string errors, listing;
        EXPECT_EQ(0, RunPack({"launcher-pack", "list", exe}, &errors, &listing)) << errors;
        EXPECT_NE(std::string::npos,
                  listing.find("\nexecution-level\t" + std::string(level) + "\n"))
            << listing;
        DeleteFileA(report.c_str());
        EXPECT_EQ(0u, Run(exe, "/S"));
        EXPECT_TRUE(FileExists(report));
    }
}

// The question's answer in the log: "yes" for the installer's run, "no" for a declined one.
TEST_F(Unattended, TheLogTellsTheQuestionsAnswer) {
    std::string exe = Launcher({{"setup.exe", test_support::TestInstallerBytes()},
                                {"setup.cfg", test_support::SettingsFile({{"run_ms", "100"}})}},
                               {"--silent-arguments", "/S"});
    const struct {
        WORD key;
        DWORD status;
        const char* answer;
    } cases[] = {{VK_RETURN, 0, "answer: yes"}, {VK_ESCAPE, ERROR_CANCELLED, "answer: no"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string log = m_work.PathOf("answer.log");
        DeleteFileA(log.c_str());
        driver::LauncherProcess run(exe, "/LOG=" + log);
        HWND dialog = run.WaitForLauncherDialog();
        ASSERT_NE(nullptr, dialog);
        driver::Activate(dialog);
        driver::PressKey(c.key);
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(c.status, code);
        Names lines = LogLines(log);
        ASSERT_LE(3u, lines.size());
        EXPECT_EQ(c.answer, lines[1]);
        EXPECT_EQ("exit: status " + std::to_string(c.status), lines.back());
        // Asked, the stored switch is not handed on.
        if (c.status == 0) {
            EXPECT_TRUE(HasLine(lines, "arguments: stored: ; command line: "));
        }
    }
}
