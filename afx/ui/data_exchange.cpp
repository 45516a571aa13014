/*
 * Runs dialog data exchange for one control at a time. Each DDX call first prepares its control,
 * which records it as the target of any later failure. It then either attaches a CWnd or copies
 * text, in the direction m_bSaveAndValidate gives. A failure puts the focus on the last prepared
 * control and throws a CUserException made with new.
 */
#include "afx/ui/data_exchange.h"

#include "afx/ui/wnd.h"

IMPLEMENT_DYNAMIC(CUserException, CException)

void AfxThrowUserException()
{
    // Thrown as a pointer, so a handler has to catch CUserException* (or CException*), not the
    // object by value or by reference.
    throw new CUserException;
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr), m_bEditLastControl(FALSE)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hWnd = nullptr;
    if (m_pDlgWnd)
        m_pDlgWnd->GetDlgItem(nIDC, &hWnd);
    // A missing dialog or control fails before m_hWndLastControl changes, so the focus goes to the
    // control prepared before this one.
    if (!hWnd)
        Fail();
    m_hWndLastControl = hWnd;
    m_bEditLastControl = FALSE;
    return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hWnd = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return hWnd;
}

void CDataExchange::Fail()
{
    if (CWnd* control = CWnd::FromHandle(m_hWndLastControl))
        control->SetFocus();
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Because a control that is already attached returns here, UpdateData can run the exchange
    // many times without SubclassWindow failing on the second run.
    if (rControl.m_hWnd)
        return;
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWnd))
        pDX->Fail(); // the control has its own CWnd already
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* control = CWnd::FromHandle(pDX->PrepareEditCtrl(nIDC));
    // Saving reads the control's text into the string; loading writes the string into the control.
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}
