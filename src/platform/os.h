// The operating-system calls that the launcher's logic makes, behind one replaceable seam.
#pragma once

#include <windows.h>

// The same code is built twice. In the launcher each member is static and inline, so that
// each call is the system's own where it is written: no table of calls, no forwarding. In
// the tests' build (LAUNCHER_OS_SEAM) each is virtual, so that a test can replace it.
#ifdef LAUNCHER_OS_SEAM
#define LAUNCHER_OS_CALL virtual
#define LAUNCHER_OS_HELPER
#define LAUNCHER_OS_INLINE
#define LAUNCHER_OS_BUILD seam
#else
#define LAUNCHER_OS_CALL static
#define LAUNCHER_OS_HELPER static
#define LAUNCHER_OS_INLINE inline
#define LAUNCHER_OS_BUILD direct
#endif

// Each build's Os in an inline namespace of its own, so that a program mixing the two builds
// fails to link rather than calling one as the other.
namespace platform {
inline namespace LAUNCHER_OS_BUILD {

// Each member is the system call of the same name; a test derives from Os and overrides the
// calls whose failures it cannot stage for real. Everything not overridden stays real.
class Os {
  public:
    // Resources of a module.
    LAUNCHER_OS_CALL HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
    LAUNCHER_OS_CALL HGLOBAL LoadResource(HMODULE module, HRSRC resource);
    LAUNCHER_OS_CALL LPVOID LockResource(HGLOBAL data);
    LAUNCHER_OS_CALL DWORD SizeofResource(HMODULE module, HRSRC resource);
    LAUNCHER_OS_CALL int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int length);

    // Files and folders, by wide paths, so that any temporary path serves.
    LAUNCHER_OS_CALL DWORD GetTempPathW(DWORD length, LPWSTR buffer);
    LAUNCHER_OS_CALL BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
    LAUNCHER_OS_CALL BOOL RemoveDirectoryW(LPCWSTR path);
    LAUNCHER_OS_CALL HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                        LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flags, HANDLE templateFile);
    LAUNCHER_OS_CALL BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                    LPOVERLAPPED overlapped);
    LAUNCHER_OS_CALL BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD sizeLow,
                                     DWORD sizeHigh, LPOVERLAPPED overlapped);
    LAUNCHER_OS_CALL BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD sizeLow, DWORD sizeHigh,
                                       LPOVERLAPPED overlapped);
    LAUNCHER_OS_CALL BOOL CloseHandle(HANDLE handle);
    LAUNCHER_OS_CALL BOOL DeleteFileW(LPCWSTR path);
    LAUNCHER_OS_CALL DWORD GetFileAttributesW(LPCWSTR path);

    // The clock, which seeds the run folder's name.
    LAUNCHER_OS_CALL DWORD GetTickCount();

    // Memory: the one large block, a compressed payload's dictionary and decoder.
    LAUNCHER_OS_CALL LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
    LAUNCHER_OS_CALL BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);

    // Code pages.
    LAUNCHER_OS_CALL UINT GetACP();
    LAUNCHER_OS_CALL BOOL GetCPInfo(UINT codePage, LPCPINFO info);
    LAUNCHER_OS_CALL int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length,
                                             LPWSTR wide, int wideLength);
    LAUNCHER_OS_CALL int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide,
                                             int wideLength, LPSTR text, int length,
                                             LPCSTR defaultChar, LPBOOL usedDefault);

    // The user the process runs as (a TOKEN_USER), read by OpenProcessToken and
    // GetTokenInformation, looked up in ADVAPI32 when first needed (below).
    LAUNCHER_OS_CALL BOOL GetTokenUser(LPVOID buffer, DWORD length);

    // The run's log: the time, the process, the system's messages.
    LAUNCHER_OS_CALL void GetLocalTime(LPSYSTEMTIME time);
    LAUNCHER_OS_CALL DWORD GetCurrentProcessId();
    LAUNCHER_OS_CALL DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD language,
                                          LPWSTR buffer, DWORD size, va_list* arguments);

    // Processes.
    LAUNCHER_OS_CALL BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine,
                                         LPSECURITY_ATTRIBUTES processSecurity,
                                         LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles,
                                         DWORD flags, LPVOID environment, LPCWSTR currentDirectory,
                                         LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);
    // Looked up in SHELL32 when first needed (below); FALSE where it cannot be loaded.
    LAUNCHER_OS_CALL BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
    LAUNCHER_OS_CALL DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
    LAUNCHER_OS_CALL BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
    LAUNCHER_OS_CALL LPWSTR GetCommandLineW();
    LAUNCHER_OS_CALL DWORD GetLastError();

    // Windows.
    LAUNCHER_OS_CALL UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback);
    LAUNCHER_OS_CALL BOOL KillTimer(HWND window, UINT_PTR id);
    LAUNCHER_OS_CALL HWND FindWindowA(LPCSTR className, LPCSTR windowName);
    LAUNCHER_OS_CALL BOOL ShowWindow(HWND window, int command);
    LAUNCHER_OS_CALL BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The thread of the "Yes" sequence's work.
    LAUNCHER_OS_CALL HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                         LPTHREAD_START_ROUTINE start, LPVOID parameter,
                                         DWORD flags, LPDWORD id);

    // Start-up: the system's version, the DLL search path and libraries loaded on demand.
    LAUNCHER_OS_CALL DWORD GetVersion();
    // Looked up in kernel32 at run time; FALSE where the system lacks it.
    LAUNCHER_OS_CALL BOOL SetDefaultDllDirectories(DWORD flags);
    LAUNCHER_OS_CALL HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);

    // A function of `dll`, loaded from the system directory by its full path (its own imports
    // looked for there first); the library stays loaded. Null if either is missing.
    LAUNCHER_OS_HELPER FARPROC SystemProcedure(LPCSTR dll, LPCSTR name);
    // The full path of `file` in the system directory, into `path` of MAX_PATH characters;
    // false when it does not fit.
    LAUNCHER_OS_HELPER bool SystemFilePath(LPCSTR file, LPSTR path);

    // Trivial, so the real one can lie in read-only data; nothing deletes through the base
    // (the compiler warns of any delete that would).
    ~Os() = default;
};

#ifdef LAUNCHER_OS_SEAM
// The Os in force: the real one unless a test has put another in its place.
Os& os();

// Puts `replacement` in force; nullptr brings the real Os back.
void SetOs(Os* replacement);
#else
// The real Os, which has no state: this only names its calls.
inline Os& os() {
    static Os real;
    return real;
}
#endif

}  // namespace LAUNCHER_OS_BUILD
}  // namespace platform

#ifndef LAUNCHER_OS_SEAM
#include "platform/os_calls.h"
#endif
