// The members of Os that do more than forward, and the seam's replaceable Os.
#include "platform/os.h"

#ifdef LAUNCHER_OS_SEAM
#include "platform/os_calls.h"
#endif

namespace platform {
inline namespace LAUNCHER_OS_BUILD {

BOOL Os::GetTokenUser(LPVOID buffer, DWORD length) {
    typedef BOOL(WINAPI * Open)(HANDLE, DWORD, PHANDLE);
    typedef BOOL(WINAPI * Read)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
    Open open = (Open)(void*)SystemProcedure("advapi32.dll", "OpenProcessToken");
    Read read = (Read)(void*)SystemProcedure("advapi32.dll", "GetTokenInformation");
    HANDLE token;
    // The pseudo-handle of this process, as GetCurrentProcess returns it.
    if (!open || !read || !open((HANDLE)-1, TOKEN_QUERY, &token)) return FALSE;
    DWORD needed;
    BOOL done = read(token, TokenUser, buffer, length, &needed);
    ::CloseHandle(token);
    return done;
}

BOOL Os::ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    typedef BOOL(WINAPI * Call)(SHELLEXECUTEINFOW*);
    Call call = (Call)(void*)SystemProcedure("shell32.dll", "ShellExecuteExW");
    return call ? call(info) : FALSE;
}

bool Os::SystemFilePath(LPCSTR file, LPSTR path) {
    UINT at = ::GetSystemDirectoryA(path, MAX_PATH);
    if (!at || at >= MAX_PATH) return false;
    path[at++] = '\\';
    for (; *file; ++file) {
        if (at >= MAX_PATH - 1) return false;
        path[at++] = *file;
    }
    path[at] = '\0';
    return true;
}

FARPROC Os::SystemProcedure(LPCSTR dll, LPCSTR name) {
    char path[MAX_PATH];
    if (!SystemFilePath(dll, path)) return nullptr;
    // Its own imports are then looked for in its folder first, not in the launcher's.
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module ? ::GetProcAddress(module, name) : nullptr;
}

BOOL Os::SetDefaultDllDirectories(DWORD flags) {
    typedef BOOL(WINAPI * Setter)(DWORD);
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    Setter setter =
        kernel ? (Setter)(void*)::GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    return setter ? setter(flags) : FALSE;
}

#ifdef LAUNCHER_OS_SEAM
namespace {
// Const and without state, so it lies in read-only data; null stands for it below.
const Os g_realOs;
Os* g_current = nullptr;
}  // namespace

Os& os() { return g_current ? *g_current : const_cast<Os&>(g_realOs); }

void SetOs(Os* replacement) { g_current = replacement; }
#endif

}  // namespace LAUNCHER_OS_BUILD
}  // namespace platform
