// Real windows for the dialog tests: the modal driver, the creation counter, the owner.
#include "modal_driver.h"

#include <string.h>

#include <string>

namespace test_support {
namespace {

// A thread timer's callback receives no object pointer, so Tick finds its driver here. There is
// one slot, so only one driver can be in use at a time; g_counter serves the hook in the same way.
ModalDriver* g_driver = nullptr;
const int kPatience = 500;  // ticks that a dialog may stay hidden before the action runs
WindowCreationCounter* g_counter = nullptr;

struct Search {
    HWND found;
};

// Returning TRUE continues the enumeration and FALSE ends it at the first match. A modal dialog
// disables its owner, so skipping disabled windows finds the innermost dialog when one has opened
// another.
BOOL CALLBACK FindShownDialog(HWND window, LPARAM context) {
    char className[16];
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") || !IsWindowEnabled(window)) return TRUE;
    ((Search*)context)->found = window;
    return FALSE;
}

// The class in a creation record may be an atom instead of a string pointer. Comparing it as a
// number with 32770, the system's dialog class, avoids reading an atom as an address.
bool IsDialogClass(const CREATESTRUCTA* create) {
    return (UINT_PTR)create->lpszClass == (UINT_PTR)32770;
}

}  // namespace

void LeaveWindowsUnmanaged() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    const char* name = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    std::string keyName = std::string("Software\\Wine\\AppDefaults\\") + name + "\\X11 Driver";
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr))
        return;
    // The size 2 counts the "N" and its terminating NUL, as REG_SZ data should.
    RegSetValueExA(key, "Managed", 0, REG_SZ, (const BYTE*)"N", 2);
    RegCloseKey(key);
}

ModalDriver::ModalDriver(std::function<void(HWND)> action) : m_action(std::move(action)) {
    g_driver = this;
    // With no window, the timer belongs to the calling thread and the requested id 0 is ignored,
    // so the returned id must be kept for KillTimer. Create the driver on the thread that will run
    // the dialog.
    m_timer = SetTimer(nullptr, 0, 1, Tick);
}

ModalDriver::~ModalDriver() {
    if (m_timer) KillTimer(nullptr, m_timer);
    g_driver = nullptr;
}

void CALLBACK ModalDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalDriver* driver = g_driver;
    if (!driver || driver->m_ran) return;
    Search search = {nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, (LPARAM)&search);
    if (!search.found) return;
    // A dialog that never shows is still ended, so that the test fails instead of hanging.
    bool shown = IsWindowVisible(search.found) != FALSE;
    // Only hidden ticks count. The first 499 return here, and the 500th goes on with `shown`
    // false.
    if (!shown && ++driver->m_hiddenTicks < kPatience) return;
    driver->m_shown = shown;
    // The timer is stopped and m_ran set before the action, because the action may pump messages
    // and a further tick would otherwise run it again. Zeroing m_timer keeps the destructor from
    // killing the timer a second time.
    KillTimer(nullptr, driver->m_timer);
    driver->m_timer = 0;
    driver->m_ran = true;
    driver->m_action(search.found);
}

WindowCreationCounter::WindowCreationCounter() {
    g_counter = this;
    m_hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

WindowCreationCounter::~WindowCreationCounter() {
    UnhookWindowsHookEx(m_hook);
    g_counter = nullptr;
}

// The hook is told of a window before its creation completes, and child windows are reported too,
// so a dialog's controls add to the count.
LRESULT CALLBACK WindowCreationCounter::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && g_counter) {
        ++g_counter->m_created;
        const CREATESTRUCTA* create = ((CBT_CREATEWNDA*)lParam)->lpcs;
        if (!g_counter->m_sawDialog && IsDialogClass(create)) {
            g_counter->m_sawDialog = true;
            g_counter->m_dialogStyle = create->style;
        }
    }
    // Passing the call on lets other hooks see it and returns their verdict; a nonzero result
    // would stop the window from being created.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

OwnerWindow::OwnerWindow(const RECT& rect) {
    m_hWnd = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect.left,
                             rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    SetActiveWindow(m_hWnd);
}

OwnerWindow::~OwnerWindow() { DestroyWindow(m_hWnd); }

}  // namespace test_support
