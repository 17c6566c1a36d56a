// CLauncherDlg's progress bar: an owner-drawn static in the sunken edge the system draws, the
// done part filled in the system's highlight colour, repainted only when that width changes.
#include "ui/launcher_dlg.h"

void CLauncherDlg::OnWorkProgress() {
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_bar.m_hWnd, &client);
    LONG total = m_progress.totalKiB;
    int filled = total ? ::MulDiv(m_progress.doneKiB, client.right, total) : 0;
    if (filled == m_nBarFilled) return;
    m_nBarFilled = filled;
    ::InvalidateRect(m_bar.m_hWnd, nullptr, FALSE);
}

void CLauncherDlg::OnDrawItem(const DRAWITEMSTRUCT* item) {
    RECT rest = item->rcItem;
    RECT done = rest;
    done.right = rest.left + m_nBarFilled;
    ::FillRect(item->hDC, &done, (HBRUSH)(COLOR_HIGHLIGHT + 1));
    rest.left = done.right;
    ::FillRect(item->hDC, &rest, (HBRUSH)(COLOR_BTNFACE + 1));
}
