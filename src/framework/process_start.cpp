// The launcher's entry point in place of the C runtime's start-up: constructors, WinMain, exit.
#include <windows.h>

#include <stdlib.h>

extern "C" {

// The linker's tables of global constructors and destructors: a marker, the entries, a null.
typedef void (*StaticFunction)();
extern StaticFunction __CTOR_LIST__[];
extern StaticFunction __DTOR_LIST__[];

// Exit-time functions go into msvcrt's own table, which its exit runs; the C runtime's
// start-up, which would otherwise prepare a table of ours, is not linked.
int __cdecl atexit(void(__cdecl* function)()) { return _onexit(_onexit_t(function)) ? 0 : -1; }
}

// Deleting destructors name it; the C++ library's own would bring its unwind tables along.
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }

namespace {

void __cdecl RunDestructors() {
    for (StaticFunction* function = __DTOR_LIST__ + 1; *function; ++function) (*function)();
}

// From the table's end to its start, as the MinGW library's __main does; ours has no data
// and no unwind tables.
void RunConstructors() {
    StaticFunction* function = __CTOR_LIST__ + 1;
    while (*function) ++function;
    while (--function != __CTOR_LIST__) (*function)();
    atexit(RunDestructors);
}

}  // namespace

extern "C" {

// WinMain's command line goes unread: the launcher takes its options from GetCommandLineA.
void WINAPI LauncherProcessStart() {
    RunConstructors();
    exit(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT));
}
}
