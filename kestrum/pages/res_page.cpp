/*
 * Lists resources of one type in a property page and lets the user add, modify, remove, preview,
 * query and save them. With m_bShared the rows are database records, and changes go through
 * ModifyRecord and DeleteRecord; otherwise the page works on the library m_pLib. m_bShared also
 * decides who owns an item the page fetches or creates. OnInitDialog sets up and fills the list
 * before calling OnInit. The base GetResourceType and GetResourceName give 0 and a generic name,
 * and OnSelectItem and OnInit do nothing.
 */
#include "kestrum/pages/res_page.h"

#include <memory>

#include "kestrum/finder/preview.h"
#include "kestrum/lists/resource_list.h"
#include "kestrum/pages/res_item_dlg.h"
#include "kestrum/res/resource.h"

IMPLEMENT_DYNCREATE(CAbstractResPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CAbstractResPage, CPropertyPage)
    ON_BN_CLICKED(IDC_BTN_ADD, &CAbstractResPage::OnBtnAdd)
    ON_BN_CLICKED(IDC_BTN_MODIFY, &CAbstractResPage::OnBtnModify)
    ON_BN_CLICKED(IDC_BTN_PREVIEW, &CAbstractResPage::OnBtnPreview)
    ON_BN_CLICKED(IDC_BTN_QUERY, &CAbstractResPage::OnBtnQuery)
    ON_BN_CLICKED(IDC_BTN_REMOVE, &CAbstractResPage::OnBtnRemove)
    ON_BN_CLICKED(IDC_BTN_SAVEAS, &CAbstractResPage::OnBtnSaveas)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_RES, &CAbstractResPage::OnItemchangedListRes)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST_RES, &CAbstractResPage::OnDblclkListRes)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAbstractResPage::CAbstractResPage(bool bShared, CZELKestrum* pLib)
    : CPropertyPage(IDD_RES_PAGE), m_bShared(bShared), m_pLib(pLib)
{
}

// The recordset is released without being closed: its connection goes with it.
CAbstractResPage::~CAbstractResPage() = default;

// Only the pointer is stored, so the name returned must outlive the page; the literal below does.
void CAbstractResPage::SetPageTitle()
{
    m_psp.pszTitle = GetResourceName();
    m_psp.dwFlags |= PSP_USETITLE;
}

// Chooses the file filter of the Add and Modify dialogs and is the type LoadResFile gives newly
// read data.
DWORD CAbstractResPage::GetResourceType()
{
    return 0;
}

LPCSTR CAbstractResPage::GetResourceName()
{
    return "Unknown resource";
}

void CAbstractResPage::OnSelectItem(DWORD)
{
}

void CAbstractResPage::OnInit()
{
}

// Preview uses the same Selection callbacks as Save as.
void CAbstractResPage::PreView()
{
    PreviewInBrowser(Selection());
}

// The list is set up before UpdateList fills it, and OnInit runs last, so it sees the filled list.
BOOL CAbstractResPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SetUpResourceList(m_listRes, m_imageList);
    UpdateList();
    OnInit();
    return TRUE;
}

BOOL CAbstractResPage::PreTranslateMessage(MSG* pMsg)
{
    // Enter runs the query only when the keyword box has the focus. Window handles are compared
    // because GetFocus may return a temporary wrapper object.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        const CWnd* pFocus = GetFocus();
        const CWnd* pKeyword = GetDlgItem(IDC_EDIT_KEYWORD);
        if (pFocus && pKeyword && pFocus->m_hWnd == pKeyword->m_hWnd)
            OnBtnQuery();
        return TRUE; // never the sheet's default button
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CAbstractResPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATIC_ICON, m_staticIcon);
    DDX_Control(pDX, IDC_LIST_RES, m_listRes);
    DDX_Text(pDX, IDC_EDIT_KEYWORD, m_strKeyword);
}

// Gives callbacks rather than a snapshot: the selected ID and the item are read only when a caller
// asks for them.
CSelectedResource CAbstractResPage::Selection()
{
    CSelectedResource source;
    source.selectedID = [this] { return SelectedResourceID(m_listRes); };
    source.fetch = [this](DWORD dwID) { return GetResItem(dwID); };
    // A library's item stays the library's; a row's item is a new object.
    source.mustFree = [this](DWORD) { return m_bShared; };
    return source;
}

// Rows are appended at the end. When the insert fails, its texts are skipped, but the ID column is
// still refitted.
void CAbstractResPage::AppendRow(DWORD dwID, const CString& strName, const CString& strKeyword)
{
    // The ID reads as the store gives them: a database row's in decimal.
    const int nItem = InsertResourceRow(m_listRes, m_listRes.GetItemCount(), dwID,
                                        m_bShared ? ResourceSource::Database : ResourceSource::Library);
    if (nItem >= 0)
        SetResourceRowTexts(m_listRes, nItem, strName, strKeyword);
    FitIDColumn(m_listRes);
}

