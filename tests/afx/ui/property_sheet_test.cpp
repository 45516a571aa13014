/*
 * Drives CPropertySheet through DoModal with two pages. A ModalScript clicks tabs and buttons
 * while the sheet is open, and the pages count their callbacks. A page's window exists only once
 * its tab has been shown. Leaving a tab calls OnKillActive on the old page, and a false return
 * keeps both the tab and the open sheet. OK, Apply and Cancel reach only the pages that have been
 * made. The search page's PreTranslateMessage sees Enter before the sheet's default button does.
 */
#include "afx/ui/property_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "afx/ui/data_exchange.h"
#include "afx/ui/wnd_p.h"
#include "tests/afx/ui/sample_dialogs.h"
#include "tests/support/modal.h"

using afx::internal::WidgetOf;
using namespace sample;

namespace {

// A page as a resource page is written: Enter in its keyword box runs Query,
// and it takes every Enter so that the sheet's OK does not see it.
class CSearchPage : public CPropertyPage {
public:
    CSearchPage() : CPropertyPage(IDD_PAGE_SEARCH) {}

    CString m_strKeyword;
    bool m_bTakeEnter = true;
    bool m_bRefuseToLeave = false;
    int m_nInits = 0, m_nQueries = 0, m_nSetActive = 0, m_nKillActive = 0, m_nOK = 0, m_nCancel = 0;

    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        ++m_nInits;
        return TRUE;
    }
    BOOL OnSetActive() override
    {
        ++m_nSetActive;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        ++m_nKillActive;
        // Returning false keeps the current tab and stops OK from closing the sheet; the base
        // check runs only when leaving is allowed.
        return !m_bRefuseToLeave && CPropertyPage::OnKillActive();
    }
    void OnOK() override { ++m_nOK; }
    void OnCancel() override { ++m_nCancel; }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Every Enter is taken while m_bTakeEnter is set, even outside the keyword box; Query runs
        // only when the keyword box has the focus. Returning TRUE stops the message before the
        // sheet's OK sees it.
        if (m_bTakeEnter && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
            if (GetFocus() == GetDlgItem(IDC_KEYWORD))
                OnQuery();
            return TRUE;
        }
        return CPropertyPage::PreTranslateMessage(pMsg);
    }

protected:
    // OnQuery's UpdateData(TRUE) reads the keyword box into m_strKeyword through this exchange.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_KEYWORD, m_strKeyword); }
    void OnQuery()
    {
        UpdateData(TRUE);
        ++m_nQueries;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSearchPage, CPropertyPage)
    ON_BN_CLICKED(IDC_QUERY, &CSearchPage::OnQuery)
END_MESSAGE_MAP()

// A page titled by a string of its own (PSP_USETITLE).
class CNotesPage : public CPropertyPage {
public:
    CNotesPage() : CPropertyPage(IDD_PAGE_NOTES, 9200) {}
    int m_nInits = 0, m_nOK = 0, m_nCancel = 0;

    BOOL OnInitDialog() override
    {
        ++m_nInits;
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override { ++m_nOK; }
    void OnCancel() override { ++m_nCancel; }
};

// A sheet that closes with one button, as the shared database's does.
class CCloseOnlySheet : public CPropertySheet {
public:
    CCloseOnlySheet() : CPropertySheet("Resources") {}

    // The base OnInitDialog runs first because the sheet's OK and Cancel buttons must exist before
    // GetDlgItem can reach them.
    BOOL OnInitDialog() override
    {
        BOOL result = CPropertySheet::OnInitDialog();
        GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
        GetDlgItem(IDCANCEL)->SetWindowText("Close");
        return result;
    }
};

// Assumes the sheet holds a QTabWidget; the tests click its tab bar just as a user would.
QTabBar* TabBarOf(QWidget* sheet)
{
    return sheet->findChild<QTabWidget*>()->findChild<QTabBar*>();
}

void ClickTab(QWidget* sheet, int index)
{
    QTabBar* bar = TabBarOf(sheet);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

class PropertySheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        sheet.AddPage(&search);
        sheet.AddPage(&notes);
    }

    // Declared first, so the resources are built before the pages and the sheet and are destroyed
    // after them.
    Resources resources;
    CSearchPage search;
    CNotesPage notes;
    CPropertySheet sheet{"Settings"};
};

