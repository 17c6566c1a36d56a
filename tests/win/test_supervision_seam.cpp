// The installer's start and the supervision ticks through the platform seam: every call the
// launcher makes, with its arguments, in order, for each kind of start and tick.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/os.h"
#include "run_state.h"
#include "ui/launcher_dlg.h"

using test_support::Narrow;
using test_support::SetRunFolder;

namespace {

// Made-up handle values that are compared and logged but never given to the real system. They all
// differ, so a log entry such as "close 604" or "wait 700 0" tells by itself which handle the
// launcher used.
HWND const kDialog = (HWND)(UINT_PTR)0x5150;
HANDLE const kProcess = (HANDLE)(UINT_PTR)0x600;
HANDLE const kThread = (HANDLE)(UINT_PTR)0x604;
HANDLE const kShellProcess = (HANDLE)(UINT_PTR)0x700;
HWND const kSomeWindow = (HWND)(UINT_PTR)0x808;

std::string Hex(const void* value) {
    char text[16];
    wsprintfA(text, "%x", (unsigned)(UINT_PTR)value);
    return text;
}

bool IsZero(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (((const char*)data)[i]) return false;
    return true;
}

// The system as one case has it; every call is written to `log`.
class RecordingOs : public platform::Os {
  public:
    // The defaults describe an ordinary start: the file exists, the process is created, and it is
    // still running when a tick asks. A test sets only what differs in its case.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    BOOL createResult = TRUE;
    DWORD lastError = 0;
    BOOL shellResult = TRUE;
    HANDLE shellProcess = kShellProcess;  // what a start that succeeds hands back
    bool realShell = false;               // the real shell call, whose library cannot load
    DWORD waitResult = WAIT_TIMEOUT;
    BOOL exitCodeResult = TRUE;
    DWORD exitCode = 3010;
    bool installerWindow = false, setupWindow = false;
    // The one path whose deletion is reported as failed, compared exactly, case included. The
    // attempt is logged all the same.
    std::string failingDeletion;
    // Each entry ends in "; ", so an expected log can be put together from pieces in call order,
    // and one extra, absent or swapped call makes the comparison fail.
    std::string log;

