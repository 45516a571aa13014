// The seven type pages a configuration sheet shows, owned by the sheet
// through this list: made in tab order (Icon, Cursor, Image, Gif animate,
// Flash movie, Video, HTML content), each titled by its type and added to
// the sheet; deleted, the last made first, when the list goes.
#pragma once

#include "afx/afxwin.h"
#include "kestrum/model/library.h"

class CAbstractResPage;

class CTypePageList {
public:
    CTypePageList() = default;
    ~CTypePageList();
    CTypePageList(const CTypePageList&) = delete;
    CTypePageList& operator=(const CTypePageList&) = delete;

    // Makes the seven pages for the store (shared mode, or the library) and
    // adds them to the sheet.
    void AddTypePages(CPropertySheet& sheet, bool bShared, CZELKestrum* pLib);

private:
    // Titles the page, keeps it and adds it to the sheet.
    void AddPage(CPropertySheet& sheet, CAbstractResPage* pPage);

    CList<CAbstractResPage*, CAbstractResPage*> m_pages{10};
};
