// Dialog data exchange: DoDataExchange lists, field by field, how a dialog's
// members and its controls correspond, and UpdateData runs that list in one
// direction or the other.
//
//     void CMyDialog::DoDataExchange(CDataExchange* pDX)
//     {
//         CDialog::DoDataExchange(pDX);
//         DDX_Control(pDX, IDC_LIST_RES, m_listRes);
//         DDX_Text(pDX, IDC_EDIT_KEYWORD, m_strKeyword);
//     }
#pragma once

#include "afx/core/exceptions.h"
#include "afx/core/string.h"
#include "afx/win32/types.h"

class CWnd;

// A failed exchange: the user has been told (or nothing needs telling), and
// UpdateData stops and answers FALSE.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() = default;
};
[[noreturn]] void AfxThrowUserException();

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls into members
    CWnd* m_pDlgWnd;         // the dialog whose controls are exchanged

    // The control nID of the dialog, remembered as the one a failure puts
    // the focus on; Fail() when the dialog has no such control.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control and ends the exchange
    // (throws CUserException, which UpdateData catches).
    [[noreturn]] void Fail();

    HWND m_hWndLastControl;
    BOOL m_bEditLastControl;
};

// Attaches rControl to the dialog's control nIDC, the first time (a control
// that has its window already is left as it is).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The control's text and a string.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