    DWORD GetFileAttributesW(LPCWSTR path) override {
        log += "attributes " + Narrow(path) + "; ";
        return attributes;
    }
    // The unusual arguments are logged only when present, so the expected "no security, inherit"
    // also says that there were no flags, environment, directory or filled startup block.
    BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES ps,
                        LPSECURITY_ATTRIBUTES ts, BOOL inherit, DWORD flags, LPVOID environment,
                        LPCWSTR directory, LPSTARTUPINFOW startup,
                        LPPROCESS_INFORMATION info) override {
        log += "create " + Narrow(application) + " | " + Narrow(commandLine) + " | " +
               (ps || ts ? "security" : "no security") + (inherit ? ", inherit" : "") +
               (flags ? ", flags" : "") + (environment ? ", environment" : "") +
               (directory ? ", directory" : "") + StartupText(startup) + "; ";
        // On failure `info` is left untouched, so a launcher that took handles from it anyway
        // would not get kProcess.
        if (!createResult) return FALSE;
        // The two handles have different fates, which the logs tell apart: 600 is kept for
        // supervision, while 604 is closed straight after the start.
        info->hProcess = kProcess;
        info->hThread = kThread;
        return TRUE;
    }
    BOOL CloseHandle(HANDLE handle) override {
        log += "close " + Hex(handle) + "; ";
        return TRUE;
    }
    // Not logged, so the expected logs do not fix when or how often the launcher asks for the
    // error.
    DWORD GetLastError() override { return lastError; }
    BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) override {
        // The base class does the work here and comes back through this object's LoadLibraryExA,
        // which fails. The log then holds a "load" entry and no "shell" entry, and shellResult
        // plays no part.
        if (realShell) return Os::ShellExecuteExW(info);
        // The mask has to match exactly. SEE_MASK_NOCLOSEPROCESS is what makes the shell hand back
        // a process handle; without it an elevated installer could not be followed.
        const ULONG quietKeep = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
        log += "shell " + Narrow(info->lpFile) +
               (info->lpParameters ? " params " + Narrow(info->lpParameters) : "") +
               (info->lpVerb || info->lpDirectory ? " with extras" : "") +
               (info->fMask == quietKeep ? ", quiet, keep process" : ", other mask") +
               (info->cbSize == sizeof *info ? "" : ", bad size") + "; ";
        // A success with a null shellProcess is possible and has its own case: the shell reports a
        // start but gives no process to wait for.
        if (shellResult) info->hProcess = shellProcess;
        return shellResult;
    }
    HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) override {
        log += std::string("load ") + name + (file ? " with a file" : "") +
               (flags == LOAD_WITH_ALTERED_SEARCH_PATH ? ", its folder first" : ", other flags") +
               "; ";
        return nullptr;
    }
    DWORD WaitForSingleObject(HANDLE handle, DWORD ms) override {
        // The wait time is part of the entry because it matters: the ticks are expected to ask
        // with 0, a mere poll, so that the dialog's thread is not blocked while the installer
        // runs.
        log += "wait " + Hex(handle) + " " + std::to_string(ms) + "; ";
        return waitResult;
    }
    BOOL GetExitCodeProcess(HANDLE process, LPDWORD code) override {
        log += "exit code " + Hex(process) + "; ";
        // When the read fails the caller's variable is not written, so the prepared exit code
        // cannot reach the launcher by accident.
        if (exitCodeResult) *code = exitCode;
        return exitCodeResult;
    }
    UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback) override {
        log += "set " + Window(window) + " " + std::to_string(id) + " " + std::to_string(period) +
               (callback ? " callback" : "") + "; ";
        // The id doubles as the result, and the supervision timer's id of 1 therefore reads as
        // success.
        return id;
    }
    BOOL KillTimer(HWND window, UINT_PTR id) override {
        log += "kill " + Window(window) + " " + std::to_string(id) + "; ";
        return TRUE;
    }
    HWND FindWindowA(LPCSTR className, LPCSTR title) override {
        log += std::string("find ") + className + (title ? " titled" : "") + "; ";
        // Any class name other than the first is answered with setupWindow; the logged name shows
        // which class was really asked for.
        bool found = std::string(className) == "Tamberlochvin_Win" ? installerWindow : setupWindow;
        return found ? kSomeWindow : nullptr;
    }
    BOOL ShowWindow(HWND window, int command) override {
        log += "show " + Window(window) + (command == SW_HIDE ? " hide" : " other") + "; ";
        return TRUE;
    }
    BOOL DeleteFileW(LPCWSTR path) override {
        log += "delete " + Narrow(path) + "; ";
        return failingDeletion != Narrow(path);
    }
    // The tick tests set no run folder, and their expected logs have no "remove" entry.
    BOOL RemoveDirectoryW(LPCWSTR path) override {
        log += "remove " + Narrow(path) + "; ";
        return TRUE;
    }

  private:
    // A call on any window but the dialog shows up as a hexadecimal value instead of "dlg", which
    // makes the log comparison fail.
    static std::string Window(HWND window) { return window == kDialog ? "dlg" : Hex(window); }
    // Bare means that `cb` is right and each byte after it is zero, padding included. In a 64-bit
    // build that is 104 bytes, of which the 100 after `cb` are checked.
    static std::string StartupText(LPSTARTUPINFOW s) {
        bool bare =
            s->cb == sizeof *s && IsZero((const char*)s + sizeof s->cb, sizeof *s - sizeof s->cb);
        return bare ? "" : ", startup filled";
    }
};

// A launcher dialog on a stand-in window handle, with the fake system in force.
class SeamDialog : public CLauncherDlg {
  public:
    explicit SeamDialog(RecordingOs& fake) {
        platform::SetOs(&fake);
        m_hWnd = kDialog;
        m_hSetupProcess = nullptr;
    }
    ~SeamDialog() {
        m_hWnd = nullptr;
        platform::SetOs(nullptr);
    }
    int ModalResult() const { return m_nModalResult; }
    // The start as the run makes it: the work starts the installer, the dialog supervises it.
    bool LaunchInstaller() {
        if (!StartInstaller()) return false;
        Supervise();
        return true;
    }
};

