// CDialog: the modal run of a template dialog, from owner choice to the end code.
#include "framework/dialog.h"

#include "framework/placement.h"
#include "framework/winapp.h"

INT_PTR CALLBACK DialogProcedureEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CDialog::DoModal() {
    m_lpTemplate =
        AfxLockResource(MAKEINTRESOURCEA(m_nIDHelp), (LPCSTR)RT_DIALOG, &m_nTemplateSize);
    if (!m_lpTemplate) return -1;

    HWND owner = ChooseOwner();
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    m_bContinueModal = true;
    // A Unicode dialog: its texts come from the template as they are, on any code page.
    HWND window =
        ::CreateDialogIndirectParamW(AfxGetResourceHandle(), (LPCDLGTEMPLATEW)m_lpTemplate, owner,
                                     DialogProcedureEntry, (LPARAM)this);
    if (window && m_bContinueModal) RunModalLoop();
    EndModal(owner, ownerWasEnabled);
    m_lpTemplate = nullptr;
    return m_nModalResult;
}

// The parent given, else the pop-up that the main window last activated (none before the
// main window has a window of its own).
HWND CDialog::ChooseOwner() const {
    if (m_pParentWnd) return m_pParentWnd->m_hWnd;
    CWinApp* app = AfxGetApp();
    HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    return main ? ::GetLastActivePopup(main) : nullptr;
}

void CDialog::RunModalLoop() {
    // A template without WS_VISIBLE is shown once the queue first runs empty, unless its
    // initialisation showed it; one with WS_VISIBLE is never shown again by the loop.
    placement::TemplateHeader header;
    bool templateVisible = placement::ReadTemplateHeader(m_lpTemplate, m_nTemplateSize, &header) &&
                           (header.style & WS_VISIBLE);
    bool showWhenIdle = !templateVisible && !::IsWindowVisible(m_hWnd);
    MSG msg;
    while (m_bContinueModal) {
        if (showWhenIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(m_hWnd);
            showWhenIdle = false;
        }
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends this run; put it back for the loop outside us.
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (::IsDialogMessageA(m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Hide first, so that giving back activation finds the owner enabled and nothing flashes.
void CDialog::EndModal(HWND owner, bool ownerWasEnabled) {
    HWND window = m_hWnd;
    bool wasActive = window && ::GetActiveWindow() == window;
    if (window)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (owner && wasActive) ::SetActiveWindow(owner);
    if (window) ::DestroyWindow(window);
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bContinueModal = false;
    // Wakes the modal loop should this run inside a message it is not waiting on.
    if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog() { return UpdateData(FALSE); }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void DDX_Control(CDataExchange* pDX, int id, CWindow& control) {
    if (control.m_hWnd) return;
    CDialog* dialog = static_cast<CDialog*>(pDX->m_pDlgWnd);
    if (!control.Attach(::GetDlgItem(dialog->m_hWnd, id))) return;
    control.m_pNextBound = dialog->m_pFirstBound;
    dialog->m_pFirstBound = &control;
}