TEST_F(PropertySheetTest, PagesAreMadeWhenTheirTabIsFirstShown)
{
    struct Seen {
        QStringList titles;
        bool searchMade = false, notesMade = false;
        int notesInitsAfterClick = 0, searchKillsAfterClick = 0;
        int searchInitsAtEnd = 0, searchSetActiveAtEnd = 0;
    } seen;
    ModalScript script;
    script.Then([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Settings");
        QTabBar* bar = TabBarOf(w);
        for (int i = 0; i < bar->count(); ++i)
            seen.titles << bar->tabText(i);
        w->grab().save(ArtifactPath("sample_sheet.png"));
        // At open only the first, active page has a window (m_hWnd not null); the notes page is
        // still unmade.
        seen.searchMade = search.m_hWnd != nullptr;
        seen.notesMade = notes.m_hWnd != nullptr;
        // The first click on tab 1 makes the notes page, with one OnInitDialog, and calls
        // OnKillActive on the search page once.
        ClickTab(w, 1);
        seen.notesInitsAfterClick = notes.m_nInits;
        seen.searchKillsAfterClick = search.m_nKillActive;
        EXPECT_EQ(sheet.GetActivePage(), &notes);
        // Going back to the search page reuses its window, so its init count stays 1 while
        // OnSetActive reaches 2.
        ClickTab(w, 0);
        seen.searchInitsAtEnd = search.m_nInits;
        seen.searchSetActiveAtEnd = search.m_nSetActive;
        // OK reaches both pages, since both have now been made, and closing destroys both page
        // windows.
        QTest::mouseClick(WidgetOf(sheet.GetDlgItem(IDOK)), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(seen.titles, (QStringList{"Search", "Page &title"})) << "the template's caption, or the page's title";
    EXPECT_TRUE(seen.searchMade);
    EXPECT_FALSE(seen.notesMade) << "not shown yet, not made";
    EXPECT_EQ(seen.notesInitsAfterClick, 1);
    EXPECT_EQ(seen.searchKillsAfterClick, 1);
    EXPECT_EQ(seen.searchInitsAtEnd, 1) << "made once";
    EXPECT_EQ(seen.searchSetActiveAtEnd, 2);
    EXPECT_EQ(search.m_nOK, 1);
    EXPECT_EQ(notes.m_nOK, 1);
    EXPECT_EQ(search.m_hWnd, nullptr);
    EXPECT_EQ(notes.m_hWnd, nullptr);
}

TEST_F(PropertySheetTest, ApplyIsDisabledUntilAPageIsModified)
{
    struct Seen {
        bool atStart = true, afterModified = false, afterApply = true, stillOpen = false;
        int appliedPages = 0;
    } seen;
    ModalScript script;
    script.Then([&](QWidget* w) {
        CWnd* apply = sheet.GetDlgItem(ID_APPLY_NOW);
        seen.atStart = apply->IsWindowEnabled();
        // SetModified enables Apply. Clicking Apply then runs OnOK on each page made so far (only
        // the search page), disables Apply again and leaves the sheet open.
        search.SetModified(TRUE);
        seen.afterModified = apply->IsWindowEnabled();
        QTest::mouseClick(WidgetOf(apply), Qt::LeftButton);
        seen.afterApply = apply->IsWindowEnabled();
        seen.appliedPages = search.m_nOK + notes.m_nOK;
        seen.stillOpen = w->isVisible();
        // Cancel calls OnCancel only on the search page; the notes page was never made, so it gets
        // no call.
        QTest::mouseClick(WidgetOf(sheet.GetDlgItem(IDCANCEL)), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(seen.atStart);
    EXPECT_TRUE(seen.afterModified);
    EXPECT_FALSE(seen.afterApply);
    EXPECT_EQ(seen.appliedPages, 1) << "only the page made so far applies";
    EXPECT_TRUE(seen.stillOpen);
    EXPECT_EQ(search.m_nCancel, 1);
    EXPECT_EQ(notes.m_nCancel, 0) << "never made, nothing to reset";
}

TEST_F(PropertySheetTest, APageSeesEnterBeforeTheSheetsDefaultButton)
{
    bool openAfterEnter = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        QWidget* keyword = WidgetOf(search.GetDlgItem(IDC_KEYWORD));
        keyword->setFocus();
        QTest::keyClicks(keyword, "abc");
        // Return in the keyword box runs one query that reads "abc" and keeps the sheet open;
        // Escape then closes it with IDCANCEL.
        QTest::keyClick(keyword, Qt::Key_Return);
        openAfterEnter = w->isVisible();
        QTest::keyClick(keyword, Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(search.m_nQueries, 1);
    EXPECT_EQ(search.m_strKeyword, "abc");

    // A page that lets Enter go: it presses the sheet's OK.
    search.m_bTakeEnter = false;
    ModalScript again;
    again.Then([&](QWidget*) { QTest::keyClick(WidgetOf(search.GetDlgItem(IDC_KEYWORD)), Qt::Key_Return); });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(PropertySheetTest, APageThatWillNotBeLeftKeepsItsTabAndTheSheet)
{
    int activeAfterClick = -1;
    bool openAfterOK = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        // While the search page refuses to leave, the tab click keeps index 0 and never makes the
        // notes page. OK is refused as well, so the sheet stays visible.
        search.m_bRefuseToLeave = true;
        ClickTab(w, 1);
        activeAfterClick = sheet.GetActiveIndex();
        QTest::mouseClick(WidgetOf(sheet.GetDlgItem(IDOK)), Qt::LeftButton);
        openAfterOK = w->isVisible();
        // Once leaving is allowed, OK closes the sheet, and the search page's OnOK runs only this
        // once.
        search.m_bRefuseToLeave = false;
        QTest::mouseClick(WidgetOf(sheet.GetDlgItem(IDOK)), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(activeAfterClick, 0);
    EXPECT_EQ(notes.m_nInits, 0);
    EXPECT_TRUE(openAfterOK);
    EXPECT_EQ(search.m_nOK, 1);
}

TEST_F(PropertySheetTest, ADerivedSheetReachesItsButtons)
{
    CCloseOnlySheet closeOnly;
    CSearchPage page;
    closeOnly.AddPage(&page);
    bool okHidden = false;
    QString cancelText;
    ModalScript script;
    // The OK button hidden and the Cancel text changed in the derived OnInitDialog must show on
    // the real widgets.
    script.Then([&](QWidget*) {
        okHidden = WidgetOf(closeOnly.GetDlgItem(IDOK))->isHidden();
        cancelText = qobject_cast<QPushButton*>(WidgetOf(closeOnly.GetDlgItem(IDCANCEL)))->text();
        QTest::mouseClick(WidgetOf(closeOnly.GetDlgItem(IDCANCEL)), Qt::LeftButton);
    });
    EXPECT_EQ(closeOnly.DoModal(), IDCANCEL);
    EXPECT_TRUE(okHidden);
    EXPECT_EQ(cancelText, "Close");

    CPropertySheet empty("Nothing");
    // A sheet without pages does not open, and DoModal returns -1.
    EXPECT_EQ(empty.DoModal(), -1);
}

} // namespace