// Ends in a backslash because the file name is appended to it directly.
const char kDir[] = "C:\\Temp dir\\";
// kStart is built from this string and kLaunches from kStart. Objects in one source file are
// initialised in order of definition, so these three must stay in this order.
const std::string kSetup = std::string(kDir) + "setup.exe";
// The directory has a space, so the installer's command line is its path in quotes.
const std::string kStart = "attributes " + kSetup + "; create " + kSetup + " | \"" + kSetup +
                           "\" | no security, inherit; ";

// SHELL32 by its full path in the system directory, as the elevated start loads it.
std::string SystemShell32() {
    char directory[MAX_PATH];
    GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\shell32.dll";
}

// The start of a case that the shell made without a process to follow.
HANDLE const kUnfollowed = (HANDLE)(UINT_PTR)0xF0110;

// One start: what the system answers, then the calls and the handle expected. The later answers
// matter only when the earlier ones lead there: lastError after a failed creation, the shell
// fields after error 740.
struct LaunchCase {
    const char* name;
    DWORD attributes;
    BOOL createResult;
    DWORD lastError;
    BOOL shellResult;
    HANDLE shellProcess;
    std::string calls;
    HANDLE supervised;  // null: the start failed
};

const LaunchCase kLaunches[] = {
    {"started", FILE_ATTRIBUTE_NORMAL, TRUE, 0, TRUE, nullptr,
     kStart + "close 604; show dlg hide; set dlg 1 1000; ", kProcess},
    {"missing file", INVALID_FILE_ATTRIBUTES, TRUE, 0, TRUE, nullptr, "attributes " + kSetup + "; ",
     nullptr},
    {"refused file", FILE_ATTRIBUTE_NORMAL, FALSE, ERROR_BAD_EXE_FORMAT, TRUE, nullptr, kStart,
     nullptr},
    {"access denied", FILE_ATTRIBUTE_NORMAL, FALSE, ERROR_ACCESS_DENIED, TRUE, nullptr, kStart,
     nullptr},
    {"elevated", FILE_ATTRIBUTE_NORMAL, FALSE, 740, TRUE, kShellProcess,
     kStart + "shell " + kSetup + ", quiet, keep process; show dlg hide; set dlg 1 1000; ",
     kShellProcess},
    {"elevation refused", FILE_ATTRIBUTE_NORMAL, FALSE, 740, FALSE, nullptr,
     kStart + "shell " + kSetup + ", quiet, keep process; ", nullptr},
    // Started, but without a handle nothing could tell when it ends: no supervision.
    {"elevated, no handle", FILE_ATTRIBUTE_NORMAL, FALSE, 740, TRUE, nullptr,
     kStart + "shell " + kSetup + ", quiet, keep process; ", kUnfollowed},
};

TEST(InstallerStart, CallsAndResultForEachKindOfStart) {
    for (const LaunchCase& c : kLaunches) {
        RecordingOs fake;
        fake.attributes = c.attributes;
        fake.createResult = c.createResult;
        fake.lastError = c.lastError;
        fake.shellResult = c.shellResult;
        fake.shellProcess = c.shellProcess;
        SeamDialog dlg(fake);
        SetRunFolder(dlg, kDir);
        EXPECT_EQ(c.supervised != nullptr, dlg.LaunchInstaller()) << c.name;
        EXPECT_EQ(c.calls, fake.log) << c.name;
        bool unfollowed = c.supervised == kUnfollowed;
        EXPECT_EQ(c.supervised ? PHASE_WAIT_PROCESS : PHASE_IDLE, dlg.m_nPhase) << c.name;
        EXPECT_EQ(unfollowed ? nullptr : c.supervised, dlg.m_hSetupProcess) << c.name;
        EXPECT_EQ(unfollowed, dlg.m_bUnfollowed) << c.name;
        // Only a start that cannot be followed ends the dialog, as a close would.
        EXPECT_EQ(unfollowed ? IDCANCEL : -1, dlg.ModalResult()) << c.name;
    }
}

