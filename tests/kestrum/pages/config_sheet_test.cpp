// The two configuration sheets as a person sees and ends them: the local
// sheet (CZELKestrum::Config) commits its working copy only on OK; the
// shared sheet (CSharedKestrum::Config) has nothing to commit, shows a
// single "Close" button and leaves a CSharedKestrum's cache alone.
#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrum/kestrum.h"
#include "kestrum/res/resource.h"
#include "tests/support/config_sheets.h"
#include "tests/support/database_beside.h"
#include "tests/support/dialog_driving.h"
#include "tests/support/library_items.h"
#include "tests/support/modal.h"
#include "tests/support/resource_db.h"
#include "tests/support/scratch_folder.h"

namespace {

// Tab titles in the order the sheet shows them.
const std::vector<std::string> kTabs = {"Icon",        "Cursor", "Image",       "Gif animate",
                                        "Flash movie", "Video",  "HTML content"};

// The library as "ID|type|name|content", in list order.
std::vector<std::string> Contents(CZELKestrum& library)
{
    std::vector<std::string> contents;
    CZELResList* list = library.GetResList();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CZELResItem* item = list->GetNext(pos);
        char id[16];
        // IDs are shown in hex, matching the 0x80000000-based IDs the library gives.
        std::snprintf(id, sizeof id, "0x%X", item->GetID());
        // The data is appended as raw bytes, so tests keep it to readable text.
        contents.push_back(std::string(id) + "|" + std::to_string(item->GetType()) + "|" + item->GetName().GetString() +
                           "|" +
                           std::string(reinterpret_cast<const char*>(item->GetData()->GetData()), item->GetDataSize()));
    }
    return contents;
}

// Adds an icon on the sheet's Icon tab, through the item dialog and its
// file dialog.
void AddIcon(SheetView& sheet, const std::string& file, const QString& name)
{
    // The actions run against whichever page the sheet currently shows. Answering handles the
    // dialogs that open in turn. The item dialog gets the name typed into its name box. Browse
    // opens a file dialog, answered with the file path. Finally the item dialog's OK is clicked.
    CWnd& page = sheet.Page();
    Answering({[&](QWidget* w) {
                  CWnd& dlg = *CWnd::FromHandle(afx::internal::HandleOf(w));
                  auto* box = qobject_cast<QLineEdit*>(Control(dlg, IDC_EDIT_NAME));
                  box->setFocus();
                  QTest::keyClicks(box, name);
                  Answering({TypeFileName(QString::fromStdString(file))}, [&] { Click(dlg, IDC_BTN_BROWSE); });
                  Click(dlg, IDOK);
              }},
              [&] { Click(page, IDC_BTN_ADD); });
}

class LocalSheetTest : public ::testing::Test {
protected:
    // The test application is set up before any sheet or window is created.
    LocalSheetTest() { TestApplication(); }

    ScratchFolder m_scratch;
};

// Closed with Cancel, the sheet returns FALSE and the library stays empty.
TEST_F(LocalSheetTest, AnEmptyLibraryOpensOnSevenEmptyTabsWithOkCancelAndADisabledApply)
{
    CZELKestrum library;
    std::vector<std::string> titles;
    std::vector<int> rows;
    std::string caption;
    bool okShown = false, applyEnabled = true;
    const BOOL result = RunConfig([&] { return library.Config(); },
                                  [&](SheetView& sheet) {
                                      titles = sheet.TabTitles();
                                      caption = sheet.Widget()->windowTitle().toStdString();
                                      okShown = sheet.Button(IDOK)->isVisible();
                                      applyEnabled = sheet.Button(ID_APPLY_NOW)->isEnabled();
                                      // Visits each of the seven tabs and records its list's row
                                      // count.
                                      for (int tab = 0; tab < static_cast<int>(kTabs.size()); ++tab) {
                                          sheet.ShowTab(tab);
                                          rows.push_back(ListOf(sheet.Page())->GetItemCount());
                                      }
                                  },
                                  IDCANCEL);
    EXPECT_FALSE(result);
    EXPECT_EQ(titles, kTabs);
    EXPECT_EQ(caption, "Resource config");
    EXPECT_TRUE(okShown);
    EXPECT_FALSE(applyEnabled);
    EXPECT_EQ(rows, std::vector<int>(kTabs.size(), 0));
    EXPECT_TRUE(Contents(library).empty());
}

