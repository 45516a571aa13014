// CDialog: a modal dialog built from a dialog template resource.
//
// DoModal finds the template through the resource search (the current
// resource handle first, then the linked extension libraries), makes the
// dialog's widgets from it, sends WM_INITDIALOG (OnInitDialog), and runs the
// dialog until EndDialog; then the window is destroyed and DoModal returns
// what EndDialog was given. The OK and Cancel buttons (IDOK, IDCANCEL),
// Enter on the default push button, Escape and the close box reach OnOK and
// OnCancel through the message map.
#pragma once

#include "afx/ui/wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 when the dialog could
    // not be made (no template, no widget application).
    virtual INT_PTR DoModal();
    // Ends the modal dialog with that result, once the current message is
    // done. From OnInitDialog, the dialog ends without being shown.
    void EndDialog(int nResult);

    // Members into the controls (UpdateData(FALSE)); TRUE lets the
    // dialog put the focus on its first control with a tab stop, FALSE says
    // the dialog has set the focus itself.
    virtual BOOL OnInitDialog();

    // Dialog units to pixels with the dialog's font.
    void MapDialogRect(LPRECT lpRect) const;
    // Moves the focus to the control.
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // The push button that Enter presses, by number; 0 for none.
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    UINT m_nIDHelp;
    LPCSTR m_lpszTemplateName; // MAKEINTRESOURCE of the template number
    CWnd* m_pParentWnd;

protected:
    CDialog();

    // Takes the controls into the members (UpdateData(TRUE)) and ends the
    // dialog with IDOK; a failed exchange keeps it open.
    virtual void OnOK();
    // Ends the dialog with IDCANCEL.
    virtual void OnCancel();

    int m_nModalResult;

    DECLARE_MESSAGE_MAP()
};
