// Property sheets: CPropertySheet, a modal dialog with a tab per page and
// OK, Cancel and Apply; CPropertyPage, a page built from its own dialog
// template.
//
// A page's widgets are made when its tab is first shown (WM_INITDIALOG,
// OnInitDialog, then OnSetActive), not when it is added: a sheet of seven
// pages opens with one built. Tab titles come from the pages' descriptions
// (m_psp): the title pszTitle when PSP_USETITLE is set, else the caption of
// the page's template. Apply stays disabled until a page calls
// SetModified(TRUE).
//
// OK (the default button, Enter) asks the current page to let go
// (OnKillActive), then has every page made so far apply (OnApply, which
// calls OnOK) and ends the sheet with IDOK. Cancel, Escape and the close box
// reset every page made so far (OnReset, which calls OnCancel) and end it
// with IDCANCEL. Apply applies as OK does without ending the sheet.
// GetDlgItem on the sheet reaches its buttons: IDOK, IDCANCEL and
// ID_APPLY_NOW.
#pragma once

#include <vector>

#include "afx/ui/dialog.h"

// The Apply button's number.
#define ID_APPLY_NOW 0x3021

// Flags of a page's description.
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008

// A page's description, as the sheet reads it when it makes the page's tab.
struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance; // the module whose template the page uses
    LPCSTR pszTemplate;  // MAKEINTRESOURCE of the template number
    LPCSTR pszTitle;     // the tab's title with PSP_USETITLE
    LPARAM lParam;
};
typedef PROPSHEETPAGE* LPPROPSHEETPAGE;

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    // nIDCaption: a string to use as the tab's title (PSP_USETITLE); 0
    // leaves the title to the template's caption.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    PROPSHEETPAGE m_psp;

    // Enables the sheet's Apply button (TRUE), or says this page has nothing
    // left to apply (FALSE): Apply is disabled again when no page has.
    void SetModified(BOOL bChanged = TRUE);

    // The page is shown (made first, the first time); FALSE is ignored.
    virtual BOOL OnSetActive();
    // The page is left: for another tab, OK or Apply. Takes the controls
    // into the members (UpdateData); FALSE keeps the page.
    virtual BOOL OnKillActive();
    // OK or Apply: calls OnOK. FALSE stops an OK from ending the sheet.
    virtual BOOL OnApply();
    // Cancel: calls OnCancel.
    virtual void OnReset();
    // A page's OK and Cancel change nothing by themselves: the sheet ends.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    CString m_strCaption;
    CPropertySheet* m_pSheet;
    BOOL m_bModified;
    BOOL m_bFirstSetActive;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // The sheet does not own its pages; they live at least while it runs,
    // and may go before the sheet object does.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows the page (making it, the first time). FALSE for a page that is
    // not the sheet's or a sheet not running.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCSTR lpszText);

    // IDOK or IDCANCEL; -1 when the sheet has no page or cannot be made.
    virtual INT_PTR DoModal();
    // Shows the first page; a derived sheet adjusts its buttons after
    // calling it. Returns TRUE.
    virtual BOOL OnInitDialog();
    void EndDialog(int nEndID);

protected:
    // The sheet's buttons when nothing in the message map took them.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage;
    BOOL Apply(BOOL bLeavePage);
    void Reset();
    void PageModified();
    BOOL MakePage(int nPage);
    void OnTabChange(int nNew);

    CString m_strCaption;
    CWnd* m_pParentWnd;
    UINT m_nStartPage;
    int m_nActivePage;
    std::vector<CPropertyPage*> m_pages;
};
