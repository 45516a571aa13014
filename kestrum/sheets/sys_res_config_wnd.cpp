/*
 * Builds the configuration sheet for the shared database and runs it. OnInitDialog lets the base
 * create the sheet's buttons, then hides OK and relabels Cancel with the module's "Close" string.
 * Config switches to the module's resources, adds the shared-mode pages and shows the sheet
 * modally; its result is ignored and Config returns TRUE.
 */
#include "kestrum/sheets/sys_res_config_wnd.h"

#include "kestrum/model/module.h"
#include "kestrum/res/resource.h"
#include "kestrum/shareddb/shared_kestrum.h"

IMPLEMENT_DYNAMIC(CSysResConfigWnd, CPropertySheet)

BEGIN_MESSAGE_MAP(CSysResConfigWnd, CPropertySheet)
END_MESSAGE_MAP()

CSysResConfigWnd::CSysResConfigWnd(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

CSysResConfigWnd::~CSysResConfigWnd() = default;

void CSysResConfigWnd::AddTypePages()
{
    m_pages.AddTypePages(*this, true, nullptr);
}

BOOL CSysResConfigWnd::OnInitDialog()
{
    // The base call creates the buttons, so they can only be found and changed after it.
    const BOOL bResult = CPropertySheet::OnInitDialog();
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->ShowWindow(SW_HIDE);
    CString strClose;
    strClose.LoadString(IDS_CLOSE);
    if (CWnd* pCancel = GetDlgItem(IDCANCEL))
        pCancel->SetWindowText(strClose);
    return bResult;
}

BOOL CSharedKestrum::Config()
{
    CResHandleSwitch resources;
    CSysResConfigWnd sheet(IDS_RESOURCE_CONFIG, nullptr, 0);
    sheet.AddTypePages();
    // The resource switch, declared before the sheet, is still in force for the whole modal loop.
    sheet.DoModal(); // every change is in the database already
    return TRUE;
}
