// CWindow's attach and detach; CWnd's default end of the message map.
#include "framework/wnd.h"

BOOL CWindow::Attach(HWND window) {
    if (!window || m_hWnd) return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWindow::Detach() {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
}

// No handler in any map took the message.
BOOL CWnd::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::Default() {
    m_bDefault = true;
    return 0;
}

void CWnd::OnTimer(UINT_PTR) { Default(); }
