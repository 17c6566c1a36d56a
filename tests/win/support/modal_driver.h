// Test helpers for real dialogs on this thread: an action run from inside a modal loop once
// its dialog shows, and a count of the windows that the thread creates.
#pragma once

#include <windows.h>

#include <functional>

namespace test_support {

// Without a window manager on the display, Wine waits two seconds for every managed window
// that is hidden; this leaves the windows of the running program unmanaged (Wine's per-program
// setting). Call it before the program's first window.
void LeaveWindowsUnmanaged();

// Runs `action` once, from a thread timer dispatched by the modal loop that is running, on
// the enabled dialog of this thread as soon as it is visible (or, should it never show, after
// some hundreds of ticks, with shown() false).
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(HWND dialog)> action);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool ran() const { return m_ran; }
    bool shown() const { return m_shown; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    std::function<void(HWND)> m_action;
    UINT_PTR m_timer;
    bool m_ran = false;
    bool m_shown = false;
    int m_hiddenTicks = 0;
};

// Counts the windows that this thread creates while it lives, and keeps the style and
// extended style with which the first dialog was created.
class WindowCreationCounter {
public:
    WindowCreationCounter();
    ~WindowCreationCounter();
    WindowCreationCounter(const WindowCreationCounter&) = delete;
    WindowCreationCounter& operator=(const WindowCreationCounter&) = delete;

    int created() const { return m_created; }
    LONG firstDialogStyle() const { return m_dialogStyle; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    HHOOK m_hook;
    int m_created = 0;
    LONG m_dialogStyle = 0;
    bool m_sawDialog = false;
};

// A plain visible top-level window to own dialogs, destroyed with the object.
class OwnerWindow {
public:
    explicit OwnerWindow(const RECT& rect);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND hwnd() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

}  // namespace test_support
