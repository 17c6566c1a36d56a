// The extraction benchmark's program: the launcher's ExtractPayload, or, as references,
// plain writes of the whole resource or of each entry, in pieces of a size given, timed alike.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/winapp.h"
#include "payload/payload_walk.h"
#include "payload/write_pieces.h"
#include "res/resource.h"
#include "ui/launcher_dlg.h"

namespace {

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

struct Resource {
    const unsigned char* data;
    DWORD size;
};

bool LockOwnPayload(Resource* resource) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_PAYLOAD), "FILE");
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    resource->data = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    resource->size = found ? SizeofResource(nullptr, found) : 0;
    return resource->data != nullptr;
}

// How the plain writes go: the piece size (0, the whole file at once) and whether the file
// is first given its final size.
struct WriteWay {
    DWORD piece;
    bool presize;
};

WriteWay g_way = {0, false};

DWORD NumberFromEnvironment(const char* name) {
    char text[32];
    return GetEnvironmentVariableA(name, text, sizeof text) ? DWORD(std::atol(text)) : 0;
}

// Sets the new file's end at `size` and comes back to its start.
bool Presize(HANDLE file, DWORD size) {
    LARGE_INTEGER end, start;
    end.QuadPart = size;
    start.QuadPart = 0;
    return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
           SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

// Plain writes of `size` bytes into a new file, as g_way says: what the disk allows.
bool WritePlainFile(const std::string& path, const void* data, DWORD size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    static lzma::Crc32Table table;
    lzma::Crc32Init(&table);
    uint32_t crc = 0;
    payload::RunProgress progress = {};
    bool whole = (!g_way.presize || Presize(file, size)) &&
                 payload::WritePieces(file, static_cast<const unsigned char*>(data), size,
                                      g_way.piece, table, &crc, &progress);
    CloseHandle(file);
    return whole;
}

// The reference: the whole payload resource into one file.
int WriteWholeResource(const std::string& directory) {
    Resource payload;
    if (!LockOwnPayload(&payload)) return 0;
    return WritePlainFile(directory + "\\reference.bin", payload.data, payload.size);
}

// The least that writing each entry into its own file costs: no names checked, nothing kept.
int WriteEachEntry(const std::string& directory) {
    Resource resource;
    if (!LockOwnPayload(&resource)) return 0;
    payload::Walker walker(resource.data, resource.size);
    payload::Record record;
    while (walker.Next(&record) == payload::WALK_RECORD) {
        if (!WritePlainFile(directory + "\\" + record.name, record.data, record.dataSize)) return 0;
    }
    return 1;
}

}  // namespace

// BENCH_MODE (launcher, reference or entries) and BENCH_OUTPUT (a directory) say what to do,
// as the launcher's entry point hands no command line on; BENCH_PIECE (bytes) and
// BENCH_PRESIZE (1) say how the plain writes go. Prints the result and the seconds.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char mode[32], directory[MAX_PATH];
    if (!GetEnvironmentVariableA("BENCH_MODE", mode, sizeof mode) ||
        !GetEnvironmentVariableA("BENCH_OUTPUT", directory, sizeof directory))
        return 2;
    SetEnvironmentVariableA("TMP", directory);
    SetEnvironmentVariableA("TEMP", directory);
    AfxSetResourceHandle(GetModuleHandleA(nullptr));
    g_way.piece = NumberFromEnvironment("BENCH_PIECE");
    g_way.presize = NumberFromEnvironment("BENCH_PRESIZE") == 1;
    CLauncherDlg dlg;  // made, and its temporary directory found, before the clock starts
    if (!dlg.GetTempDirectory()) return 1;
    Sleep(100);  // lets the sampler outside see the process before the work starts
    double start = Now();
    int result = std::strcmp(mode, "reference") == 0 ? WriteWholeResource(directory)
                 : std::strcmp(mode, "entries") == 0 ? WriteEachEntry(directory)
                                                     : dlg.ExtractPayload();
    double seconds = Now() - start;
    std::printf("%d %.6f\n", result, seconds);
    std::fflush(stdout);
    Sleep(100);  // and the state right after it
    return result ? 0 : 1;
}
