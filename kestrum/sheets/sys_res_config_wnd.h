// CSysResConfigWnd: the sheet of CSharedKestrum::Config, which edits the
// shared database. Its pages write every change to the database at once;
// there is nothing to commit, so the sheet has no OK button and its Cancel
// button reads "Close".
#pragma once

#include "afx/afxwin.h"
#include "kestrum/sheets/type_page_list.h"

class CSysResConfigWnd : public CPropertySheet {
    DECLARE_DYNAMIC(CSysResConfigWnd)
public:
    CSysResConfigWnd(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSysResConfigWnd() override;

    // Adds the seven type pages, in shared mode.
    void AddTypePages();

    // Hides OK and names Cancel "Close".
    BOOL OnInitDialog() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CTypePageList m_pages;
};
