// CLauncherDlg::LaunchInstaller (to be written).
#include "ui/launcher_dlg.h"

bool CLauncherDlg::LaunchInstaller() { return false; }
