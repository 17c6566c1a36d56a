// The temporary-directory step and ExtractPayload (to be written).
#include "ui/launcher_dlg.h"

bool CLauncherDlg::GetTempDirectory() { return false; }

int CLauncherDlg::ExtractPayload() { return 0; }
