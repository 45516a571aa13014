/*
 * Owns the type pages a sheet shows. AddPage records each page in the list before the sheet sees
 * it, and the destructor deletes them from the tail, last made first.
 */
#include "kestrum/sheets/type_page_list.h"

#include <memory>

#include "kestrum/pages/type_pages.h"

CTypePageList::~CTypePageList()
{
    while (!m_pages.IsEmpty())
        delete m_pages.RemoveTail();
}

void CTypePageList::AddTypePages(CPropertySheet& sheet, bool bShared, CZELKestrum* pLib)
{
    AddPage(sheet, new CIconResPage(bShared, pLib));
    AddPage(sheet, new CCursorResPage(bShared, pLib));
    AddPage(sheet, new CImageResPage(bShared, pLib));
    AddPage(sheet, new CGifResPage(bShared, pLib));
    AddPage(sheet, new CFlashResPage(bShared, pLib));
    AddPage(sheet, new CVideoResPage(bShared, pLib));
    AddPage(sheet, new CHtmlResPage(bShared, pLib));
}

void CTypePageList::AddPage(CPropertySheet& sheet, CAbstractResPage* pPage)
{
    // If titling or AddTail throws, unique_ptr deletes the page; after AddTail the list owns it,
    // so ownership is released.
    std::unique_ptr<CAbstractResPage> owned(pPage);
    owned->SetPageTitle();
    m_pages.AddTail(owned.get());
    owned.release();
    sheet.AddPage(pPage);
}
