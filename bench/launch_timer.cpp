// Times one launcher run from outside, from its process's start: "question" to its dialog on
// screen (then answered "No"), "work" under /S to its installer's first moment (then the
// launcher is ended, its run folder left to the caller). Prints the milliseconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char DIALOG_CLASS[] = "#32770";
const char DIALOG_TITLE[] = "Brelvane 2.0 Setup";
const int HANG_GUARD_MS = 600000;

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

bool Start(const char* launcher, const char* arguments, PROCESS_INFORMATION* info) {
    char command[2 * MAX_PATH];
    std::snprintf(command, sizeof command, "\"%s\"%s", launcher, arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, info) != FALSE;
}

// The process's visible question dialog, or null.
HWND QuestionOf(DWORD pid) {
    for (HWND w = FindWindowA(DIALOG_CLASS, DIALOG_TITLE); w;
         w = FindWindowExA(nullptr, w, DIALOG_CLASS, DIALOG_TITLE)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    bool question = std::strcmp(argv[1], "question") == 0;
    char moment[MAX_PATH] = "";
    if (!question) {
        GetEnvironmentVariableA("BENCH_MOMENT_FILE", moment, sizeof moment);
        DeleteFileA(moment);
    }
    PROCESS_INFORMATION info = {};
    double start = NowMs();
    if (!Start(argv[2], question ? "" : " /S", &info)) return 1;
    double reached = 0;
    for (double now = start; now - start < HANG_GUARD_MS; now = NowMs()) {
        HWND dialog = question ? QuestionOf(info.dwProcessId) : nullptr;
        if (dialog) {
            reached = now;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            break;
        }
        if (!question && GetFileAttributesA(moment) != INVALID_FILE_ATTRIBUTES) {
            reached = now;
            TerminateProcess(info.hProcess, 0);
            break;
        }
        Sleep(1);
    }
    WaitForSingleObject(info.hProcess, HANG_GUARD_MS);
    if (!reached) return 1;
    std::printf("%.1f\n", reached - start);
    return 0;
}
