// The built launcher end to end: started as a process and driven with real mouse and keyboard
// input on its real windows, with real files in a private temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include <windows.h>
// Needs the types of windows.h first.
#include <tlhelp32.h>

#include "launcher_driver.h"
#include "test_installer.h"
#include "test_support.h"

namespace {

using test_support::Bytes;
using test_support::BytesOf;
using test_support::ListDirectory;
using test_support::PackEntry;
using Names = std::vector<std::string>;

const char WORKING[] = "Working, please wait...";
// The exit status after "No", Escape or the close box: the system's "cancelled by the user".
const DWORD DECLINED = 1223;
// The exit status after a failure before the installer started.
const DWORD FAILED = 1;

// A launcher copy in its own folder, and a private TMP for what it writes.
class LauncherRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        ASSERT_TRUE(m_temp.ok());
        DrawOwnFrames();
    }

    // The test display has no window manager: Wine itself draws the launcher's caption and
    // its close box, as Windows would, so that a click there lands on a real close box.
    static void DrawOwnFrames() {
        HKEY key;
        const char path[] = "Software\\Wine\\AppDefaults\\launcher.exe\\X11 Driver";
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                                 KEY_SET_VALUE, nullptr, &key, nullptr));
        RegSetValueExA(key, "Managed", 0, REG_SZ, (const BYTE*)"N", 2);
        RegCloseKey(key);
    }

    std::string Launcher(const std::vector<PackEntry>& entries) {
        std::string exe = m_work.PathOf("launcher.exe");
        EXPECT_TRUE(driver::MakeLauncher(driver::WindowsPath(LAUNCHER_STUB_EXE), exe,
                                         test_support::BuildPayload(entries)));
        return exe;
    }

    // Checks what every run must leave: an end with `status`, no window, `failures` failure
    // dialogs.
    void ExpectEnded(driver::LauncherProcess& run, DWORD status, int failures) {
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(status, code);
        EXPECT_TRUE(run.Windows().empty());
        EXPECT_EQ(failures, run.failureDialogsSeen());
    }

    // What the launcher's own folder holds: its copy, and the folder that is its TMP.
    Names WorkFolder() const {
        std::string temp = m_temp.path().substr(m_work.path().size());
        return {"launcher.exe", temp.substr(0, temp.size() - 1)};
    }

    test_support::ScopedTempDir m_work;
    test_support::ScopedTempDir m_temp;  // made second, so it is the TMP in force
};

// Only what was added or removed, so that a failure names the keys themselves.
// Wine keeps its own state under Software\\Wine (input settings it notes when the mouse first
// moves); that is the emulator's, not the launcher's.
Names UserSoftwareNames() {
    Names names = driver::RegistryNames(HKEY_CURRENT_USER, "Software");
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) {
                                   return name.compare(0, 14, "Software\\Wine\\") == 0;
                               }),
                names.end());
    return names;
}

void ExpectSameNames(const Names& before, const Names& after) {
    Names added, removed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(removed));
    EXPECT_EQ(Names(), added);
    EXPECT_EQ(Names(), removed);
}

// A package that would install if the user said yes.
std::vector<PackEntry> InstallablePackage() {
    return {{"setup.exe", test_support::TestInstallerBytes()}, {"readme.txt", BytesOf("hi")}};
}

// "No" on the launcher dialog and "Cancel" on the failure dialog are both IDCANCEL buttons.
enum Gesture { CLICK_IDCANCEL, PRESS_ESCAPE, CLICK_CLOSE_BOX, PRESS_ENTER };

void Perform(Gesture gesture, HWND dialog) {
    driver::Activate(dialog);
    switch (gesture) {
        case CLICK_IDCANCEL:
            return driver::ClickCentre(GetDlgItem(dialog, IDCANCEL));
        case PRESS_ESCAPE:
            return driver::PressKey(VK_ESCAPE);
        case PRESS_ENTER:
            return driver::PressKey(VK_RETURN);
        case CLICK_CLOSE_BOX:
            return driver::ClickCloseBox(dialog);
    }
}

TEST_F(LauncherRun, DecliningEndsWithNothingWrittenAndNoSettings) {
    const struct {
        const char* name;
        Gesture gesture;
    } cases[] = {{"No", CLICK_IDCANCEL}, {"Escape", PRESS_ESCAPE}, {"close box", CLICK_CLOSE_BOX}};
    std::string exe = Launcher(InstallablePackage());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Names registry = UserSoftwareNames();
        driver::LauncherProcess run(exe);
        HWND dialog = run.WaitForLauncherDialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_TRUE(driver::CentredOn(dialog, driver::WorkArea()));
        EXPECT_EQ(GetDlgItem(dialog, IDOK), driver::FocusOf(dialog));
        Perform(c.gesture, dialog);
        ExpectEnded(run, DECLINED, 0);
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
        EXPECT_EQ(WorkFolder(), ListDirectory(m_work.path()));
        ExpectSameNames(registry, UserSoftwareNames());
    }
}

