// CListCtrl: a list control in report view, as MFC code uses it: columns,
// rows with an image, item data and sub-item texts, item states, searching,
// and the small image list.
//
// The list tells its parent window, through WM_NOTIFY and the parent's
// message map, of every row whose selection or focus changes
// (LVN_ITEMCHANGED with an NMLISTVIEW; a row that loses a state is reported
// before the row that gains one), whether a click, a key or SetItemState
// changed it, and of every double click (NM_DBLCLK with an NMITEMACTIVATE,
// also below the last row). A click below the rows clears the selection.
// Deleting rows reports nothing.
//
// The calls go to the list directly rather than through SendMessage, so a
// list of a hundred thousand rows fills fast; the LVM_ messages reach the
// same calls. A CListCtrl without a window answers 0, -1, FALSE or null.
#pragma once

#include <cstdint>

#include "afx/core/collections.h"
#include "afx/core/string.h"
#include "afx/ui/image_list.h"
#include "afx/ui/list_view.h"
#include "afx/ui/wnd.h"

namespace afx::internal {
class ListView;
}

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    ~CListCtrl() override;

    using CWnd::Create;
    // A list control (the LVS_ and WS_ styles) at rect in pParentWnd.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Columns. nWidth -1: as wide as the heading; nSubItem -1: the column
    // shows sub-item nCol. Returns the new column's index, -1 on failure.
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    BOOL DeleteColumn(int nCol);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);

    // Rows. An index past the last row appends. Returns the new row's index,
    // -1 on failure. A row inserted without an image shows image 0.
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    int InsertItem(const LVITEM* pItem);
    int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // Makes room for nItems rows before a fill.
    void SetItemCount(int nItems);

    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    CString GetItemText(int nItem, int nSubItem) const;
    // Copies the text into lpszText (nLen bytes with the terminator), cut at
    // a whole character; returns its length.
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);

    // States: LVIS_SELECTED, LVIS_FOCUSED and the others within nMask. One
    // row at most has the focus; with LVS_SINGLESEL one at most is
    // selected. nItem -1 stands for every row (the focus can be taken from
    // them all, not given). Setting a state never scrolls.
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL SetItemState(int nItem, LVITEM* pItem);
    UINT GetSelectedCount() const;
    // The next row after nItem (from the first for -1), or before it with
    // LVNI_ABOVE, that has the LVNI_ states of nFlags; -1 when none.
    int GetNextItem(int nItem, int nFlags) const;
    // The selected rows in order: null when none is selected.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;

    // LVS_EX_GRIDLINES and LVS_EX_FULLROWSELECT; returns the styles before.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;
    // LVSIL_SMALL's images show beside the rows (the list shares them, and
    // still shows them after the CImageList goes); LVSIL_NORMAL and
    // LVSIL_STATE are kept but not shown in report view. Returns the list
    // the slot held before.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;

    // Scrolls the row into view unless it is visible (partly, with
    // bPartialOK).
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int GetTopIndex() const;

private:
    afx::internal::ListView* View() const;

    CImageList* m_pImageLists[3];
    // The view last found for m_hWnd, kept while no window dies: a fill
    // calls on the list three times a row.
    mutable afx::internal::ListView* m_pView = nullptr;
    mutable HWND m_hViewWnd = nullptr;
    mutable std::uint64_t m_nDeadWindows = 0;
};
