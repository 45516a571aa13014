#include "kestrum/finder/finder.h"

#include "kestrum/finder/preview.h"
#include "kestrum/lists/resource_list.h"
#include "kestrum/lists/selected_resource.h"
#include "kestrum/res/resource.h"
#include "kestrum/shareddb/error_report.h"

namespace {

// Local library IDs have the top bit set; database IDs do not.
bool IsLibraryID(DWORD dwID)
{
    return (dwID & 0x80000000) != 0;
}

// The selected row's resource for Preview and Save as: what the fetch gives
// for a database ID is the command's to free, a library's item never.
CSelectedResource SelectionOf(const CListCtrl& list, std::function<CZELResItem*(DWORD)> fetch)
{
    CSelectedResource source;
    source.selectedID = [&list] { return SelectedResourceID(list); };
    source.fetch = std::move(fetch);
    source.mustFree = [](DWORD dwID) { return !IsLibraryID(dwID); };
    return source;
}

} // namespace

BEGIN_MESSAGE_MAP(CAbstractFinder, CDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST_RES, &CAbstractFinder::OnDblclkListRes)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_RES, &CAbstractFinder::OnItemchangedListRes)
    ON_BN_CLICKED(IDC_BTN_QUERY, &CAbstractFinder::OnBtnQuery)
    ON_BN_CLICKED(IDC_BTN_SAVEAS, &CAbstractFinder::OnBtnSaveas)
END_MESSAGE_MAP()

CAbstractFinder::CAbstractFinder(CZELKestrum* pLib, DWORD dwSelectedID, CWnd* pParent)
    : CDialog(IDD_FINDER, pParent), m_pLib(pLib), m_dwSelectedID(dwSelectedID)
{
}

// The recordset is released without being closed: its connection goes with it.
CAbstractFinder::~CAbstractFinder() = default;

DWORD CAbstractFinder::GetSelectedID() const
{
    return m_dwSelectedID;
}

CZELResItem* CAbstractFinder::GetResItem(DWORD dwID)
{
    if (IsLibraryID(dwID))
        return m_pLib ? m_pLib->GetResItem(dwID) : nullptr;
    return FetchRowItem(m_pRecordset, dwID); // null before the first fill
}

DWORD CAbstractFinder::GetResourceType()
{
    return 0;
}

void CAbstractFinder::OnSelectItem(DWORD)
{
}

void CAbstractFinder::OnInit()
{
}

void CAbstractFinder::PreView()
{
    PreviewInBrowser(SelectionOf(m_listRes, [this](DWORD dwID) { return GetResItem(dwID); }));
}

BOOL CAbstractFinder::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUpResourceList(m_listRes, m_imageList);
    OnInit();
    UpdateListFromItems();
    UpdateListFromDB();
    return TRUE;
}

void CAbstractFinder::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATIC_ICON, m_staticIcon);
    DDX_Control(pDX, IDC_LIST_RES, m_listRes);
    DDX_Text(pDX, IDC_EDIT_KEYWORD, m_strKeyword);
}

void CAbstractFinder::UpdateListFromItems()
{
    if (!m_pLib)
        return;
    int nItem = 0;
    ForEachItemOfType(*m_pLib, GetResourceType(), [this, &nItem](CZELResItem* pItem) {
        const DWORD dwID = pItem->GetID();
        InsertResourceRow(m_listRes, nItem, dwID, ResourceSource::Library);
        if (dwID == m_dwSelectedID)
            m_listRes.SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
        SetResourceRowTexts(m_listRes, nItem, pItem->GetName(), pItem->GetKeyword());
        ++nItem;
    });
}

void CAbstractFinder::UpdateListFromDB()
{
    try {
        // The wait cursor goes before the box: the user is not kept waiting
        // for something that asks them to act.
        CWaitCursor wait;
        if (!m_pRecordset)
            OpenTypeRecordset(m_pRecordset, GetResourceType());
        int nItem = 0;
        ForEachMatchingRow(m_pRecordset, m_strKeyword, [this, &nItem](const ListedRow& row) {
            InsertResourceRow(m_listRes, nItem, row.dwID, ResourceSource::Database);
            if (row.dwID == m_dwSelectedID)
                m_listRes.SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
            SetResourceRowTexts(m_listRes, nItem, row.strName, row.strKeyword);
            ++nItem;
        });
    } catch (_com_error& e) {
        ShowFinderDatabaseError(e);
    }
    FitIDColumn(m_listRes); // the database's rows come last, after the library's
}

void CAbstractFinder::OnDblclkListRes(NMHDR*, LRESULT* pResult)
{
    OnOK();
    *pResult = 0;
}

void CAbstractFinder::OnItemchangedListRes(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pNMListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    const DWORD dwID = static_cast<DWORD>(pNMListView->lParam);
    OnSelectItem(dwID);
    m_dwSelectedID = dwID;
    *pResult = 0;
}

void CAbstractFinder::OnBtnQuery()
{
    UpdateData(TRUE);
    m_listRes.DeleteAllItems();
    UpdateListFromItems();
    UpdateListFromDB();
}

void CAbstractFinder::OnBtnSaveas()
{
    SaveSelectedResourceAs(SelectionOf(m_listRes, [this](DWORD dwID) { return GetResItem(dwID); }));
}
