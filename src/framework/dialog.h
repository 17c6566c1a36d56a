// CDialog: a modal dialog on a template resource, with data exchange.
#pragma once

#include "framework/message_map.h"
#include "framework/wnd.h"

// The direction and the dialog of one data exchange.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Attaches `control` to the dialog's control `id` the first time; later calls change nothing.
// The dialog detaches it again when its window is destroyed.
void DDX_Control(CDataExchange* pDX, int id, CWindow& control);

class CDialog : public CWnd {
public:
    // Inline, as CWnd's: out of line, each would store this class's own table of virtual
    // members, which no object of this class alone needs, and keep its relocated slots.
    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : m_nIDHelp(nIDTemplate),
          m_pParentWnd(pParentWnd),
          m_nModalResult(-1),
          m_bContinueModal(false),
          m_lpTemplate(nullptr),
          m_nTemplateSize(0),
          m_pFirstBound(nullptr) {}
    ~CDialog() {}

    // Runs the dialog modally; the end code, or -1 when the dialog cannot be created. Not
    // virtual: nothing runs a dialog through a base, and a slot would be a relocated address.
    INT_PTR DoModal();
    // Ends the modal run once the message being handled has been dealt with.
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    UINT m_nIDHelp;           // the template's identifier
    CWnd* m_pParentWnd;       // as given to the constructor
    int m_nModalResult;       // the end code, preset to -1 by DoModal
    bool m_bContinueModal;

private:
    HWND ChooseOwner() const;
    void RunModalLoop();
    void EndModal(HWND owner, bool ownerWasEnabled);
    BOOL HandleInitDialog();
    void CentreAfterInit(const RECT& before, bool visibleBefore);
    void ForgetWindow();

    LPCVOID m_lpTemplate;  // the template while DoModal runs
    DWORD m_nTemplateSize;
    CWindow* m_pFirstBound;  // the controls that DDX_Control attached, newest first

    friend struct DialogProcedure;
    friend void DDX_Control(CDataExchange* pDX, int id, CWindow& control);
};
