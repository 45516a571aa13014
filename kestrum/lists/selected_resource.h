// The resource of a resource list's selected row, as the commands of the
// finder and of the resource page reach it: Preview (kestrum/finder/
// preview.h) and Save as. Each caller brings its own list, its own fetch and
// its own rule for freeing what the fetch gave: the finder frees items of
// database IDs and never a library's, the page in shared mode frees every
// item it fetched.
#pragma once

#include <functional>
#include <optional>

#include "afx/afx.h"

class CZELResItem;

struct CSelectedResource {
    // The ID (item data) of the list's first selected row, if any.
    std::function<std::optional<DWORD>()> selectedID;
    // The resource of that ID, or null (the fetch reports its own errors).
    std::function<CZELResItem*(DWORD)> fetch;
    // Whether the item fetched for that ID is the command's to delete.
    std::function<bool(DWORD)> mustFree;
};

// A fetched item, deleted on every way out (an exception included) when the
// caller's rule says so.
class CFetchedItem {
public:
    CFetchedItem(CZELResItem* pItem, DWORD dwID, const CSelectedResource& source);
    ~CFetchedItem();
    CFetchedItem(const CFetchedItem&) = delete;
    CFetchedItem& operator=(const CFetchedItem&) = delete;

    CZELResItem* operator->() const { return m_pItem; }
    CZELResItem& operator*() const { return *m_pItem; }
    CZELResItem* get() const { return m_pItem; }

private:
    CZELResItem* m_pItem;
    bool m_bMustFree;
};

// Save as: asks for a file name (a save dialog with no filter, asking before
// it replaces a file), then fetches the selected row's resource and writes
// its content there. Nothing happens without a selected row or when the
// dialog is cancelled. When the fetch gives nothing (the row was deleted
// from the database since the list was filled, or the database cannot be
// read), the user is told that nothing was saved and the chosen file is left
// as it was.
void SaveSelectedResourceAs(const CSelectedResource& source);
