// The launcher's entry point in place of the C runtime's start-up: constructors, WinMain, exit.
#include <windows.h>

#include <stdlib.h>

extern "C" {

// The MinGW library's: runs the global constructors and registers their destructors with atexit.
void __main();

// Exit-time functions go into msvcrt's own table, which its exit runs; the C runtime's
// start-up, which would otherwise prepare a table of ours, is not linked.
int __cdecl atexit(void(__cdecl* function)()) { return _onexit(_onexit_t(function)) ? 0 : -1; }

// The program takes no command line, so WinMain is given none.
void WINAPI LauncherProcessStart() {
    __main();
    exit(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT));
}
}
