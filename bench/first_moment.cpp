// The side-by-side benchmark's installer: notes the moment it starts, then ends at once.
#include <windows.h>

#include <cstdio>

// The system time in 100 ns units since 1601, the first thing the program does.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    char path[MAX_PATH], partial[MAX_PATH + 8];
    if (!GetEnvironmentVariableA("BENCH_MOMENT_FILE", path, sizeof path)) return 2;
    wsprintfA(partial, "%s.part", path);
    FILE* file = std::fopen(partial, "w");
    if (!file) return 1;
    std::fprintf(file, "%llu\n", (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime);
    std::fclose(file);
    // Renamed when whole, so that whoever waits for the file never reads half of it.
    return MoveFileExA(partial, path, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
