// CLauncherDlg::OnTimer, one supervision step per tick (to be written).
#include "ui/launcher_dlg.h"

void CLauncherDlg::OnTimer(UINT_PTR nIDEvent) { CDialog::OnTimer(nIDEvent); }