// Until ownership passes, the unique_ptr deletes the item on each early return. In database mode
// it is deleted when Add ends, after its ID and texts have gone into the row.
void CAbstractResPage::OnBtnAdd()
{
    CResItemDlg dlg(static_cast<int>(GetResourceType()), FALSE);
    if (dlg.DoModal() != IDOK)
        return;
    std::unique_ptr<CZELResItem> pItem(new CZELResItem);
    pItem->SetName(dlg.m_strName);
    pItem->SetKeyword(dlg.m_strKeyword);
    if (!pItem->LoadResFile(dlg.m_strFile, GetResourceType())) {
        // An empty resource would look added and hold nothing.
        AfxMessageBox(IDS_FILE_NOT_ADDED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A failed or throwing AddResItem leaves the item with the unique_ptr, which deletes it, and
    // no row appears.
    if (!AddResItem(pItem.get()))
        return;
    // The library owns what it took; a row's item is the page's to delete.
    const CZELResItem* pAdded = m_bShared ? pItem.get() : pItem.release();
    AppendRow(pAdded->GetID(), pAdded->GetName(), pAdded->GetKeyword());
}

void CAbstractResPage::OnBtnModify()
{
    // Modify acts on the first selected row; the row's item data is the resource ID.
    const int nItem = m_listRes.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0)
        return;
    const DWORD dwID = static_cast<DWORD>(m_listRes.GetItemData(nItem));
    CZELResItem* pFetched = GetResItem(dwID);
    if (!pFetched)
        return;
    CFetchedItem item(pFetched, dwID, Selection());

    CResItemDlg dlg(static_cast<int>(GetResourceType()), TRUE);
    dlg.m_strName = item->GetName();
    dlg.m_strKeyword = item->GetKeyword();
    if (dlg.DoModal() != IDOK)
        return;

    // The content changes only when a new file was chosen and read whole:
    // the item reads a file into itself after emptying itself, so it reads
    // into a scratch item first.
    bool bContentKept = false;
    if (!dlg.m_strFile.IsEmpty()) {
        CZELResItem loaded;
        if (loaded.LoadResFile(dlg.m_strFile, GetResourceType())) {
            item->SetData(loaded.GetData()->GetData(), loaded.GetDataSize());
            item->SetType(loaded.GetType());
        } else {
            bContentKept = true;
        }
    }
    item->SetName(dlg.m_strName);
    item->SetKeyword(dlg.m_strKeyword);
    // In library mode nothing more is written: the changes were made on the fetched item itself.
    if (m_bShared && !ModifyRecord(item.get()))
        return; // the row keeps showing what the database holds
    SetResourceRowTexts(m_listRes, nItem, item->GetName(), item->GetKeyword());
    // The warning comes after the row is updated, because the new name and keywords were kept even
    // though the file was not.
    if (bContentKept)
        AfxMessageBox(IDS_FILE_NOT_READ_CONTENT_KEPT, MB_OK | MB_ICONEXCLAMATION);
}

void CAbstractResPage::OnBtnPreview()
{
    PreView();
}

void CAbstractResPage::OnBtnQuery()
{
    // Reads the keyword box into m_strKeyword before UpdateList rebuilds the rows.
    UpdateData(TRUE);
    UpdateList();
}

void CAbstractResPage::OnBtnRemove()
{
    const int nItem = m_listRes.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0)
        return;
    const DWORD dwID = static_cast<DWORD>(m_listRes.GetItemData(nItem));
    if (AfxMessageBox(IDS_CONFIRM_REMOVE, MB_YESNO) != IDYES)
        return;
    // In library mode with no library (m_pLib null), only the row is removed.
    if (m_bShared) {
        if (!DeleteRecord(dwID))
            return; // the row is still in the database, and stays listed
    } else if (m_pLib) {
        m_pLib->RemoveItem(dwID);
    }
    m_listRes.DeleteItem(nItem);
}

void CAbstractResPage::OnBtnSaveas()
{
    SaveSelectedResourceAs(Selection());
}

void CAbstractResPage::OnItemchangedListRes(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pNMListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Every item change, not only a new selection, reaches OnSelectItem with the row's ID from
    // lParam.
    OnSelectItem(static_cast<DWORD>(pNMListView->lParam));
    *pResult = 0;
}

void CAbstractResPage::OnDblclkListRes(NMHDR*, LRESULT* pResult)
{
    OnBtnModify();
    *pResult = 0;
}

void CAbstractResPage::OnDestroy()
{
    CPropertyPage::OnDestroy();
    // A static control does not destroy its own icon, so the icon it holds is taken back and
    // destroyed as the page goes.
    DestroyIcon(m_staticIcon.SetIcon(nullptr));
}
