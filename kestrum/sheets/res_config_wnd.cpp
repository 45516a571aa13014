#include "kestrum/sheets/res_config_wnd.h"

#include "kestrum/model/module.h"
#include "kestrum/res/resource.h"

IMPLEMENT_DYNAMIC(CResConfigWnd, CPropertySheet)

BEGIN_MESSAGE_MAP(CResConfigWnd, CPropertySheet)
END_MESSAGE_MAP()

CResConfigWnd::CResConfigWnd(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

CResConfigWnd::~CResConfigWnd() = default;

void CResConfigWnd::AddTypePages()
{
    m_pages.AddTypePages(*this, false, &m_library);
}

BOOL CResConfigWnd::OnInitDialog()
{
    return CPropertySheet::OnInitDialog();
}

BOOL CZELKestrum::Config()
{
    // The sheet's caption, the pages' template, strings and icon are the
    // module's, whatever the host has under the same numbers; the switch
    // outlives the sheet.
    CResHandleSwitch resources;
    CResConfigWnd sheet(IDS_RESOURCE_CONFIG, nullptr, 0);
    sheet.WorkingCopy().Update(this);
    sheet.AddTypePages();
    if (sheet.DoModal() != IDOK)
        return FALSE;
    // Every item is replaced by a copy of the working copy's, IDs kept.
    Update(&sheet.WorkingCopy());
    return TRUE;
}
