/*
 * Runs the item properties dialog. DoDataExchange moves the file, keyword and name texts between
 * their edit controls and members. Browse fills the path from an open dialog whose filter follows
 * the resource type. In Add mode, OK is enabled only while a path is set.
 */
#include "kestrum/pages/res_item_dlg.h"

#include "kestrum/model/res_type.h"
#include "kestrum/res/resource.h"

BEGIN_MESSAGE_MAP(CResItemDlg, CDialog)
    ON_BN_CLICKED(IDC_BTN_BROWSE, &CResItemDlg::OnBtnBrowse)
END_MESSAGE_MAP()

CResItemDlg::CResItemDlg(int nType, BOOL bModify, CWnd* pParent)
    : CDialog(IDD_RES_ITEM, pParent), m_nType(nType), m_bModify(bModify)
{
}

UINT FileFilterStringOf(int nType)
{
    switch (nType) {
    case RESTYPE_IMAGE:
        return IDS_FILTER_IMAGE;
    case RESTYPE_ICON:
        return IDS_FILTER_ICON;
    case RESTYPE_GIF:
        return IDS_FILTER_GIF;
    case RESTYPE_VIDEO:
        return IDS_FILTER_VIDEO;
    case RESTYPE_CURSOR:
        return IDS_FILTER_CURSOR;
    case RESTYPE_HTML:
        return IDS_FILTER_HTML;
    case RESTYPE_FLASH:
        return IDS_FILTER_FLASH;
    default:
        return IDS_FILTER_OTHER;
    }
}

void CResItemDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_FILE, m_strFile);
    DDX_Text(pDX, IDC_EDIT_KEYWORD, m_strKeyword);
    DDX_Text(pDX, IDC_EDIT_NAME, m_strName);
}

BOOL CResItemDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A new dialog has an empty path, so in Add mode OK starts disabled.
    if (!m_bModify)
        GetDlgItem(IDOK)->EnableWindow(!m_strFile.IsEmpty());
    return TRUE;
}

void CResItemDlg::OnBtnBrowse()
{
    // What has been typed so far must survive the exchange back below.
    UpdateData(TRUE);
    CString strFilter;
    strFilter.LoadString(FileFilterStringOf(m_nType));
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter);
    // A cancelled open dialog leaves the path and the OK button as they were.
    if (dlg.DoModal() != IDOK)
        return;
    m_strFile = dlg.GetPathName();
    // Puts the chosen path back into its control, with the name and keywords read just before.
    UpdateData(FALSE);
    if (!m_bModify)
        GetDlgItem(IDOK)->EnableWindow(!m_strFile.IsEmpty());
}