// The same edit, ended each way: OK takes the working copy with the IDs it
// gave; Cancel, Escape and closing the window leave the library as it was.
// Items of types no tab shows are part of the copy and survive either way.
TEST_F(LocalSheetTest, OnlyOkCommitsTheWorkingCopyAndItemsNoTabShowsSurvive)
{
    // Each ending, paired with the value Config must return for it.
    struct Case {
        const char* how;
        std::function<void(SheetView&)> end;
        BOOL expected;
    };
    const std::vector<Case> cases = {
        {"OK", [](SheetView& s) { s.ClickButton(IDOK); }, TRUE},
        {"Cancel", [](SheetView& s) { s.ClickButton(IDCANCEL); }, FALSE},
        {"Escape", [](SheetView& s) { QTest::keyClick(s.Widget(), Qt::Key_Escape); }, FALSE},
        {"closing the window", [](SheetView& s) { s.Widget()->close(); }, FALSE},
    };
    const std::string file = m_scratch.Write("new.ico", "new icon bytes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CZELKestrum library;
        // These items get IDs 0x80000000, 0x80000001 and 0x80000002 in the order they are added.
        // Types 0 and 9 appear on no tab.
        AddLibraryItem(library, 0, "Untyped", "", "zero");
        AddLibraryItem(library, RESTYPE_ICON, "Icon", "", "icon");
        AddLibraryItem(library, 9, "Future type", "", "nine");
        const std::vector<std::string> before = Contents(library);
        // Pointer kept so the test can tell whether the library's own item objects were replaced.
        CZELResItem* const untypedBefore = library.GetResItem(0x80000000);

        const BOOL result = RunConfig([&] { return library.Config(); },
                                      [&](SheetView& sheet) {
                                          AddIcon(sheet, file, "Added");
                                          // A removal in the working copy too.
                                          ClickRow(sheet.Page(), 0);
                                          Answering({ClickBoxButton("Yes")},
                                                    [&] { Click(sheet.Page(), IDC_BTN_REMOVE); });
                                          c.end(sheet);
                                      },
                                      IDCANCEL);
        EXPECT_EQ(result, c.expected);
        if (c.expected) {
            // After OK, the icon 0x80000001 is gone and the added icon gets 0x80000003. That is
            // the next ID after the highest, so the removed one is not reused. Both untyped items
            // survive.
            EXPECT_EQ(Contents(library), (std::vector<std::string>{"0x80000000|0|Untyped|zero",
                                                                   "0x80000002|9|Future type|nine",
                                                                   "0x80000003|2|Added|new icon bytes"}));
            // OK swaps in the working copy, so even untouched items are new objects.
            EXPECT_NE(library.GetResItem(0x80000000), untypedBefore) << "every item is a copy now";
        } else {
            EXPECT_EQ(Contents(library), before);
            EXPECT_EQ(library.GetResItem(0x80000000), untypedBefore) << "the library's own items stay";
        }
    }
}

class SharedSheetTest : public ::testing::Test {
protected:
    // m_beside is built before m_db by declaration order, so it starts unlinked and is linked in
    // the body once the database exists. m_raw likewise needs m_db built first.
    SharedSheetTest() : m_beside(nullptr)
    {
        TestApplication();
        m_beside.LinkTo(m_db.Path());
    }

    DatabaseBeside m_beside;
    ResourceDatabase m_db;
    RawDb m_raw = m_db.Raw();
    ScratchFolder m_scratch;
};

