// The trivial members of Os: each forwards to the system call of its name. Inline in the
// launcher, where each call is then the system's own; out of line in the seam's build (os.cpp).
#pragma once

#include "platform/os.h"

namespace platform {
// Gives the members of Os their bodies: each passes its arguments to one Windows function and
// hands the result back unchanged. Nothing is checked, converted or stored on the way, so the
// rules of each Windows call bind the callers directly. The leading :: in each body is essential,
// because the bare name would find the member itself and recurse without end. The inline namespace
// lets callers write platform::Os whatever name the macro gives it, while that name still becomes
// part of the linker symbols, keeping builds with different names apart.
inline namespace LAUNCHER_OS_BUILD {

// Either name or type may be a small integer id made by MAKEINTRESOURCE instead of text, so
// neither can be assumed readable as a string.
LAUNCHER_OS_INLINE HRSRC Os::FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    return ::FindResourceA(module, name, type);
}

LAUNCHER_OS_INLINE HGLOBAL Os::LoadResource(HMODULE module, HRSRC resource) {
    return ::LoadResource(module, resource);
}

// The pointer leads into the loaded module's own memory, so it is not freed and lasts only as long
// as the module stays loaded.
LAUNCHER_OS_INLINE LPVOID Os::LockResource(HGLOBAL data) { return ::LockResource(data); }

LAUNCHER_OS_INLINE DWORD Os::SizeofResource(HMODULE module, HRSRC resource) {
    return ::SizeofResource(module, resource);
}

// A length of 0 changes the meaning of buffer: it then receives a pointer to the read-only string
// resource, not a copy of the text.
LAUNCHER_OS_INLINE int Os::LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int length) {
    return ::LoadStringW(module, id, buffer, length);
}

// A result larger than length means the buffer was too small; it is then the size needed,
// terminator included. On success the terminator is not counted.
LAUNCHER_OS_INLINE DWORD Os::GetTempPathW(DWORD length, LPWSTR buffer) {
    return ::GetTempPathW(length, buffer);
}

LAUNCHER_OS_INLINE BOOL Os::CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
    return ::CreateDirectoryW(path, security);
}

// Succeeds only on an empty directory, so the files inside have to be deleted first.
LAUNCHER_OS_INLINE BOOL Os::RemoveDirectoryW(LPCWSTR path) { return ::RemoveDirectoryW(path); }

// Failure is INVALID_HANDLE_VALUE, not null, so a plain null test would take a failed open for a
// good handle.
LAUNCHER_OS_INLINE HANDLE Os::CreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                          LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                          DWORD flags, HANDLE templateFile) {
    return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

LAUNCHER_OS_INLINE BOOL Os::WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                      LPOVERLAPPED overlapped) {
    return ::WriteFile(file, data, size, written, overlapped);
}

// The range's length is split into two halves: sizeLow 0 with sizeHigh 1 means 4 GiB. Its start
// comes from the offsets in overlapped, which is therefore required even for a synchronous handle.
LAUNCHER_OS_INLINE BOOL Os::LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD sizeLow,
                                       DWORD sizeHigh, LPOVERLAPPED overlapped) {
    return ::LockFileEx(file, flags, reserved, sizeLow, sizeHigh, overlapped);
}

// The range has to match one locked earlier exactly; part of a locked range cannot be released by
// itself.
LAUNCHER_OS_INLINE BOOL Os::UnlockFileEx(HANDLE file, DWORD reserved, DWORD sizeLow, DWORD sizeHigh,
                                         LPOVERLAPPED overlapped) {
    return ::UnlockFileEx(file, reserved, sizeLow, sizeHigh, overlapped);
}

LAUNCHER_OS_INLINE BOOL Os::CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }

LAUNCHER_OS_INLINE BOOL Os::DeleteFileW(LPCWSTR path) { return ::DeleteFileW(path); }

LAUNCHER_OS_INLINE LPVOID Os::VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
    return ::VirtualAlloc(address, size, type, protect);
}

// With MEM_RELEASE, size must be 0 and address the base that VirtualAlloc returned.
LAUNCHER_OS_INLINE BOOL Os::VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    return ::VirtualFree(address, size, type);
}

// Failure is INVALID_FILE_ATTRIBUTES, which has every bit set, so compare with it before testing a
// single attribute such as the directory bit.
LAUNCHER_OS_INLINE DWORD Os::GetFileAttributesW(LPCWSTR path) { return ::GetFileAttributesW(path); }

