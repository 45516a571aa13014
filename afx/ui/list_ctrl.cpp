/*
 * Implements CListCtrl as a thin layer over the ListView widget behind the window and that view's
 * model. Most calls look up the view, return FALSE, 0, -1, null or an empty string when there is
 * none, and otherwise delegate to it. A static object registers the list view class by name during
 * static initialisation. Selection iteration stores item indices as POSITION values offset by one,
 * so item 0 is not null. Image lists are remembered per slot, but only the small one reaches the
 * view.
 */
#include "afx/ui/list_ctrl.h"

#include "afx/ui/list_view_model_p.h"
#include "afx/ui/list_view_p.h"
#include "afx/ui/window_handles_p.h"

using afx::internal::ListView;

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// The dialog builder and CWnd::Create make SysListView32 controls here.
const struct ListClassRegistration {
    ListClassRegistration() { afx::internal::RegisterControlClass(WC_LISTVIEW, &ListView::Create); }
} g_listClassRegistration;

constexpr int kImageListSlots = 3;

bool IsSlot(int nImageListType)
{
    return nImageListType >= 0 && nImageListType < kImageListSlots;
}

LVITEM MakeItem(UINT nMask, int nItem, int nSubItem, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return item;
}

POSITION PositionOf(int nItem)
{
    // Index 0 maps to POSITION 1, and -1 (no further item) maps to null. GetNextSelectedItem
    // subtracts the 1 again.
    return nItem < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(nItem) + 1);
}

} // namespace

CListCtrl::CListCtrl() : m_pImageLists{nullptr, nullptr, nullptr} {}

CListCtrl::~CListCtrl() = default;

ListView* CListCtrl::View() const
{
    const std::uint64_t dead = afx::internal::DeadWindowCount();
    // The cached view is reused only while the handle is unchanged and no window anywhere has died
    // since the lookup. Any death forces a new lookup, since the destroyed window could have been
    // this one.
    if (m_pView && m_hWnd == m_hViewWnd && dead == m_nDeadWindows)
        return m_pView;
    m_pView = qobject_cast<ListView*>(afx::internal::WidgetOf(this));
    m_hViewWnd = m_hWnd;
    m_nDeadWindows = dead;
    return m_pView;
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_LISTVIEW, "", dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    // A width or sub-item of -1 is left to the view. LVCF_WIDTH and LVCF_SUBITEM are set only when
    // an explicit value is given.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    ListView* view = View();
    // A missing view and a null column pointer both give -1, the same as a failed insertion.
    return view && pColumn ? view->InsertColumn(nCol, *pColumn) : -1;
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    ListView* view = View();
    return view && view->Model()->DeleteColumn(nCol);
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    ListView* view = View();
    return view ? view->ColumnWidth(nCol) : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    ListView* view = View();
    return view && view->SetColumnWidth(nCol, cx);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    ListView* view = View();
    return view && pItem ? view->InsertItem(*pItem) : -1;
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    // The full form builds one LVITEM with sub-item 0 and goes through the pointer form, so every
    // insertion reaches the view the same way.
    const LVITEM item = MakeItem(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListView* view = View();
    return view && view->Model()->DeleteRow(nItem);
}

BOOL CListCtrl::DeleteAllItems()
{
    ListView* view = View();
    if (!view)
        return FALSE;
    // DeleteAllRows reports nothing back, so any existing view counts as success.
    view->Model()->DeleteAllRows();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    ListView* view = View();
    return view ? view->Model()->RowCount() : 0;
}

void CListCtrl::SetItemCount(int nItems)
{
    if (ListView* view = View())
        view->Model()->Reserve(nItems);
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    ListView* view = View();
    return view && view->GetItem(pItem);
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    ListView* view = View();
    return view && pItem && view->SetItem(*pItem);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    const LVITEM item = MakeItem(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    ListView* view = View();
    return view ? CString(view->Model()->Text(nItem, nSubItem)) : CString();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const
{
    ListView* view = View();
    return view ? view->CopyItemText(nItem, nSubItem, lpszText, nLen) : 0;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    ListView* view = View();
    // A null text is stored as an empty string.
    return view && view->Model()->SetText(nItem, nSubItem, lpszText ? lpszText : "");
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    ListView* view = View();
    return view ? view->Model()->Data(nItem) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    ListView* view = View();
    return view && view->Model()->SetData(nItem, dwData);
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    ListView* view = View();
    return view ? view->Model()->State(nItem, nMask) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    ListView* view = View();
    return view && view->Model()->SetState(nItem, nState, nMask);
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    // Only the item's state and stateMask are read. Its iItem is ignored in favour of nItem.
    return pItem && SetItemState(nItem, pItem->state, pItem->stateMask);
}

UINT CListCtrl::GetSelectedCount() const
{
    ListView* view = View();
    return view ? static_cast<UINT>(view->Model()->SelectedCount()) : 0;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    ListView* view = View();
    return view ? view->Model()->NextRow(nItem, static_cast<UINT>(nFlags)) : -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // Passing -1 asks for the search to start before the first item.
    return PositionOf(GetNextItem(-1, LVNI_SELECTED));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    if (!pos)
        return -1;
    // Example: pos 1 yields item 0 and moves pos to the next selected item after 0, or to null
    // when none is left.
    const int nItem = static_cast<int>(reinterpret_cast<UINT_PTR>(pos) - 1);
    pos = PositionOf(GetNextItem(nItem, LVNI_SELECTED));
    return nItem;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    ListView* view = View();
    return view ? view->SetExtendedStyle(dwNewStyle) : 0;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    ListView* view = View();
    return view ? view->ExtendedStyle() : 0;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    ListView* view = View();
    if (!view || !IsSlot(nImageListType))
        return nullptr;
    // The slot stores the CImageList pointer without owning it. The view gets only the shared
    // image data, so it keeps showing the images after the CImageList is gone.
    CImageList* previous = m_pImageLists[nImageListType];
    m_pImageLists[nImageListType] = pImageList;
    if (nImageListType == LVSIL_SMALL)
        view->SetSmallImages(pImageList ? pImageList->GetData() : nullptr);
    return previous;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    // This returns what was set, even for slots the view ignores. A slot outside 0 to 2 gives
    // null.
    return IsSlot(nImageListType) ? m_pImageLists[nImageListType] : nullptr;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    ListView* view = View();
    return view && view->EnsureVisible(nItem, bPartialOK);
}

int CListCtrl::GetTopIndex() const
{
    ListView* view = View();
    return view ? view->TopRow() : 0;
}
