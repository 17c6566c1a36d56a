// CWnd: a window wrapper that does not own its window; members keep the system calls' names.
#pragma once

#include <windows.h>

class CWnd {
public:
    CWnd() : m_hWnd(nullptr) {}
    // Not virtual: nothing deletes a window through a base pointer (the compiler warns of a
    // delete that would), and a virtual one costs every class two relocated table slots and a
    // deleting destructor.
    ~CWnd();

    BOOL Attach(HWND window);
    HWND Detach();

    BOOL SetWindowText(LPCSTR text) { return ::SetWindowTextA(m_hWnd, text); }
    BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }

    // The message map: TRUE when a handler took the message, with its result in *pResult.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Hands the message being handled to the window's default processing.
    LRESULT Default();

    // The message being handled asked for the default processing (see Default).
    bool DefaultRequested() const { return m_bDefault; }

    HWND m_hWnd;

protected:
    void OnTimer(UINT_PTR nIDEvent);

    // The dialog procedure routes every message through OnWndMsg and reads m_bDefault.
    friend struct DialogProcedure;
    bool m_bDefault = false;

private:
    // The next control bound to the same dialog (see DDX_Control).
    CWnd* m_pNextBound = nullptr;
    friend class CDialog;
    friend void DDX_Control(class CDataExchange* pDX, int id, CWnd& control);
};
