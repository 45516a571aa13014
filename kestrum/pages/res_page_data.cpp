// The page's reads and writes of its store: the list fills, the fetch by
// ID, and the writes of rows in shared mode.
#include "kestrum/pages/res_page.h"

#include "kestrum/lists/resource_list.h"
#include "kestrum/res/resource.h"
#include "kestrum/shareddb/error_report.h"
#include "kestrum/shareddb/row_item.h"

void CAbstractResPage::UpdateList()
{
    if (m_bShared)
        UpdateListFromDB();
    else
        UpdateListFromItems();
}

// Every item of the type, whatever the keyword box holds.
void CAbstractResPage::UpdateListFromItems()
{
    m_listRes.DeleteAllItems();
    if (!m_pLib)
        return;
    int nItem = 0;
    ForEachItemOfType(*m_pLib, GetResourceType(), [this, &nItem](CZELResItem* pItem) {
        InsertResourceRow(m_listRes, nItem, pItem->GetID(), ResourceSource::Library);
        SetResourceRowTexts(m_listRes, nItem, pItem->GetName(), pItem->GetKeyword());
        ++nItem;
    });
    FitIDColumn(m_listRes);
}

void CAbstractResPage::UpdateListFromDB()
{
    try {
        // The wait cursor goes before the box: the user is not kept waiting
        // for something that asks them to act.
        CWaitCursor wait;
        m_listRes.DeleteAllItems();
        if (!m_pRecordset)
            OpenTypeRecordset(m_pRecordset, GetResourceType());
        int nItem = 0;
        ForEachMatchingRow(m_pRecordset, m_strKeyword, [this, &nItem](const ListedRow& row) {
            InsertResourceRow(m_listRes, nItem, row.dwID, ResourceSource::Database);
            SetResourceRowTexts(m_listRes, nItem, row.strName, row.strKeyword);
            ++nItem;
        });
        FitIDColumn(m_listRes);
    } catch (_com_error& e) {
        ShowPageDatabaseError(e);
    }
}

CZELResItem* CAbstractResPage::GetResItem(DWORD dwID)
{
    if (m_bShared)
        return FetchRowItem(m_pRecordset, dwID);
    return m_pLib ? m_pLib->GetResItem(dwID) : nullptr;
}

BOOL CAbstractResPage::AddResItem(CZELResItem* pItem)
{
    if (m_bShared)
        return AddRecord(pItem);
    return m_pLib ? m_pLib->AddResource(pItem) : FALSE;
}

BOOL CAbstractResPage::AddRecord(CZELResItem* pItem)
{
    try {
        AddItemRow(m_pRecordset, pItem);
        return TRUE;
    } catch (_com_error&) {
        return WriteFailed(IDS_ADD_RECORD_FAIL);
    }
}

BOOL CAbstractResPage::ModifyRecord(CZELResItem* pItem)
{
    try {
        ModifyItemRow(m_pRecordset, pItem);
        return TRUE;
    } catch (_com_error&) {
        return WriteFailed(IDS_MODIFY_RECORD_FAIL);
    }
}

BOOL CAbstractResPage::DeleteRecord(DWORD dwID)
{
    try {
        DeleteItemRow(m_pRecordset, dwID);
        return TRUE;
    } catch (_com_error&) {
        return WriteFailed(IDS_DELETE_RECORD_FAIL);
    }
}

BOOL CAbstractResPage::WriteFailed(UINT nIDMessage)
{
    try {
        m_pRecordset->CancelUpdate();
    } catch (_com_error&) {
        // A recordset that never opened (or was never made) has no edit to
        // abandon: the write has failed all the same, and says so below.
    }
    AfxMessageBox(nIDMessage, MB_OK);
    return FALSE;
}

_variant_t CAbstractResPage::MakeChunk(CByteArray& content)
{
    return ContentChunk(content);
}
