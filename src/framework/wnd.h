// CWindow and CWnd: window wrappers that do not own their windows; members keep the system
// calls' names.
#pragma once

#include <windows.h>

// A window wrapper without a message map, for the controls that a dialog binds (DDX_Control):
// their messages are not routed through us, and a table of virtual members would cost each
// control object a relocated address in its constructor.
class CWindow {
public:
    CWindow() : m_hWnd(nullptr) {}

    BOOL Attach(HWND window);
    HWND Detach();

    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }

    HWND m_hWnd;

private:
    // The next control bound to the same dialog (see DDX_Control).
    CWindow* m_pNextBound = nullptr;
    friend class CDialog;
    friend void DDX_Control(class CDataExchange* pDX, int id, CWindow& control);
};

class CWnd : public CWindow {
public:
    // Not virtual: nothing deletes a window through a base pointer (the compiler warns of a
    // delete that would), and a virtual one costs every class two relocated table slots and a
    // deleting destructor. Inline, so that a derived destructor stores no table of its base.
    ~CWnd() {}

    // The message map: TRUE when a handler took the message, with its result in *pResult. Here,
    // at the end of every map, none did; inline, so that a map's last test needs no call.
    virtual BOOL OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

    // Hands the message being handled to the window's default processing.
    LRESULT Default();

    // The message being handled asked for the default processing (see Default).
    bool DefaultRequested() const { return m_bDefault; }

protected:
    void OnTimer(UINT_PTR nIDEvent);

    // The dialog procedure routes every message through OnWndMsg and reads m_bDefault.
    friend struct DialogProcedure;
    bool m_bDefault = false;
};