TEST_F(SharedSheetTest, OneCloseButtonAndTrueHoweverItCloses)
{
    struct Case {
        const char* how;
        std::function<void(SheetView&)> end;
    };
    const std::vector<Case> cases = {
        {"Close", [](SheetView& s) { s.ClickButton(IDCANCEL); }},
        {"Escape", [](SheetView& s) { QTest::keyClick(s.Widget(), Qt::Key_Escape); }},
        {"closing the window", [](SheetView& s) { s.Widget()->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> titles;
        std::string closeText, caption;
        bool okShown = true, closeShown = false, applyEnabled = true;
        const BOOL result = RunConfig(CSharedKestrum::Config,
                                      [&](SheetView& sheet) {
                                          titles = sheet.TabTitles();
                                          caption = sheet.Widget()->windowTitle().toStdString();
                                          // A missing OK button counts the same as a hidden one.
                                          okShown = sheet.Button(IDOK) && sheet.Button(IDOK)->isVisible();
                                          closeShown = sheet.Button(IDCANCEL)->isVisible();
                                          // The mnemonic marker is removed before the caption is
                                          // compared.
                                          closeText = sheet.Button(IDCANCEL)->text().remove('&').toStdString();
                                          applyEnabled = sheet.Button(ID_APPLY_NOW)->isEnabled();
                                          c.end(sheet);
                                      },
                                      IDCANCEL);
        EXPECT_TRUE(result);
        EXPECT_EQ(titles, kTabs);
        EXPECT_EQ(caption, "Resource config");
        EXPECT_FALSE(okShown);
        EXPECT_TRUE(closeShown);
        EXPECT_EQ(closeText, "Close");
        EXPECT_FALSE(applyEnabled);
    }
}

// What the sheet writes is in the database at once and stays after Close;
// an item a CSharedKestrum read before the sheet stays in its cache as it
// was read.
TEST_F(SharedSheetTest, WritesStayAfterCloseAndALibrarysCacheKeepsWhatItRead)
{
    // Both rows are inserted directly, and the shared library reads them into its cache before the
    // sheet opens.
    const long long changed = m_raw.Insert({0, "Before", RESTYPE_ICON, "", std::vector<unsigned char>{'o', 'l', 'd'}});
    const long long removed = m_raw.Insert({0, "Doomed", RESTYPE_ICON, "", std::vector<unsigned char>{'d'}});
    CSharedKestrum shared;
    ASSERT_TRUE(shared.ChangeDatabase(m_db.Path().c_str()));
    CZELResItem* cachedChanged = shared.GetResItem(static_cast<DWORD>(changed));
    CZELResItem* cachedRemoved = shared.GetResItem(static_cast<DWORD>(removed));
    ASSERT_TRUE(cachedChanged && cachedRemoved);

    const std::string file = m_scratch.Write("added.ico", "added bytes");
    const BOOL result = RunConfig(CSharedKestrum::Config,
                                  [&](SheetView& sheet) {
                                      CWnd& page = sheet.Page();
                                      ClickRow(page, 0);
                                      Answering({[&](QWidget* w) {
                                                    CWnd& dlg = *CWnd::FromHandle(afx::internal::HandleOf(w));
                                                    auto* box = qobject_cast<QLineEdit*>(Control(dlg, IDC_EDIT_NAME));
                                                    box->setFocus();
                                                    // Selecting all first makes the typed name replace
                                                    // the old one.
                                                    box->selectAll();
                                                    QTest::keyClicks(box, "After");
                                                    Click(dlg, IDOK);
                                                }},
                                                [&] { Click(page, IDC_BTN_MODIFY); });
                                      ClickRow(page, 1);
                                      Answering({ClickBoxButton("Yes")}, [&] { Click(page, IDC_BTN_REMOVE); });
                                      AddIcon(sheet, file, "Added");
                                  },
                                  IDCANCEL);
    EXPECT_TRUE(result);
    EXPECT_EQ(m_raw.Column(changed, "NAME"), "After");
    // Only the name was edited, so the stored 3-byte content is unchanged.
    EXPECT_EQ(m_raw.Column(changed, "CONTENT"), "<3 bytes>") << "no new file: the content stays";
    EXPECT_EQ(m_raw.Count(), 2) << "one removed, one added";
    EXPECT_EQ(m_raw.IdsWhere("NAME = 'Added'").size(), 1u);

    // The cache still returns the same objects, with the names they were read with, even for the
    // removed row.
    EXPECT_EQ(shared.GetResItem(static_cast<DWORD>(changed)), cachedChanged);
    EXPECT_EQ(cachedChanged->GetName(), "Before");
    EXPECT_EQ(shared.GetResItem(static_cast<DWORD>(removed)), cachedRemoved);
    EXPECT_EQ(cachedRemoved->GetName(), "Doomed");
}

} // namespace
