// The real operating system: every member forwards to the system call of its name.
#include "platform/os.h"

namespace platform {

HRSRC Os::FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    return ::FindResourceA(module, name, type);
}

HGLOBAL Os::LoadResource(HMODULE module, HRSRC resource) {
    return ::LoadResource(module, resource);
}

LPVOID Os::LockResource(HGLOBAL data) { return ::LockResource(data); }

DWORD Os::SizeofResource(HMODULE module, HRSRC resource) {
    return ::SizeofResource(module, resource);
}

int Os::LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int length) {
    return ::LoadStringW(module, id, buffer, length);
}

DWORD Os::GetTempPathW(DWORD length, LPWSTR buffer) { return ::GetTempPathW(length, buffer); }

BOOL Os::CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
    return ::CreateDirectoryW(path, security);
}

BOOL Os::RemoveDirectoryW(LPCWSTR path) { return ::RemoveDirectoryW(path); }

HANDLE Os::CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE templateFile) {
    return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

BOOL Os::WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                   LPOVERLAPPED overlapped) {
    return ::WriteFile(file, data, size, written, overlapped);
}

BOOL Os::CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }

BOOL Os::DeleteFileW(LPCWSTR path) { return ::DeleteFileW(path); }

LPVOID Os::VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
    return ::VirtualAlloc(address, size, type, protect);
}

BOOL Os::VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    return ::VirtualFree(address, size, type);
}

DWORD Os::GetFileAttributesW(LPCWSTR path) { return ::GetFileAttributesW(path); }

DWORD Os::GetTickCount() { return ::GetTickCount(); }

UINT Os::GetACP() { return ::GetACP(); }

BOOL Os::GetCPInfo(UINT codePage, LPCPINFO info) { return ::GetCPInfo(codePage, info); }

int Os::MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                            int wideLength) {
    return ::MultiByteToWideChar(codePage, flags, text, length, wide, wideLength);
}

int Os::WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text,
                            int length, LPCSTR defaultChar, LPBOOL usedDefault) {
    return ::WideCharToMultiByte(codePage, flags, wide, wideLength, text, length, defaultChar,
                                 usedDefault);
}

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

void Os::GetLocalTime(LPSYSTEMTIME time) { ::GetLocalTime(time); }

DWORD Os::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

DWORD Os::FormatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPWSTR buffer,
                         DWORD size, va_list* arguments) {
    return ::FormatMessageW(flags, source, id, language, buffer, size, arguments);
}

BOOL Os::CreateProcessW(LPCWSTR application, LPWSTR commandLine,
                        LPSECURITY_ATTRIBUTES processSecurity, LPSECURITY_ATTRIBUTES threadSecurity,
                        BOOL inheritHandles, DWORD flags, LPVOID environment,
                        LPCWSTR currentDirectory, LPSTARTUPINFOW startup,
                        LPPROCESS_INFORMATION info) {
    return ::CreateProcessW(application, commandLine, processSecurity, threadSecurity,
                            inheritHandles, flags, environment, currentDirectory, startup, info);
}

BOOL Os::ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    typedef BOOL(WINAPI * Call)(SHELLEXECUTEINFOW*);
    Call call = (Call)(void*)SystemProcedure("shell32.dll", "ShellExecuteExW");
    return call ? call(info) : FALSE;
}

FARPROC Os::SystemProcedure(LPCSTR dll, LPCSTR name) {
    char path[MAX_PATH];
    UINT at = ::GetSystemDirectoryA(path, MAX_PATH);
    if (!at || at >= MAX_PATH) return nullptr;
    path[at++] = '\\';
    for (; *dll; ++dll) {
        if (at >= MAX_PATH - 1) return nullptr;
        path[at++] = *dll;
    }
    path[at] = '\0';
    // Its own imports are then looked for in its folder first, not in the launcher's.
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module ? ::GetProcAddress(module, name) : nullptr;
}

DWORD Os::WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return ::WaitForSingleObject(handle, milliseconds);
}

BOOL Os::GetExitCodeProcess(HANDLE process, LPDWORD code) {
    return ::GetExitCodeProcess(process, code);
}

LPWSTR Os::GetCommandLineW() { return ::GetCommandLineW(); }

DWORD Os::GetLastError() { return ::GetLastError(); }

UINT_PTR Os::SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback) {
    return ::SetTimer(window, id, period, callback);
}

BOOL Os::KillTimer(HWND window, UINT_PTR id) { return ::KillTimer(window, id); }

HWND Os::FindWindowA(LPCSTR className, LPCSTR windowName) {
    return ::FindWindowA(className, windowName);
}

BOOL Os::ShowWindow(HWND window, int command) { return ::ShowWindow(window, command); }

DWORD Os::GetVersion() { return ::GetVersion(); }

BOOL Os::SetDefaultDllDirectories(DWORD flags) {
    typedef BOOL(WINAPI * Setter)(DWORD);
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    Setter setter =
        kernel ? (Setter)(void*)::GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    return setter ? setter(flags) : FALSE;
}

HMODULE Os::LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
    return ::LoadLibraryExA(name, file, flags);
}

namespace {
// Const and without state, so it lies in read-only data; null stands for it below, so that
// the program needs no writable data section for a pointer set at build time.
const Os g_realOs;
Os* g_current = nullptr;
}  // namespace

Os& os() { return g_current ? *g_current : const_cast<Os&>(g_realOs); }

void SetOs(Os* replacement) { g_current = replacement; }

}  // namespace platform