// The exit status for each end of the dialog. A start without a process to follow is 1 by a
// flag of its own: with a system that answers every handle as ended with 0, it stays 1, and no
// handle is asked (the pseudo-handle of this process once stood for it).
TEST(InstallerStart, ExitStatusForEachEndOfTheDialog) {
    const struct {
        const char* name;
        INT_PTR result;
        HANDLE process;
        bool unfollowed;
        DWORD exitCode;  // what the system answers for any handle
        int status;
        std::string calls;
    } cases[] = {
        {"supervised to its end", 0, kProcess, false, 3010, 3010, ""},
        {"failed before the installer", IDOK, nullptr, false, 0, 1, ""},
        {"No", IDCANCEL, nullptr, false, 0, ERROR_CANCELLED, ""},
        {"closed, installer ended", IDCANCEL, kProcess, false, 7, 7, "exit code 600; "},
        {"closed, installer runs", IDCANCEL, kProcess, false, STILL_ACTIVE, 1, "exit code 600; "},
        {"started without a process", IDCANCEL, nullptr, true, 0, 1, ""},
    };
    for (const auto& c : cases) {
        RecordingOs fake;
        fake.exitCode = c.exitCode;
        SeamDialog dlg(fake);
        dlg.m_hSetupProcess = c.process;
        dlg.m_bUnfollowed = c.unfollowed;
        dlg.m_dwSetupExitCode = c.exitCode;
        EXPECT_EQ(c.status, dlg.ExitStatus(c.result)) << c.name;
        EXPECT_EQ(c.calls, fake.log) << c.name;
    }
}

// The dialog must be left as after any refused start: false returned and no process handle. That
// the path is the full one in the system directory matters, since a bare name would be searched
// for in other folders.
TEST(InstallerStart, ElevationFailsLikeAnyStartWhenShell32CannotLoad) {
    RecordingOs fake;
    fake.createResult = FALSE;
    fake.lastError = 740;
    fake.realShell = true;
    SeamDialog dlg(fake);
    SetRunFolder(dlg, kDir);
    EXPECT_FALSE(dlg.LaunchInstaller());
    EXPECT_EQ(kStart + "load " + SystemShell32() + ", its folder first; ", fake.log);
    EXPECT_EQ(nullptr, dlg.m_hSetupProcess);
}

// For real: the shell's start, its library loaded on demand from the system directory only,
// hands back a process that can be followed to its end.
TEST(InstallerStart, RealShellStartLoadsShell32FromTheSystemDirectory) {
    std::string cmd = SystemShell32();
    // 11 is the length of "shell32.dll", so the system directory and its backslash stay and only
    // the file name changes.
    cmd.replace(cmd.size() - 11, 11, "cmd.exe");
    std::wstring wideCmd = test_support::Widen(cmd);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = wideCmd.c_str();
    // An exit code other than 0 or 1 shows that the handle really belongs to this command.
    info.lpParameters = L"/c exit 7";
    info.nShow = SW_HIDE;
    // Holds only while nothing else in the test process has loaded the library, be it a static
    // import or a test that ran earlier.
    EXPECT_EQ(nullptr, GetModuleHandleA("shell32.dll")) << "loaded before it was needed";
    // No fake is in force here: each SeamDialog resets the seam when it is destroyed.
    ASSERT_TRUE(platform::os().ShellExecuteExW(&info)) << GetLastError();
    ASSERT_NE(nullptr, info.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 30000));
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(7u, code);
    CloseHandle(info.hProcess);
    char loaded[MAX_PATH] = "";
    GetModuleFileNameA(GetModuleHandleA("shell32.dll"), loaded, MAX_PATH);
    // Compared without regard to case, because the loader may report the path in another case than
    // GetSystemDirectoryA.
    EXPECT_EQ(0, lstrcmpiA(SystemShell32().c_str(), loaded)) << loaded;
}

