// CFailureDlg: everything but its template is the base dialog's.
#include "ui/failure_dlg.h"

#include "res/resource.h"

CFailureDlg::CFailureDlg(CWnd* pParent) : CDialog(IDD_FAILURE_DIALOG, pParent) {}

// Binds nothing; the base's exchange does nothing either.
void CFailureDlg::DoDataExchange(CDataExchange*) {}

BEGIN_MESSAGE_MAP(CFailureDlg, CDialog)
END_MESSAGE_MAP()
