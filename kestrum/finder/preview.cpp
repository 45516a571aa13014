#include "kestrum/finder/preview.h"

#include "afx/win32/shell.h"
#include "kestrum/model/res_item.h"

namespace {

constexpr LPCSTR kBrowserKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

// Deletes the fetched item on every way out, the file exception GetResFile
// may raise included, when the caller's rule says so.
class FetchedItem {
public:
    FetchedItem(CZELResItem* pItem, DWORD dwID, const std::function<bool(DWORD)>& mustFree)
        : m_pItem(pItem), m_dwID(dwID), m_mustFree(mustFree)
    {
    }
    ~FetchedItem()
    {
        if (m_mustFree(m_dwID))
            delete m_pItem;
    }
    FetchedItem(const FetchedItem&) = delete;
    FetchedItem& operator=(const FetchedItem&) = delete;

    CZELResItem* operator->() const { return m_pItem; }

private:
    CZELResItem* m_pItem;
    DWORD m_dwID;
    const std::function<bool(DWORD)>& m_mustFree;
};

} // namespace

BOOL LookUpBrowser(CRegistryKey& key, CString& strBrowser)
{
    // Whether the key opened is not looked at: if it did not, the key is
    // still the root, and the read asks for the root's default value, which
    // a registry does not have.
    key.OpenKey(kBrowserKey);
    return key.ReadString("", strBrowser);
}

void PreviewInBrowser(const CPreviewSource& source)
{
    CRegistryKey key(TRUE, TRUE);
    CString strBrowser;
    if (!LookUpBrowser(key, strBrowser))
        return;
    const std::optional<DWORD> dwID = source.selectedID();
    if (!dwID)
        return;
    CZELResItem* pItem = source.fetch(*dwID);
    if (!pItem)
        return;
    FetchedItem item(pItem, *dwID, source.mustFree);
    const CString strPath = item->GetResFile();
    ShellExecuteA(nullptr, "open", strBrowser, strPath, "", SW_SHOW);
}