TEST(InstallerStart, ElevatedInstallerIsSupervisedThroughTheShellsHandle) {
    RecordingOs fake;
    fake.createResult = FALSE;
    fake.lastError = 740;
    SeamDialog dlg(fake);
    SetRunFolder(dlg, kDir);
    ASSERT_TRUE(dlg.LaunchInstaller());
    // Drops the entries of the start, so that what remains comes from the tick alone. The fake's
    // wait times out, so one poll of handle 700, the shell's, is all that is expected.
    fake.log.clear();
    dlg.OnTimer(SUPERVISION_TIMER_ID);
    EXPECT_EQ("wait 700 0; ", fake.log);
}

// One tick: the state before it, the system's answers, and the calls, phase and end expected.
// waitResult has no effect in the window rows, where no wait is made.
struct TickCase {
    const char* name;
    int phase;
    UINT_PTR timerId;
    DWORD waitResult;
    bool installerWindow, setupWindow;
    const char* calls;
    int phaseAfter;
    bool ended;
};

const TickCase kTicks[] = {
    {"process runs", PHASE_WAIT_PROCESS, 1, WAIT_TIMEOUT, true, true, "wait 600 0; ",
     PHASE_WAIT_PROCESS, false},
    {"process ended: grace, no lookup", PHASE_WAIT_PROCESS, 1, WAIT_OBJECT_0, false, false,
     "wait 600 0; kill dlg 1; set dlg 1 3000; ", PHASE_WAIT_WINDOWS, false},
    {"failed test counts as ended", PHASE_WAIT_PROCESS, 1, WAIT_FAILED, false, false,
     "wait 600 0; kill dlg 1; set dlg 1 3000; ", PHASE_WAIT_WINDOWS, false},
    {"other timer id runs the step", PHASE_WAIT_PROCESS, 77, WAIT_OBJECT_0, false, false,
     "wait 600 0; kill dlg 1; set dlg 1 3000; ", PHASE_WAIT_WINDOWS, false},
    {"installer window: no second lookup", PHASE_WAIT_WINDOWS, 1, WAIT_OBJECT_0, true, true,
     "kill dlg 1; set dlg 1 500; find Tamberlochvin_Win; ", PHASE_WAIT_WINDOWS, false},
    {"setup window", PHASE_WAIT_WINDOWS, 0, WAIT_OBJECT_0, false, true,
     "kill dlg 1; set dlg 1 500; find Tamberlochvin_Win; find TamberlochvinSetup30; ",
     PHASE_WAIT_WINDOWS, false},
    {"no window: clean up", PHASE_WAIT_WINDOWS, 1, WAIT_OBJECT_0, false, false,
     "kill dlg 1; set dlg 1 500; find Tamberlochvin_Win; find TamberlochvinSetup30; "
     "kill dlg 1; exit code 600; delete A; delete B; delete C; ",
     PHASE_WAIT_WINDOWS, true},
    {"idle phase checks windows", PHASE_IDLE, 9, WAIT_OBJECT_0, true, false,
     "kill dlg 1; set dlg 1 500; find Tamberlochvin_Win; ", PHASE_IDLE, false},
    // msiexec's windows are the system's: a package waits for no built-in class.
    {"package: no window lookup", PHASE_WAIT_WINDOWS, 1, WAIT_OBJECT_0, true, true,
     "kill dlg 1; set dlg 1 500; kill dlg 1; exit code 600; delete A; delete B; delete C; ",
     PHASE_WAIT_WINDOWS, true},
};

TEST(SupervisionTick, CallsPhaseAndEndForEachKindOfTick) {
    for (const TickCase& c : kTicks) {
        RecordingOs fake;
        fake.waitResult = c.waitResult;
        fake.installerWindow = c.installerWindow;
        fake.setupWindow = c.setupWindow;
        SeamDialog dlg(fake);
        dlg.m_nPhase = c.phase;
        dlg.m_hSetupProcess = kProcess;
        dlg.m_bInstallerPackage = std::string(c.name).find("package") == 0;
        test_support::SetSlot(dlg, 0, "A");
        test_support::SetSlot(dlg, 1, "B");
        test_support::SetSlot(dlg, 2, "C");
        test_support::SetSlot(dlg, 3, "not recorded");
        dlg.m_nExtracted = 3;
        dlg.OnTimer(c.timerId);
        EXPECT_EQ(c.calls, fake.log) << c.name;
        EXPECT_EQ(c.phaseAfter, dlg.m_nPhase) << c.name;
        EXPECT_EQ(c.ended ? 0 : -1, dlg.ModalResult()) << c.name;
        EXPECT_TRUE(dlg.DefaultRequested()) << c.name;
    }
}

