// CFailureDlg: the one report of an error, "Setup Failed" with a "Cancel" button.
#pragma once

#include "framework/dialog.h"
#include "res/resource.h"

// Everything but its template is the base dialog's: it binds no control and handles no
// message of its own.
class CFailureDlg : public CDialog {
  public:
    explicit CFailureDlg(CWnd* pParent = nullptr) : CDialog(IDD_FAILURE_DIALOG, pParent) {}
};
