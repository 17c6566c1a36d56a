// The extraction benchmark's program: the launcher's ExtractPayload, or, as the reference,
// one plain write of the same resource, timed alike and reported on standard output.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/winapp.h"
#include "resource.h"
#include "ui/launcher_dlg.h"

namespace {

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// The whole payload resource into one file with one WriteFile: what the disk allows.
int WriteWholeResource(const std::string& path) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_PAYLOAD), "FILE");
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return 0;
    DWORD size = SizeofResource(nullptr, found);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    BOOL whole = WriteFile(file, data, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return whole ? 1 : 0;
}

}  // namespace

// BENCH_MODE (launcher or reference) and BENCH_OUTPUT (a directory) say what to do, as the
// launcher's entry point hands no command line on. Prints the result (1 or 0) and the seconds.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char mode[32], directory[MAX_PATH];
    if (!GetEnvironmentVariableA("BENCH_MODE", mode, sizeof mode) ||
        !GetEnvironmentVariableA("BENCH_OUTPUT", directory, sizeof directory))
        return 2;
    bool reference = std::strcmp(mode, "reference") == 0;
    SetEnvironmentVariableA("TMP", directory);
    SetEnvironmentVariableA("TEMP", directory);
    AfxSetResourceHandle(GetModuleHandleA(nullptr));
    CLauncherDlg dlg;  // made, and its temporary directory found, before the clock starts
    if (!reference && !dlg.GetTempDirectory()) return 1;
    Sleep(100);  // lets the sampler outside see the process before the work starts
    double start = Now();
    int result = reference ? WriteWholeResource(std::string(directory) + "\\reference.bin")
                           : dlg.ExtractPayload();
    double seconds = Now() - start;
    std::printf("%d %.6f\n", result, seconds);
    std::fflush(stdout);
    Sleep(100);  // and the state right after it
    return result ? 0 : 1;
}
