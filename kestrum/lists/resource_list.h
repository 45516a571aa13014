// The resource list: the three-column list (ID, name, keyword) of the
// resources of one type, filled from a local library and from the rows of
// that type in the database beside the host's executable.
//
// Used by the finder (CAbstractFinder, kestrum/finder/finder.cpp) and by the
// resource page (CAbstractResPage, kestrum/pages/), which show the same list
// and fill it the same way. What differs stays with them: the finder keeps
// its rows until Query, pre-selects the row of its ID and shows the English
// error box; the page deletes its rows before each fill, selects nothing and
// shows the Chinese box.
#pragma once

#include <functional>
#include <optional>

#include "afx/ado/ado.h"
#include "afx/afxwin.h"
#include "kestrum/model/library.h"
#include "kestrum/model/res_item.h"

// Makes imageList (16 by 16, masked) with icon IDI_RES_ITEM, found through
// the resource search, as image 0; shows it as the list's small images;
// inserts the columns "ID", "Name" and "Keyword" (strings 6003, 6005 and
// 6007; 50, 70 and 150 pixels wide, left aligned); and sets the extended
// style to exactly grid lines and full-row selection (0x21).
void SetUpResourceList(CListCtrl& list, CImageList& imageList);

// Widens the ID column to the IDs shown when its 50 pixels cut one (a local
// ID such as 0x80000000 does, beside the row icon); never narrower than 50.
void FitIDColumn(CListCtrl& list);

// Where a listed resource lives, which decides how its ID reads: a local
// library's IDs in hexadecimal ("0x%X", they start at 0x80000000), the
// database's in signed decimal ("%d").
enum class ResourceSource { Library, Database };
CString ResourceIDText(DWORD dwID, ResourceSource source);

// Inserts a row at nItem (after the last when nItem is past it): column 0 the
// ID's text, item data the ID, image 0. Returns the row's index, -1 on
// failure. The other columns stay empty until SetResourceRowTexts.
int InsertResourceRow(CListCtrl& list, int nItem, DWORD dwID, ResourceSource source);
// Column 1 the name, column 2 the keyword.
void SetResourceRowTexts(CListCtrl& list, int nItem, LPCSTR lpszName, LPCSTR lpszKeyword);

// The item data (the resource ID) of the first selected row; none when no
// row is selected.
std::optional<DWORD> SelectedResourceID(const CListCtrl& list);

// Opens the rows of one type ("SELECT * FROM RESTABLE WHERE [TYPE]=%d") on
// the Resource.mdb beside the host's executable, with a connection of the
// recordset's own, dynamic and optimistic. The object is created into
// pRecordset before it is opened, so an object whose Open failed stays
// there, unopened: its owner keeps it, and every later use of it fails.
// pRecordset must be empty. Raises _com_error.
void OpenTypeRecordset(_RecordsetPtr& pRecordset, DWORD dwType);

// The resource of the row with the ID, as a new item the caller owns; null
// when no row has the ID or the recordset cannot be read (an unopened or
// null recordset included). A failed lookup shows nothing.
CZELResItem* FetchRowItem(const _RecordsetPtr& pRecordset, DWORD dwID);

// Calls fn(pItem) for every item of the library whose type is dwType, in
// list order (head to tail).
template <class Fn>
void ForEachItemOfType(CZELKestrum& library, DWORD dwType, Fn fn)
{
    CZELResList* pList = library.GetResList();
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        CZELResItem* pItem = pList->GetNext(pos);
        if (pItem->GetType() == dwType)
            fn(pItem);
    }
}

// A database row as the list shows it.
struct ListedRow {
    DWORD dwID;
    CString strName;    // empty for NULL and for values that are no text
    CString strKeyword; // likewise
};

// Walks the recordset from its first row and hands every row whose name or
// keyword contains the filter to onRow, in recordset order. Both sides are
// lower-cased by CString::MakeLower, so the match ignores case; the filter
// itself is left lower-cased (once there is a row to match). An empty filter
// matches every row; a recordset without rows hands out none. Raises
// _com_error; the rows handed out before it stay handed out.
void ForEachMatchingRow(const _RecordsetPtr& pRecordset, CString& strFilter,
                        const std::function<void(const ListedRow&)>& onRow);
