/*
 * Sets up and fills the three-column resource list that the finder and the resource page share,
 * and reads the database rows behind it. SetUpResourceList must run first, since it makes the
 * image and the columns that InsertResourceRow and SetResourceRowTexts fill. Each row carries its
 * resource ID as item data, which SelectedResourceID reads back. OpenTypeRecordset creates the
 * recordset that FetchRowItem looks rows up in and ForEachMatchingRow walks.
 */
#include "kestrum/lists/resource_list.h"

#include <cctype>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

#include "kestrum/res/resource.h"
#include "kestrum/shareddb/db_location.h"
#include "kestrum/shareddb/row_item.h"

namespace {

constexpr int kIconSize = 16;

struct ColumnRow {
    UINT nIDHeading;
    int nWidth;
};
// Column 0's width here is also the floor that FitIDColumn keeps for the ID column.
constexpr ColumnRow kColumns[] = {{IDS_COLUMN_ID, 50}, {IDS_COLUMN_NAME, 70}, {IDS_COLUMN_KEYWORD, 150}};

// Icon IDI_RES_ITEM at 16 by 16 as image 0. A host that has its own icon of
// that number shows its own, as the resource search finds it first.
void AddRowIcon(CImageList& imageList)
{
    const AFX_RESOURCE* pResource = AfxFindResource(IDI_RES_ITEM, RT_GROUP_ICON);
    if (!pResource)
        return;
    HICON hIcon = AfxLoadIconFromMemory(static_cast<const BYTE*>(pResource->pData), pResource->nSize, IMAGE_ICON,
                                        kIconSize, kIconSize);
    if (!hIcon)
        return;
    imageList.Add(hIcon); // the list keeps a copy of the picture
    DestroyIcon(hIcon);
}

} // namespace

void SetUpResourceList(CListCtrl& list, CImageList& imageList)
{
    imageList.Create(kIconSize, kIconSize, ILC_MASK, 0, 1);
    AddRowIcon(imageList);
    list.SetImageList(&imageList, LVSIL_SMALL);
    int nColumn = 0;
    for (const ColumnRow& column : kColumns) {
        CString strHeading;
        strHeading.LoadString(column.nIDHeading);
        list.InsertColumn(nColumn++, strHeading, LVCFMT_LEFT, column.nWidth);
    }
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

void FitIDColumn(CListCtrl& list)
{
    // Autosize fits the column to its widest entry; the check below puts it back to 50 pixels when
    // that comes out narrower.
    const int nNarrowest = kColumns[0].nWidth;
    list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    if (list.GetColumnWidth(0) < nNarrowest)
        list.SetColumnWidth(0, nNarrowest);
}

CString ResourceIDText(DWORD dwID, ResourceSource source)
{
    // Written without a format: a fill writes one a row.
    char text[16] = "0x";
    // Library IDs write their digits after the "0x" prefix, database IDs from the start, over it.
    // Traced: library 0x8000000A gives "8000000a" after the prefix, upper-cased to "0x8000000A";
    // database 0xFFFFFFFF read as int gives "-1". At most 11 characters, within the 16 bytes.
    char* const begin = source == ResourceSource::Library ? text + 2 : text;
    const std::to_chars_result written =
        source == ResourceSource::Library
            ? std::to_chars(begin, std::end(text), static_cast<unsigned>(dwID), 16)
            : std::to_chars(begin, std::end(text), static_cast<int>(dwID));
    if (source == ResourceSource::Library) { // hexadecimal digits in upper case
        for (char* p = begin; p < written.ptr; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return CString(text, static_cast<int>(written.ptr - text));
}

int InsertResourceRow(CListCtrl& list, int nItem, DWORD dwID, ResourceSource source)
{
    // State and state mask are 0, the image is 0, and the ID goes in as item data for
    // SelectedResourceID and the finder's change handler to read back.
    return list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, nItem, ResourceIDText(dwID, source), 0, 0, 0,
                           static_cast<LPARAM>(dwID));
}

void SetResourceRowTexts(CListCtrl& list, int nItem, LPCSTR lpszName, LPCSTR lpszKeyword)
{
    list.SetItemText(nItem, 1, lpszName);
    list.SetItemText(nItem, 2, lpszKeyword);
}

std::optional<DWORD> SelectedResourceID(const CListCtrl& list)
{
    const int nItem = list.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0)
        return std::nullopt;
    return static_cast<DWORD>(list.GetItemData(nItem));
}

void OpenTypeRecordset(_RecordsetPtr& pRecordset, DWORD dwType)
{
    CString strSource;
    strSource.Format("SELECT * FROM RESTABLE WHERE [TYPE]=%d", static_cast<int>(dwType));
    const CString strConnection = ConnectionText(ExecutableDatabasePath());
    const HRESULT hr = pRecordset.CreateInstance(__uuidof(Recordset));
    if (FAILED(hr))
        _com_issue_error(hr);
    // A connection string rather than a connection object makes the recordset open a connection of
    // its own.
    pRecordset->Open(_variant_t(strSource.GetString()), _variant_t(strConnection.GetString()), adOpenDynamic,
                     adLockOptimistic, adCmdText);
}

CZELResItem* FetchRowItem(const _RecordsetPtr& pRecordset, DWORD dwID)
{
    try {
        if (!FindRowOfID(pRecordset, dwID)) // E_POINTER for a null recordset
            return nullptr;
        return ItemFromCurrentRow(pRecordset);
    } catch (_com_error&) {
        return nullptr;
    }
}

namespace {

// The text lower-cased by CString::MakeLower's rule, into a buffer that is
// reused from row to row.
std::string_view Lowered(const CString& text, std::string& buffer)
{
    buffer.assign(text.GetString(), static_cast<size_t>(text.GetLength()));
    for (char& c : buffer)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return buffer;
}

} // namespace

void ForEachMatchingRow(const _RecordsetPtr& pRecordset, CString& strFilter,
                        const std::function<void(const ListedRow&)>& onRow)
{
    // A recordset without rows is at EOF and BOF at once; returning here leaves the filter as the
    // caller gave it.
    if (pRecordset->GetadoEOF() && pRecordset->GetBOF())
        return; // no rows
    strFilter.MakeLower();
    // The view points into strFilter's buffer, so strFilter must not change while the rows are
    // walked.
    const std::string_view filter(strFilter.GetString(), static_cast<size_t>(strFilter.GetLength()));
    pRecordset->MoveFirst();
    const CListingFields fields(pRecordset);
    // One row and two lowering buffers serve every row: name and keyword are read anew each time,
    // the ID only on a match.
    ListedRow row{};
    std::string keyword, name;
    while (!pRecordset->GetadoEOF()) {
        fields.ReadKeyword(row.strKeyword);
        fields.ReadName(row.strName);
        // An empty filter matches every row, lower-cased or not.
        if (filter.empty() || Lowered(row.strKeyword, keyword).find(filter) != std::string_view::npos ||
            Lowered(row.strName, name).find(filter) != std::string_view::npos) {
            // Reached on a match: filter "ab" finds keyword "xAB" once it is lowered to "xab", and
            // the name is lowered only when the keyword missed.
            row.dwID = fields.ID();
            onRow(row);
        }
        // Advanced whether or not the row matched; the loop ends once MoveNext passes the last
        // row.
        pRecordset->MoveNext();
    }
}
