// The window holder: a second process with hidden top-level windows of the installer's classes.
#include "linger.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "report.h"

// Works on both sides of a process boundary: StartLingeringCopy launches this program again with
// the switch, and HoldWindows runs in that second process. Their only channel is the command line,
// so the order in which one writes the arguments must match the order in which the other reads
// argv. The holder creates its windows, waits for one timer message, reports on the installer's
// files and then destroys the windows.
const char LINGER_SWITCH[] = "/linger";

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string JoinList(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
    return joined;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HWND CreateHiddenWindow(const std::string& className) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className.c_str();
    RegisterClassA(&wc);
    // No WS_VISIBLE keeps the window hidden, and the null parent makes it top-level. If a class
    // name is listed twice, the second registration fails and the window uses the first one.
    return CreateWindowExA(0, className.c_str(), "Setup", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

void WaitForTimerMessage() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) return;
        DispatchMessageA(&msg);
    }
}

// The program that holds the windows: a copy in `linger_dir`, which keeps the installer's own
// file free (a running program's file cannot be deleted), or else the installer itself.
std::string HolderProgram(const Settings& s, const std::string& self) {
    if (s.lingerDir.empty()) return self;
    std::string holder = s.lingerDir;
    if (holder.back() != '\\') holder += '\\';
    holder += "setup-holder.exe";
    // FALSE lets the copy overwrite a holder left by an earlier run.
    return CopyFileA(self.c_str(), holder.c_str(), FALSE) ? holder : self;
}

std::string DirectoryOf(const std::string& path) {
    // Keeps the trailing backslash: "C:\a\setup.exe" gives "C:\a\". Without a backslash, npos + 1
    // wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of('\\') + 1);
}

}  // namespace

void StartLingeringCopy(const Settings& s) {
    if (s.lingerClasses.empty()) return;
    std::string self = OwnPath();
    std::string holder = HolderProgram(s, self);
    // The installer's path goes last because the holder may run from another folder and could not
    // find setup.cfg through its own path.
    std::string commandLine = Quoted(holder) + " " + LINGER_SWITCH + " " +
                              std::to_string(s.lingerMs) + " " + JoinList(s.lingerClasses) + " " +
                              Quoted(s.report) + " " + Quoted(self);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(holder.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return;
    // Its windows exist once it waits for input; only then may this process end.
    WaitForInputIdle(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

int HoldWindows(int argc, char** argv) {
    // The caller has shifted argv by one, so argv[0] is the switch, argv[1] the time and argv[2]
    // the classes.
    if (argc < 3) return 2;
    std::string report = argc > 3 ? argv[3] : "";
    std::string installer = argc > 4 ? argv[4] : OwnPath();
    std::vector<HWND> windows;
    for (const std::string& name : SplitList(argv[2])) windows.push_back(CreateHiddenWindow(name));
    // With no window, the timer posts WM_TIMER to this thread's queue, where WaitForTimerMessage
    // picks it up.
    SetTimer(nullptr, 0, std::strtoul(argv[1], nullptr, 0), nullptr);
    WaitForTimerMessage();
    // Checked before the windows are destroyed, so the line describes the files while the windows
    // were still open.
    bool present = Exists(installer) && Exists(DirectoryOf(installer) + "setup.cfg");
    AppendReportLine(report, std::string("files_at_close=") + (present ? "present" : "gone"));
    for (HWND window : windows) DestroyWindow(window);
    return 0;
}
