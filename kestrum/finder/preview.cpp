#include "kestrum/finder/preview.h"

#include "afx/win32/shell.h"
#include "kestrum/model/res_item.h"

namespace {

constexpr LPCSTR kBrowserKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

} // namespace

BOOL LookUpBrowser(CRegistryKey& key, CString& strBrowser)
{
    // Whether the key opened is not looked at: if it did not, the key is
    // still the root, and the read asks for the root's default value, which
    // a registry does not have.
    key.OpenKey(kBrowserKey);
    return key.ReadString("", strBrowser);
}

void PreviewInBrowser(const CSelectedResource& source)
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
    // Freed on every way out, the file exception GetResFile may raise
    // included.
    CFetchedItem item(pItem, *dwID, source);
    const CString strPath = item->GetResFile();
    ShellExecuteA(nullptr, "open", strBrowser, strPath, "", SW_SHOW);
}