// The count of milliseconds wraps to 0 after about 49.7 days. Unsigned subtraction survives that:
// from 0xFFFFFFF0 to 0x00000010 is 0x20, or 32 ms.
LAUNCHER_OS_INLINE DWORD Os::GetTickCount() { return ::GetTickCount(); }

LAUNCHER_OS_INLINE UINT Os::GetACP() { return ::GetACP(); }

LAUNCHER_OS_INLINE BOOL Os::GetCPInfo(UINT codePage, LPCPINFO info) {
    return ::GetCPInfo(codePage, info);
}

// With a length of -1 the terminator is converted and counted too; with an explicit length the
// output gets no terminator of its own. A wideLength of 0 only asks for the size needed.
LAUNCHER_OS_INLINE int Os::MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length,
                                               LPWSTR wide, int wideLength) {
    return ::MultiByteToWideChar(codePage, flags, text, length, wide, wideLength);
}

LAUNCHER_OS_INLINE int Os::WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide,
                                               int wideLength, LPSTR text, int length,
                                               LPCSTR defaultChar, LPBOOL usedDefault) {
    return ::WideCharToMultiByte(codePage, flags, wide, wideLength, text, length, defaultChar,
                                 usedDefault);
}

LAUNCHER_OS_INLINE void Os::GetLocalTime(LPSYSTEMTIME time) { ::GetLocalTime(time); }

LAUNCHER_OS_INLINE DWORD Os::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

LAUNCHER_OS_INLINE DWORD Os::FormatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD language,
                                            LPWSTR buffer, DWORD size, va_list* arguments) {
    return ::FormatMessageW(flags, source, id, language, buffer, size, arguments);
}

// The commandLine must be writable memory, since the call may modify it in place. On success info
// holds a process and a thread handle, and the caller has to close both.
LAUNCHER_OS_INLINE BOOL Os::CreateProcessW(LPCWSTR application, LPWSTR commandLine,
                                           LPSECURITY_ATTRIBUTES processSecurity,
                                           LPSECURITY_ATTRIBUTES threadSecurity,
                                           BOOL inheritHandles, DWORD flags, LPVOID environment,
                                           LPCWSTR currentDirectory, LPSTARTUPINFOW startup,
                                           LPPROCESS_INFORMATION info) {
    return ::CreateProcessW(application, commandLine, processSecurity, threadSecurity,
                            inheritHandles, flags, environment, currentDirectory, startup, info);
}

// WAIT_OBJECT_0 is 0, so a signalled handle reads as false in a plain truth test.
LAUNCHER_OS_INLINE DWORD Os::WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return ::WaitForSingleObject(handle, milliseconds);
}

LAUNCHER_OS_INLINE BOOL Os::GetExitCodeProcess(HANDLE process, LPDWORD code) {
    return ::GetExitCodeProcess(process, code);
}

LAUNCHER_OS_INLINE LPWSTR Os::GetCommandLineW() { return ::GetCommandLineW(); }

LAUNCHER_OS_INLINE DWORD Os::GetLastError() { return ::GetLastError(); }

// Without a window the id passed in does not name the new timer; KillTimer then needs the id
// returned here.
LAUNCHER_OS_INLINE UINT_PTR Os::SetTimer(HWND window, UINT_PTR id, UINT period,
                                         TIMERPROC callback) {
    return ::SetTimer(window, id, period, callback);
}

LAUNCHER_OS_INLINE BOOL Os::KillTimer(HWND window, UINT_PTR id) { return ::KillTimer(window, id); }

LAUNCHER_OS_INLINE HWND Os::FindWindowA(LPCSTR className, LPCSTR windowName) {
    return ::FindWindowA(className, windowName);
}

// Returns whether the window was visible before, not whether the call succeeded.
LAUNCHER_OS_INLINE BOOL Os::ShowWindow(HWND window, int command) {
    return ::ShowWindow(window, command);
}

LAUNCHER_OS_INLINE BOOL Os::PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(window, message, wParam, lParam);
}

LAUNCHER_OS_INLINE HANDLE Os::CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                           LPTHREAD_START_ROUTINE start, LPVOID parameter,
                                           DWORD flags, LPDWORD id) {
    return ::CreateThread(security, stack, start, parameter, flags, id);
}

LAUNCHER_OS_INLINE DWORD Os::GetVersion() { return ::GetVersion(); }

LAUNCHER_OS_INLINE HMODULE Os::LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
    return ::LoadLibraryExA(name, file, flags);
}

}  // namespace LAUNCHER_OS_BUILD
}  // namespace platform
