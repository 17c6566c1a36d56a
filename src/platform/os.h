// The operating-system calls that the launcher's logic makes, behind one replaceable seam.
#pragma once

#include <windows.h>

namespace platform {

// Each member is the system call of the same name; a test derives from Os and overrides the
// calls whose failures it cannot stage for real. Everything not overridden stays real.
class Os {
  public:
    // Resources of a module.
    virtual HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
    virtual HGLOBAL LoadResource(HMODULE module, HRSRC resource);
    virtual LPVOID LockResource(HGLOBAL data);
    virtual DWORD SizeofResource(HMODULE module, HRSRC resource);
    virtual int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int length);

    // Files and folders, by wide paths, so that any temporary path serves.
    virtual DWORD GetTempPathW(DWORD length, LPWSTR buffer);
    virtual BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
    virtual BOOL RemoveDirectoryW(LPCWSTR path);
    virtual HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE templateFile);
    virtual BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                           LPOVERLAPPED overlapped);
    virtual BOOL CloseHandle(HANDLE handle);
    virtual BOOL DeleteFileW(LPCWSTR path);
    virtual DWORD GetFileAttributesW(LPCWSTR path);

    // The clock, which seeds the run folder's name.
    virtual DWORD GetTickCount();

    // Memory: the one large block, a compressed payload's dictionary and decoder.
    virtual LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
    virtual BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);

    // Code pages.
    virtual UINT GetACP();
    virtual BOOL GetCPInfo(UINT codePage, LPCPINFO info);
    virtual int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length,
                                    LPWSTR wide, int wideLength);
    virtual int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                                    LPSTR text, int length, LPCSTR defaultChar, LPBOOL usedDefault);

    // The user the process runs as (a TOKEN_USER), read by OpenProcessToken and
    // GetTokenInformation, looked up in ADVAPI32 when first needed (below).
    virtual BOOL GetTokenUser(LPVOID buffer, DWORD length);

    // The run's log: the time, the process, the system's messages.
    virtual void GetLocalTime(LPSYSTEMTIME time);
    virtual DWORD GetCurrentProcessId();
    virtual DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD language,
                                 LPWSTR buffer, DWORD size, va_list* arguments);

    // Processes.
    virtual BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine,
                                LPSECURITY_ATTRIBUTES processSecurity,
                                LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles,
                                DWORD flags, LPVOID environment, LPCWSTR currentDirectory,
                                LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);
    // Looked up in SHELL32 when first needed (below); FALSE where it cannot be loaded.
    virtual BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
    virtual DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
    virtual BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
    virtual LPWSTR GetCommandLineW();
    virtual DWORD GetLastError();

    // Windows.
    virtual UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback);
    virtual BOOL KillTimer(HWND window, UINT_PTR id);
    virtual HWND FindWindowA(LPCSTR className, LPCSTR windowName);
    virtual BOOL ShowWindow(HWND window, int command);

    // Start-up: the system's version, the DLL search path and libraries loaded on demand.
    virtual DWORD GetVersion();
    // Looked up in kernel32 at run time; FALSE where the system lacks it.
    virtual BOOL SetDefaultDllDirectories(DWORD flags);
    virtual HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);

    // A function of `dll`, loaded from the system directory by its full path (its own imports
    // looked for there first); the library stays loaded. Null if either is missing.
    FARPROC SystemProcedure(LPCSTR dll, LPCSTR name);

    // Trivial, so the real one can lie in read-only data; nothing deletes through the base
    // (the compiler warns of any delete that would).
    ~Os() = default;
};

// The Os in force: the real one unless a test has put another in its place.
Os& os();

// Puts `replacement` in force; nullptr brings the real Os back.
void SetOs(Os* replacement);

}  // namespace platform
