/*
 * Frees fetched items by the caller's rule and runs Save as. The selected ID is read and a file
 * name asked for; only then is the item fetched, wrapped and written.
 */
#include "kestrum/lists/selected_resource.h"

#include "afx/afxwin.h"
#include "kestrum/model/res_item.h"
#include "kestrum/res/resource.h"

CFetchedItem::CFetchedItem(CZELResItem* pItem, DWORD dwID, const CSelectedResource& source)
    : m_pItem(pItem), m_bMustFree(source.mustFree(dwID))
{
}

CFetchedItem::~CFetchedItem()
{
    if (m_bMustFree)
        delete m_pItem;
}

void SaveSelectedResourceAs(const CSelectedResource& source)
{
    const std::optional<DWORD> dwID = source.selectedID();
    if (!dwID)
        return;
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    CZELResItem* pItem = source.fetch(*dwID);
    if (!pItem) {
        // The user has just agreed to replace the file: saying nothing would
        // leave them believing it was saved.
        AfxMessageBox(IDS_RESOURCE_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Wrapped before SaveAs, so an exception from the write still frees the item.
    CFetchedItem item(pItem, *dwID, source);
    item->SaveAs(dlg.GetPathName());
}
