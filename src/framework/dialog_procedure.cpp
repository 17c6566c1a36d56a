// The dialog procedure of CDialog: hands every message to the object's message map.
#include "framework/dialog.h"
#include "framework/winapp.h"

namespace {

// Messages whose result the dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    return message == WM_INITDIALOG || message == WM_QUERYDRAGICON || message == WM_COMPAREITEM ||
           message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

}  // namespace

struct DialogProcedure {
    static CDialog* Attach(HWND window, LPARAM lParam) {
        CDialog* dialog = (CDialog*)lParam;
        dialog->m_hWnd = window;
        ::SetWindowLongPtrA(window, DWLP_USER, (LONG_PTR)dialog);
        return dialog;
    }

    // Routes one message; FALSE hands it to the dialog manager's default processing.
    static INT_PTR Route(CDialog* dialog, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        bool outerDefault = dialog->m_bDefault;
        dialog->m_bDefault = false;
        LRESULT result = 0;
        BOOL handled = dialog->OnWndMsg(message, wParam, lParam, &result);
        if (dialog->m_bDefault) handled = FALSE;
        dialog->m_bDefault = outerDefault;
        if (message == WM_NCDESTROY) dialog->ForgetWindow();
        if (!handled) return FALSE;
        if (ReturnsResultDirectly(message)) return (INT_PTR)result;
        ::SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
};

INT_PTR CALLBACK DialogProcedureEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = (CDialog*)::GetWindowLongPtrA(window, DWLP_USER);
    // Messages before WM_INITDIALOG find no object yet and get the default processing.
    if (message == WM_INITDIALOG) dialog = DialogProcedure::Attach(window, lParam);
    if (!dialog) return FALSE;
    return DialogProcedure::Route(dialog, window, message, wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_INITDIALOG) {
        *pResult = HandleInitDialog();
        return TRUE;
    }
    // Clicks, Enter, Escape and the close box arrive as code 0, accelerators as 1.
    if (message == WM_COMMAND && HIWORD(wParam) <= 1) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::HandleInitDialog() {
    RECT before;
    ::GetWindowRect(m_hWnd, &before);
    bool visibleBefore = ::IsWindowVisible(m_hWnd) != FALSE;
    BOOL focusDefault = OnInitDialog();
    CentreAfterInit(before, visibleBefore);
    return focusDefault;
}

// The window is going: its controls and the application's main-window record let go of it.
void CDialog::ForgetWindow() {
    ::SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
    for (CWindow* control = m_pFirstBound; control;) {
        CWindow* next = control->m_pNextBound;
        control->Detach();
        control->m_pNextBound = nullptr;
        control = next;
    }
    m_pFirstBound = nullptr;
    m_hWnd = nullptr;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}
