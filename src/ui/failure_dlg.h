// CFailureDlg: the one report of an error, "Setup Failed" with a "Cancel" button.
#pragma once

#include "framework/dialog.h"

class CFailureDlg : public CDialog {
  public:
    explicit CFailureDlg(CWnd* pParent = nullptr);

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