// What each road of the start hands the installer: its path, bare or quoted, the stored
// arguments and the command line's; a package through the system's msiexec.
TEST(InstallerStart, ArgumentsGoOnAfterThePathOnBothRoads) {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string msiexec = std::string(system) + "\\msiexec.exe";
    const struct {
        const char* dir;
        const char* program;  // the entry to run
        const char* stored;
        const char* arguments;
        DWORD lastError;  // 740: the elevated road
        std::string calls;
    } cases[] = {
        {"C:\\Temp\\", "setup.exe", "", "", 0,
         "create C:\\Temp\\setup.exe | C:\\Temp\\setup.exe | no security, inherit; "},
        {"C:\\Temp\\", "setup.exe", "", "/quiet \"A B\"", 0,
         "create C:\\Temp\\setup.exe | \"C:\\Temp\\setup.exe\" /quiet \"A B\" | no security, "
         "inherit; "},
        {"C:\\Temp\tTab\\", "setup.exe", "", "", 0,
         "create C:\\Temp\tTab\\setup.exe | \"C:\\Temp\tTab\\setup.exe\" | no security, "
         "inherit; "},
        {"C:\\Temp\\", "setup.exe", "", "", 740,
         "create C:\\Temp\\setup.exe | C:\\Temp\\setup.exe | no security, inherit; "
         "shell C:\\Temp\\setup.exe, quiet, keep process; "},
        {"C:\\Temp dir\\", "setup.exe", "", "/S \"\"", 740,
         "create C:\\Temp dir\\setup.exe | \"C:\\Temp dir\\setup.exe\" /S \"\" | no security, "
         "inherit; shell C:\\Temp dir\\setup.exe params /S \"\", quiet, keep process; "},
        // The stored switch first, then what the command line adds, on both roads.
        {"C:\\Temp\\", "setup.exe", "/S", "/D=C:\\X", 0,
         "create C:\\Temp\\setup.exe | \"C:\\Temp\\setup.exe\" /S /D=C:\\X | no security, "
         "inherit; "},
        {"C:\\Temp\\", "setup.exe", "/S", "", 740,
         "create C:\\Temp\\setup.exe | \"C:\\Temp\\setup.exe\" /S | no security, inherit; "
         "shell C:\\Temp\\setup.exe params /S, quiet, keep process; "},
        // The program wrap named, and a package that msiexec installs.
        {"C:\\Temp\\", "AcmeSetup-3.1.exe", "", "", 0,
         "create C:\\Temp\\AcmeSetup-3.1.exe | C:\\Temp\\AcmeSetup-3.1.exe | no security, "
         "inherit; "},
        {"C:\\Temp\\", "Product.MSI", "/qn", "A=\"1 2\"", 0,
         "create " + msiexec + " | \"" + msiexec +
             "\" /i \"C:\\Temp\\Product.MSI\" /qn A=\"1 2\" | no security, inherit; "},
        {"C:\\Temp\\", "p.msi", "", "", 740,
         "create " + msiexec + " | \"" + msiexec +
             "\" /i \"C:\\Temp\\p.msi\" | no security, inherit; shell " + msiexec +
             " params /i \"C:\\Temp\\p.msi\", quiet, keep process; "},
    };
    for (const auto& c : cases) {
        RecordingOs fake;
        fake.createResult = c.lastError == 0;
        fake.lastError = c.lastError;
        SeamDialog dlg(fake);
        SetRunFolder(dlg, c.dir);
        strcpy(dlg.m_szProgram, c.program);
        std::wstring stored = test_support::Widen(c.stored);
        std::wstring arguments = test_support::Widen(c.arguments);
        dlg.m_pszStoredArgs = stored.c_str();
        dlg.m_pszSetupArgs = arguments.c_str();
        EXPECT_TRUE(dlg.LaunchInstaller()) << c.calls;
        // The file tested first: the program itself, or msiexec for a package.
        bool package = c.calls.compare(0, 7 + msiexec.size(), "create " + msiexec) == 0;
        EXPECT_EQ(package, dlg.m_bInstallerPackage) << c.calls;
        std::string file = package ? msiexec : std::string(c.dir) + c.program;
        std::string close = c.lastError ? "" : "close 604; ";
        EXPECT_EQ("attributes " + file + "; " + c.calls + close + "show dlg hide; set dlg 1 1000; ",
                  fake.log);
    }
}