// One failure point: the package, and whether TMP names a folder that is not there.
struct FailureCase {
    const char* name;
    std::vector<PackEntry> entries;
    bool missingTemp;  // TMP names a directory that does not exist
    Gesture dismiss;
};

// Every failure leaves nothing of the run: the files written before it and the run folder go.
TEST_F(LauncherRun, EachFailurePointShowsOneFailureDialogAndLeavesNothing) {
    Bytes installer = test_support::TestInstallerBytes();
    const FailureCase cases[] = {
        {"temporary directory missing", InstallablePackage(), true, PRESS_ENTER},
        // A name that the launcher's rules let through and the file system refuses.
        {"entry that cannot be written",
         {{"first.txt", BytesOf("1")}, {"sec*nd.txt", BytesOf("2")}, {"setup.exe", installer}},
         false,
         PRESS_ESCAPE},
        {"no installer entry",
         {{"readme.txt", BytesOf("r")}, {"notes.txt", BytesOf("n")}},
         false,
         CLICK_IDCANCEL},
        {"installer that is not a program",
         {{"setup.exe", BytesOf("not a program")}, {"readme.txt", BytesOf("r")}},
         false,
         CLICK_CLOSE_BOX},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string exe = Launcher(c.entries);
        std::string missing = m_temp.PathOf("missing");
        test_support::ScopedTempEnvironment tmp(c.missingTemp ? missing : m_temp.path());
        driver::LauncherProcess run(exe);
        HWND dialog = run.WaitForLauncherDialog();
        ASSERT_NE(nullptr, dialog);
        Perform(PRESS_ENTER, dialog);  // Enter is "Yes"
        HWND failure = run.WaitForFailureDialog();
        ASSERT_NE(nullptr, failure);
        EXPECT_EQ(WORKING, driver::TextOf(GetDlgItem(dialog, 1001)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
        EXPECT_EQ(dialog, GetWindow(failure, GW_OWNER));
        RECT launcherRect;
        GetWindowRect(dialog, &launcherRect);
        EXPECT_TRUE(driver::CentredOn(failure, launcherRect));
        // The files are gone already while the failure dialog shows.
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
        // The launcher's buttons take no clicks now; the failure dialog stays the only one.
        driver::ClickCentre(GetDlgItem(dialog, IDOK));
        driver::ClickCentre(GetDlgItem(dialog, IDCANCEL));
        Perform(c.dismiss, failure);
        ExpectEnded(run, FAILED, 1);
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
        EXPECT_FALSE(test_support::FileExists(missing));
    }
}

TEST_F(LauncherRun, SuccessfulRoadRunsFromAFolderOfItsOwnAndRemovesEveryExtractedFile) {
    std::string product = m_work.PathOf("product");
    std::string report = m_work.PathOf("report.txt");
    // The installer asks for a restart: its exit code is the launcher's too.
    Bytes settings = test_support::SettingsFile({{"mode", "wizard"},
                                                 {"install_dir", product},
                                                 {"install_files", "readme.txt"},
                                                 {"exit_code", "3010"},
                                                 {"report", report}});
    std::vector<PackEntry> package = InstallablePackage();
    package.push_back({"setup.cfg", settings});
    // A foreign file of an entry's name, and a stray DLL that an installer beside it would load.
    const Names foreign = {"readme.txt", "version.dll"};
    ASSERT_TRUE(test_support::WriteFileBytes(m_temp.PathOf("readme.txt"), BytesOf("foreign")));
    ASSERT_TRUE(test_support::WriteFileBytes(m_temp.PathOf("version.dll"), BytesOf("MZ stray")));
    driver::LauncherProcess run(Launcher(package));
    HWND dialog = run.WaitForLauncherDialog();
    ASSERT_NE(nullptr, dialog);
    driver::Activate(dialog);
    driver::ClickCentre(GetDlgItem(dialog, IDOK));
    HWND wizard = nullptr, finish = nullptr;
    ASSERT_TRUE(driver::WaitForWizard("Tamberlochvin_Win", &wizard, &finish));
    // The installer is up, from a folder of the run's own: the launcher hides and keeps its
    // files until the installer goes.
    EXPECT_FALSE(IsWindowVisible(dialog));
    Names inTemp = ListDirectory(m_temp.path());
    ASSERT_EQ(3u, inTemp.size());
    std::string folder = m_temp.path() + inTemp[2] + "\\";
    EXPECT_TRUE(test_support::IsRunFolderIn(m_temp.path(), folder)) << folder;
    EXPECT_EQ((Names{"readme.txt", "setup.cfg", "setup.exe"}), ListDirectory(folder));
    EXPECT_EQ(BytesOf("hi"), test_support::ReadFileBytes(folder + "readme.txt"));
    driver::Activate(wizard);
    driver::ClickCentre(finish);
    ExpectEnded(run, 3010, 0);
    EXPECT_EQ(foreign, ListDirectory(m_temp.path()));
    EXPECT_EQ(BytesOf("foreign"), test_support::ReadFileBytes(m_temp.PathOf("readme.txt")));
    EXPECT_EQ(BytesOf("MZ stray"), test_support::ReadFileBytes(m_temp.PathOf("version.dll")));
    for (const std::string& name : foreign) DeleteFileA(m_temp.PathOf(name).c_str());
    EXPECT_TRUE(test_support::FileExists(product + "\\readme.txt"));
    EXPECT_EQ(folder + "setup.exe", test_support::ReportValue(report, "command_line"));
}

// One unattended run of an installer that reports what it was handed.
struct UnattendedCase {
    const char* name;
    const char* arguments;   // the launcher's, after its own path
    const char* tempFolder;  // made in TMP and used as TMP instead, or null
    const char* installerExit;
    const char* commandTail;  // the installer's command line after its path ("" for none)
    Names argvTail;           // its argv after argv[0]
};

TEST_F(LauncherRun, UnattendedRunShowsNoWindowAndHandsOnTheArgumentsAndExitCode) {
    const UnattendedCase cases[] = {
        {"/S alone", "/S", nullptr, "0", "", {}},
        {"arguments with quotes, spaces and what looks like options",
         "/s -- /quiet \"INSTALLDIR=C:\\Program Files\\Brelvane\" /S \"\" --",
         nullptr,
         "3010",
         " /quiet \"INSTALLDIR=C:\\Program Files\\Brelvane\" /S \"\" --",
         {"/quiet", "INSTALLDIR=C:\\Program Files\\Brelvane", "/S", "", "--"}},
        {"unknown option first",
         "/S /norestart  /S\t\"a b\"",
         nullptr,
         "0",
         " /norestart  /S\t\"a b\"",
         {"/norestart", "/S", "a b"}},
        {"temporary path with a space", "/S", "Local Settings", "7", "", {}},
    };
    std::string report = m_work.PathOf("report.txt");
    std::vector<PackEntry> package = InstallablePackage();
    package.push_back({"setup.cfg", Bytes()});
    for (const UnattendedCase& c : cases) {
        SCOPED_TRACE(c.name);
        package.back().data = test_support::SettingsFile(
            {{"run_ms", "300"}, {"exit_code", c.installerExit}, {"report", report}});
        std::string exe = Launcher(package);
        std::string temp = m_temp.path();
        if (c.tempFolder) {
            temp = m_temp.PathOf(c.tempFolder) + "\\";
            ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
        }
        test_support::ScopedTempEnvironment tmp(temp);
        DeleteFileA(report.c_str());
        driver::LauncherProcess run(exe, c.arguments);
        ExpectEnded(run, std::strtoul(c.installerExit, nullptr, 10), 0);
        EXPECT_EQ(0, run.visibleWindowsSeen());
        // Nor does the hidden dialog take the keyboard from the program that started it.
        EXPECT_FALSE(run.tookForeground());
        EXPECT_EQ(Names(), ListDirectory(temp));
        std::string setup = test_support::ReportValue(report, "argv0");
        EXPECT_TRUE(test_support::IsRunFolderIn(temp, setup.substr(0, setup.size() - 9))) << setup;
        EXPECT_EQ("setup.exe", setup.substr(setup.size() - 9));
        bool quoted = *c.commandTail || setup.find(' ') != std::string::npos;
        std::string shown = quoted ? "\"" + setup + "\"" : setup;
        EXPECT_EQ(shown + c.commandTail, test_support::ReportValue(report, "command_line"));
        Names argv = {setup};
        argv.insert(argv.end(), c.argvTail.begin(), c.argvTail.end());
        EXPECT_EQ(argv, test_support::ReportedArguments(report));
    }
}

TEST_F(LauncherRun, UnattendedFailureShowsNoWindowEndsWithOneAndLeavesNothing) {
    const struct {
        const char* name;
        std::vector<PackEntry> entries;
    } cases[] = {
        {"no installer entry", {{"readme.txt", BytesOf("r")}}},
        {"installer that is not a program",
         {{"setup.exe", BytesOf("not a program")}, {"readme.txt", BytesOf("r")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver::LauncherProcess run(Launcher(c.entries), "/S /quiet");
        ExpectEnded(run, FAILED, 0);
        EXPECT_EQ(0, run.visibleWindowsSeen());
        EXPECT_FALSE(run.tookForeground());
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
    }
}

// Whether a process of the program file `name` runs.
bool ProgramRuns(const char* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry))
        found = lstrcmpiA(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return found;
}

// A deployment tool's close (WM_CLOSE, as "taskkill" without /f sends) once the installer
// started: the dialog ends, the files stay, and the status is the installer's if it has ended.
TEST_F(LauncherRun, ACloseDuringSupervisionEndsWithTheInstallersCodeOrOne) {
    const char HELD_CLASS[] = "Tamberlochvin_Win";
    const struct {
        const char* name;
        test_support::Settings settings;
        bool installerRuns;  // at the close
        DWORD status;
    } cases[] = {
        {"installer still running", {{"run_ms", "30000"}, {"exit_code", "7"}}, true, FAILED},
        {"installer ended, its window waited for",
         {{"exit_code", "7"},
          {"linger_classes", HELD_CLASS},
          {"linger_ms", "60000"},
          {"linger_dir", m_work.path()}},
         false,
         7},
    };
    std::string report = m_work.PathOf("report.txt");
    std::vector<PackEntry> package = InstallablePackage();
    package.push_back({"setup.cfg", Bytes()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::Settings settings = c.settings;
        settings.push_back({"report", report});
        package.back().data = test_support::SettingsFile(settings);
        DeleteFileA(report.c_str());
        {
            driver::LauncherProcess run(Launcher(package), "/S");
            ASSERT_TRUE(driver::WaitUntil([&] {
                return test_support::ReportValue(report, "command_line") != "<missing>" &&
                       ProgramRuns("setup.exe") == c.installerRuns;
            }));
            std::vector<HWND> windows = run.Windows();
            auto dialog = std::find_if(windows.begin(), windows.end(),
                                       [](HWND w) { return GetDlgItem(w, 1001) != nullptr; });
            ASSERT_NE(windows.end(), dialog);
            EXPECT_FALSE(IsWindowVisible(*dialog));
            PostMessageA(*dialog, WM_CLOSE, 0, 0);
            ExpectEnded(run, c.status, 0);
            EXPECT_EQ(c.installerRuns, ProgramRuns("setup.exe"));
        }
        // The run's job ends what the installer left; then its files can go.
        ASSERT_TRUE(driver::WaitUntil(
            [&] { return !ProgramRuns("setup.exe") && !FindWindowA(HELD_CLASS, nullptr); }));
        Names left = {"readme.txt", "setup.cfg", "setup.exe"};
        std::string folder = test_support::RunFolderIn(m_temp.path());
        EXPECT_EQ(left, ListDirectory(folder));
        test_support::RemoveTree(folder);
    }
}

TEST_F(LauncherRun, HelpShowsTheOptionsAndExitCodesThenEnds) {
    driver::LauncherProcess run(Launcher(InstallablePackage()), "/S /?");
    HWND box = run.WaitForFailureDialog();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Brelvane 2.0 Setup", driver::TextOf(box));
    // The message box's text is a static control with the classic identifier -1.
    std::string text = driver::TextOf(GetDlgItem(box, 0xFFFF));
    for (const char* part :
         {"/S", "/LOG=FILE", "/EXTRACT=DIR", "/?", "--", "the installer", "1223"})
        EXPECT_NE(std::string::npos, text.find(part)) << part << " in " << text;
    // Silent arguments are named only by a launcher that wrap gave some.
    EXPECT_EQ(std::string::npos, text.find("Under /S first")) << text;
    Perform(PRESS_ENTER, box);
    ExpectEnded(run, 0, 1);
    EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
}

}  // namespace

namespace {

// Sets TMP and TEMP of this process to a wide path, which the launcher inherits, and puts
// the earlier values back at the end.
class ScopedWideTemp {
  public:
    explicit ScopedWideTemp(const std::wstring& value) {
        for (int i = 0; i < 2; ++i) {
            wchar_t old[4096];
            DWORD length = GetEnvironmentVariableW(kNames[i], old, 4096);
            m_had[i] = length > 0 && length < 4096;
            if (m_had[i]) m_old[i].assign(old, length);
            SetEnvironmentVariableW(kNames[i], value.c_str());
        }
    }
    ~ScopedWideTemp() {
        for (int i = 0; i < 2; ++i)
            SetEnvironmentVariableW(kNames[i], m_had[i] ? m_old[i].c_str() : nullptr);
    }

  private:
    static constexpr const wchar_t* kNames[2] = {L"TMP", L"TEMP"};
    bool m_had[2];
    std::wstring m_old[2];
};

}  // namespace

// Temporary folders whose names the ANSI code page cannot hold (1252, and 932 in the Japanese
// locale's entry, where José is the one outside): the run installs from a folder inside, and
// leaves nothing. An argument outside the code page reaches the installer character for
// character.
TEST_F(LauncherRun, AnyTemporaryPathInstallsAndAnyArgumentArrivesExactly) {
    bool japanese = getenv("JAPANESE_SYSTEM") != nullptr;
    if (japanese && GetACP() != 932)
        GTEST_SKIP() << "this machine lacks the locale ja_JP.UTF-8 (code page " << GetACP()
                     << " here); make it as root: localedef -i ja_JP -f UTF-8 ja_JP.UTF-8";
    ASSERT_EQ(japanese ? 932u : 1252u, GetACP());
    const char* const folders[] = {"\xe4\xb8\x80\xe6\x99\x82",                          // 一時
                                   "\xd0\x92\xd1\x80\xd0\xb5\xd0\xbc\xd0\xb5\xd0\xbd",  // Времен
                                   "Jos\xc3\xa9"};                                      // José
    const std::string argument = "INSTALLDIR=C:\\\xd0\x9c\xd1\x8e\xd0\xbb\xd0\xbb\xd0\xb5\xd1\x80";
    std::string report = m_work.PathOf("report.txt");
    std::vector<PackEntry> package = InstallablePackage();
    package.push_back({"setup.cfg", test_support::SettingsFile({{"report", report}})});
    std::string exe = Launcher(package);
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        std::wstring temp = test_support::Widen(m_temp.path()) + test_support::WidenUtf8(folder);
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
        temp += L"\\";
        ScopedWideTemp tmp(temp);
        DeleteFileA(report.c_str());
        driver::LauncherProcess run(exe, "/S " + argument);
        ExpectEnded(run, 0, 0);
        std::string setup = test_support::ReportValue(report, "module_path_utf8");
        std::string utf8Temp = test_support::Utf8(temp);
        EXPECT_EQ(utf8Temp, setup.substr(0, utf8Temp.size())) << setup;
        EXPECT_EQ("\\setup.exe", setup.substr(utf8Temp.size() + 8)) << setup;
        EXPECT_EQ("\"" + setup + "\" " + argument,
                  test_support::ReportValue(report, "command_line_utf8"));
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((temp + L"*").c_str(), &found);
        int left = 0;
        if (search != INVALID_HANDLE_VALUE) {
            do left += found.cFileName[0] != L'.';
            while (FindNextFileW(search, &found));
            FindClose(search);
        }
        EXPECT_EQ(0, left);
        RemoveDirectoryW(temp.c_str());
    }
}

// What the installer left in the run folder keeps the folder, with that alone in it.
TEST_F(LauncherRun, AFileTheInstallerLeftKeepsTheRunFolder) {
    std::vector<PackEntry> package = InstallablePackage();
    package.push_back({"setup.cfg", test_support::SettingsFile({{"leave_file", "install.log"}})});
    driver::LauncherProcess run(Launcher(package), "/S");
    ExpectEnded(run, 0, 0);
    std::string folder = test_support::RunFolderIn(m_temp.path());
    ASSERT_NE("", folder);
    EXPECT_EQ(Names{"install.log"}, ListDirectory(folder));
    test_support::RemoveTree(folder);
}

// A temporary disk that fills for real (on_small_disk.sh mounts a 64 KiB tmpfs, as root):
// the run ends with 1 and the disk holds nothing of it.
TEST_F(LauncherRun, AFullDiskEndsTheRunWithOneAndLeavesNothingOnIt) {
    char disk[MAX_PATH];
    if (!GetEnvironmentVariableA("LAUNCHER_SMALL_DISK", disk, sizeof disk))
        GTEST_SKIP() << "no small disk here (on_small_disk.sh mounts one as root)";
    std::vector<PackEntry> package = InstallablePackage();
    package.push_back({"big.dat", Bytes(200 * 1024, 'b')});
    std::string exe = Launcher(package);
    std::string temp = std::string(disk) + "\\";
    Names before = ListDirectory(temp);
    test_support::ScopedTempEnvironment tmp(temp);
    driver::LauncherProcess run(exe, "/S");
    ExpectEnded(run, FAILED, 0);
    EXPECT_EQ(before, ListDirectory(temp));
}
