/*
 * Looks up message-map entries and runs their handlers. CCmdTarget's map is the root: an empty
 * table with no base. A lookup scans each table until its zero terminator and then follows
 * pfnGetBaseMap, so it ends at this root. DispatchToMap runs the entry that is found, and OnCmdMsg
 * packs a command into a WM_COMMAND call first.
 */
#include "afx/ui/message_map.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP_ENTRY CCmdTarget::_messageEntries[] = {{0, 0, 0, 0, nullptr}};
// The null base function ends every chain walk at this map.
const AFX_MSGMAP CCmdTarget::messageMap = {nullptr, &CCmdTarget::_messageEntries[0]};

const AFX_MSGMAP* CCmdTarget::_GetBaseMessageMap()
{
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return &CCmdTarget::messageMap;
}

namespace {

bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT nMessage, UINT nCode, UINT nID)
{
    if (entry.nMessage != nMessage)
        return false;
    if (nMessage != WM_COMMAND && nMessage != WM_NOTIFY)
        return true;
    // The range is inclusive: an ON_COMMAND_RANGE(100, 105) entry, whose code is 0, matches nID
    // 103 with nCode 0.
    return entry.nCode == nCode && nID >= entry.nID && nID <= entry.nLastID;
}

} // namespace

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = pMap->lpEntries; entry && entry->nMessage; ++entry) {
            if (Matches(*entry, nMessage, nCode, nID))
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::DispatchToMap(UINT nMessage, UINT nCode, UINT nID, const AFX_MSGCALL& call)
{
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), nMessage, nCode, nID);
    // A matching entry without a handler still ends the search, and the base maps are not tried.
    if (!entry || !entry->pfnHandler)
        return FALSE;
    entry->pfnHandler(this, call);
    return TRUE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode)
{
    LRESULT result = 0;
    AFX_MSGCALL call{WM_COMMAND, MAKEWPARAM(nID, nCode), 0, &result};
    // The code is cut to a WORD, as ON_CONTROL stores it, so that a code of -1 compares as 0xFFFF.
    return DispatchToMap(WM_COMMAND, static_cast<UINT>(static_cast<WORD>(nCode)), nID, call);
}
