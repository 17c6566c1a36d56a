// CLauncherDlg::StartSetup, the "Yes" sequence (to be written).
#include "ui/launcher_dlg.h"

void CLauncherDlg::StartSetup() { CDialog::OnOK(); }
