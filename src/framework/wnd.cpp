// CWindow's attach and detach; CWnd's default processing.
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

LRESULT CWnd::Default() {
    m_bDefault = true;
    return 0;
}

void CWnd::OnTimer(UINT_PTR) { Default(); }
