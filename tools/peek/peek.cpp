// peek: prints, from outside, the top-level windows and processes that the demo watches.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A window passes when its class or its title equals an entry; with both lists empty none does, so
// --process alone prints no windows.
struct Filter {
    std::vector<std::string> classes;
    std::vector<std::string> titles;
    std::string desktop;  // empty: this process's own desktop
};

// A window that gives no answer within a second yields an empty text; longer texts are cut to 511
// characters.
std::string Text(HWND window) {
    char text[512] = "";
    // WM_GETTEXT rather than GetWindowText: the latter reads no control of another process.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 1000,
                        nullptr);
    return text;
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string ImageOf(DWORD pid) {
    char path[MAX_PATH * 4] = "";
    DWORD size = sizeof path;
    // The limited right is enough to read the image path and is granted for more processes than
    // the full query right; where it is refused, the image prints empty.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return "";
    if (!QueryFullProcessImageNameA(process, 0, path, &size)) path[0] = 0;
    CloseHandle(process);
    return path;
}

// Writes no newline, so that callers can add fields of their own; a null focus matches no window
// and prints focus=0.
void PrintState(HWND window, HWND focus) {
    RECT r;
    GetWindowRect(window, &r);
    std::printf("\tvisible=%d\tenabled=%d\tfocus=%d\trect=%ld,%ld,%ld,%ld",
                IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0,
                window == focus ? 1 : 0, r.left, r.top, r.right, r.bottom);
}

BOOL CALLBACK PrintControl(HWND control, LPARAM focus) {
    std::printf("control\tid=%d\tclass=%s\ttext=%s", GetDlgCtrlID(control),
                ClassOf(control).c_str(), Text(control).c_str());
    PrintState(control, (HWND)focus);
    std::printf("\n");
    return TRUE;
}

// Matches are exact and case-sensitive, and either is enough: with --class Edit --title Setup, an
// Edit window titled Notes passes, and so does a Static one titled Setup.
bool Wanted(const Filter& filter, const std::string& cls, const std::string& title) {
    for (const auto& c : filter.classes)
        if (c == cls) return true;
    for (const auto& t : filter.titles)
        if (t == title) return true;
    return false;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM param) {
    std::string cls = ClassOf(window), title = Text(window);
    // TRUE skips just this window; FALSE would end the enumeration and make EnumWindows report
    // failure, which becomes exit code 1.
    if (!Wanted(*(const Filter*)param, cls, title)) return TRUE;
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(window, &pid);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    // Asks about the window's own thread, as GetFocus sees only the caller's queue; if the call
    // fails, the zeroed struct leaves the focus null.
    GetGUIThreadInfo(thread, &gui);
    std::printf("window\tclass=%s\ttitle=%s", cls.c_str(), title.c_str());
    PrintState(window, gui.hwndFocus);
    std::printf("\tpid=%lu\timage=%s\n", pid, ImageOf(pid).c_str());
    // Nested children are visited too, so the controls come out as one flat list.
    EnumChildWindows(window, PrintControl, (LPARAM)gui.hwndFocus);
    return TRUE;
}

// A virtual desktop of Wine is a desktop of its own: its windows are listed through it.
bool PrintWindows(const Filter& filter) {
    if (filter.desktop.empty()) return EnumWindows(PrintWindow, (LPARAM)&filter) != FALSE;
    HDESK desktop =
        OpenDesktopA(filter.desktop.c_str(), 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
    if (!desktop) {
        std::fprintf(stderr, "peek: no desktop named %s\n", filter.desktop.c_str());
        return false;
    }
    // EnumWindows lists the calling thread's desktop, so the switch must come first; it fails if
    // this thread already has windows or hooks.
    bool ok = SetThreadDesktop(desktop) && EnumWindows(PrintWindow, (LPARAM)&filter);
    if (!ok)
        std::fprintf(stderr, "peek: cannot list desktop %s: error %lu\n", filter.desktop.c_str(),
                     GetLastError());
    return ok;
}

void PrintProcesses(const std::string& name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0)
            std::printf("process\tpid=%lu\tname=%s\timage=%s\n", entry.th32ProcessID,
                        entry.szExeFile, ImageOf(entry.th32ProcessID).c_str());
    CloseHandle(snapshot);
}

int Usage() {
    std::fprintf(stderr,
                 "Usage: peek [--desktop NAME] [--class NAME] [--title TEXT] [--process NAME]...\n"
                 "Prints the top-level windows of those classes or titles, with their controls,\n"
                 "on this desktop or the one named, and the processes of that image name.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Filter filter;
    std::vector<std::string> processes;
    for (int i = 1; i < argc; ++i) {
        // Options come in pairs, so a lone last argument is an error: in "peek --class A --title",
        // i is 3 and argc 4.
        if (i + 1 == argc) return Usage();
        std::string option = argv[i], value = argv[++i];
        if (option == "--class")
            filter.classes.push_back(value);
        else if (option == "--title")
            filter.titles.push_back(value);
        else if (option == "--desktop")
            filter.desktop = value;
        else if (option == "--process")
            processes.push_back(value);
        else
            return Usage();
    }
    // A desktop that cannot be listed ends the run before the processes are printed.
    if (!PrintWindows(filter)) return 1;
    for (const auto& name : processes) PrintProcesses(name);
    return 0;
}