// The clean-up keeps the installer's exit code for the launcher's own; 1 if it cannot be read.
TEST(SupervisionTick, CleanUpKeepsTheInstallersExitCode) {
    // 0xC0000005 has its top bit set and must come through unchanged. In the last row the fake
    // never writes its 7, so the 1 comes from the launcher.
    const struct {
        BOOL readable;
        DWORD code;
        DWORD kept;
    } cases[] = {{TRUE, 0, 0}, {TRUE, 3010, 3010}, {TRUE, 0xC0000005, 0xC0000005}, {FALSE, 7, 1}};
    for (const auto& c : cases) {
        RecordingOs fake;
        fake.exitCodeResult = c.readable;
        fake.exitCode = c.code;
        SeamDialog dlg(fake);
        dlg.m_nPhase = PHASE_WAIT_WINDOWS;
        dlg.m_hSetupProcess = kProcess;
        // The field holds 1 before any clean-up, so a run that never gets to read a code also
        // counts as 1.
        EXPECT_EQ(1u, dlg.m_dwSetupExitCode);
        dlg.OnTimer(SUPERVISION_TIMER_ID);
        // The dialog's result is 0 whatever the installer returned; the exit code travels in its
        // own field.
        EXPECT_EQ(0, dlg.ModalResult());
        EXPECT_EQ(c.kept, dlg.m_dwSetupExitCode) << c.code;
    }
}

// Both ends are included: Deletions(0, 4) names F0 to F4, five files.
std::string Deletions(int first, int last) {
    std::string calls;
    for (int i = first; i <= last; ++i) calls += "delete F" + std::to_string(i) + "; ";
    return calls;
}

// The count is held to the slots there are: -1 deletes nothing, and 40 stops after F31, the last
// of 32.
TEST(SupervisionTick, CleanUpDeletesRecordedPathsInOrderPastFailures) {
    const struct {
        int count;
        std::string deletions;
    } cases[] = {
        {0, ""}, {-1, ""}, {5, Deletions(0, 4)}, {32, Deletions(0, 31)}, {40, Deletions(0, 31)}};
    for (const auto& c : cases) {
        RecordingOs fake;
        // F1 fails, yet the expected log goes on with F2, so one file that cannot be deleted does
        // not keep the others on the disk.
        fake.failingDeletion = "F1";
        SeamDialog dlg(fake);
        dlg.m_nPhase = PHASE_WAIT_WINDOWS;
        // Every slot is filled whatever the count, so a deletion too many would appear in the log
        // under its own name.
        for (int i = 0; i < CLauncherDlg::MAX_EXTRACTED; ++i)
            test_support::SetSlot(dlg, i, "F" + std::to_string(i));
        dlg.m_nExtracted = c.count;
        dlg.OnTimer(SUPERVISION_TIMER_ID);
        // "exit code 0" is the null process handle that SeamDialog sets, written by Hex, and not
        // an exit code of 0.
        std::string head =
            "kill dlg 1; set dlg 1 500; find Tamberlochvin_Win; "
            "find TamberlochvinSetup30; kill dlg 1; exit code 0; ";
        EXPECT_EQ(head + c.deletions, fake.log) << c.count;
        EXPECT_EQ(0, dlg.ModalResult()) << c.count;
    }
}

}  // namespace
