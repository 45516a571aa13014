// CResConfigWnd: the sheet of CZELKestrum::Config, which edits a local
// library. Its pages edit a working copy; OK copies the working copy back
// into the library, Cancel (or closing the window) leaves the library as it
// was. Apply stays disabled: no page ever marks itself changed.
#pragma once

#include "afx/afxwin.h"
#include "kestrum/model/library.h"
#include "kestrum/sheets/type_page_list.h"

class CResConfigWnd : public CPropertySheet {
    DECLARE_DYNAMIC(CResConfigWnd)
public:
    CResConfigWnd(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    // The pages go first (the last added first), then the working copy.
    ~CResConfigWnd() override;

    // The library the pages edit; the caller fills it before adding the pages.
    CZELKestrum& WorkingCopy() { return m_library; }
    // Adds the seven type pages, in local mode on the working copy.
    void AddTypePages();

    BOOL OnInitDialog() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CZELKestrum m_library;
    CTypePageList m_pages;
};
