// CLauncherDlg: construction, data exchange, message map and the minimised dialog's icon.
#include "ui/launcher_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "framework/paint_dc.h"
#include "framework/winapp.h"
#include "payload/entry_name.h"
#include "res/resource.h"
#include "ui/icon_position.h"

// The fields that the run state's zeroing sets to their first values.
static_assert(PHASE_IDLE == 0 && CLauncherDlg::WORK_NOT_BEGUN == 0 &&
                  CLauncherDlg::OUTCOME_FAILED == 0 && payload::STEP_NONE == 0,
              "the run state starts zeroed");

CLauncherDlg::CLauncherDlg(CWnd* pParent)
    : CDialog(IDD_LAUNCHER_DIALOG, pParent), CLauncherRunState() {
    HINSTANCE module = AfxGetResourceHandle();
    m_hIcon = ::LoadIconA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    m_paths = m_extracted;
    m_nPathCapacity = MAX_EXTRACTED;
    m_dwSetupExitCode = 1;
    if (!::LoadStringA(module, IDS_RUN_PROGRAM, m_szProgram, sizeof m_szProgram))
        memcpy(m_szProgram, payload::INSTALLER_NAME, sizeof payload::INSTALLER_NAME);
}

CLauncherDlg::~CLauncherDlg() {
    // The first slots, or the list that took them over and its later ones.
    int count = m_paths == m_extracted ? int(MAX_EXTRACTED) : m_nExtracted;
    for (int i = 0; i < count; ++i) free(m_paths[i]);
    if (m_paths != m_extracted) free(m_paths);
    free(m_pszRunDir);
}

// clang-format off
BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_TIMER()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_DRAWITEM()
    ON_WM_CLOSE()
    ON_WM_ENDSESSION()
    ON_MESSAGE_VOID(WM_WORK_DONE, OnWorkDone)
    ON_MESSAGE_VOID(payload::WM_RUN_PROGRESS, OnWorkProgress)
END_MESSAGE_MAP()
// clang-format on

void CLauncherDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_MESSAGE, m_message);
    DDX_Control(pDX, IDOK, m_btnYes);
    DDX_Control(pDX, IDCANCEL, m_btnNo);
    DDX_Control(pDX, IDC_PROGRESS, m_bar);
}

BOOL CLauncherDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_bSilent) return TRUE;
    StartSetup();
    // No focus either: setting it would activate the hidden window.
    return FALSE;
}

void CLauncherDlg::OnOK() {
    // Enter while the work runs or after it finds "Yes" disabled; the sequence runs once.
    if (m_nWork == WORK_NOT_BEGUN) StartSetup();
}

void CLauncherDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    // The default window procedure paints the background under the icon.
    SendMessage(WM_ICONERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    int iconWidth = ::GetSystemMetrics(SM_CXICON);
    int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(&client);
    ui::IconOrigin origin = ui::IconPosition(client.right - client.left, client.bottom - client.top,
                                             iconWidth, iconHeight);
    dc.DrawIcon(origin.x, origin.y, m_hIcon);
}

HCURSOR CLauncherDlg::OnQueryDragIcon() { return (HCURSOR)m_hIcon; }

// The template makes the dialog visible after its initialisation; unattended, it never is.
void CLauncherDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    if (m_bSilent) pos->flags = (pos->flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
    Default();
}
