// The finder as a host uses it: a class derived from CAbstractFinder the way
// a host derives one, run modally on the offscreen platform over a library
// and the Resource.mdb beside this test program, and driven as a person
// would (clicks, typing, Enter); the modal dialogs it opens are answered
// from inside the test.
//
// Items the finder fetches from the database are its to free, a library's
// never: the sanitizer build runs these tests with leak detection, and uses
// the library's items after the finder is done with them.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "afx/ui/wnd_p.h"
#include "kestrum/kestrum.h"
#include "kestrum/res/resource.h"
#include "tests/support/database_beside.h"
#include "tests/support/dialog_driving.h"
#include "tests/support/library_items.h"
#include "tests/support/modal.h"
#include "tests/support/postgresql_server.h"
#include "tests/support/recording_browser.h"
#include "tests/support/recording_program.h"
#include "tests/support/rendering.h"
#include "tests/support/resource_db.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_registry.h"

namespace {

// A host's finder: it lists one type (icons unless told otherwise), maps
// "Preview..." to PreView, and notes what OnSelectItem is told.
class CTestFinder : public CAbstractFinder {
public:
    // The type defaults to icons; the library pointer and the ID in use go straight to the base
    // class. The ID may name no row at all (the tests pass 7, 999 or 77).
    CTestFinder(CZELKestrum* pLib, DWORD dwSelectedID, DWORD dwType = RESTYPE_ICON)
        : CAbstractFinder(pLib, dwSelectedID), m_dwType(dwType)
    {
    }

    // One call of OnSelectItem: the ID, what GetSelectedID said meanwhile,
    // and the name its row showed then.
    struct Selection {
        // The ID that OnSelectItem was given.
        DWORD dwID;
        // GetSelectedID at the moment of the call. The base class has not yet taken the new ID
        // then, so a first click on ID 11 in a finder opened with 5 records 11 with 5 here.
        DWORD dwSelectedBefore;
        // The Name column of the row whose item data is the ID. It is "<no row>" when no row holds
        // it, and empty when the call comes during the fill, before the row has its text.
        std::string name;
        // The defaulted equality lets EXPECT_EQ compare whole vectors of selections, with PrintTo
        // below giving readable failures.
        bool operator==(const Selection&) const = default;
    };
    // Appended in call order, one entry per OnSelectItem. Tests clear it between steps to see what
    // a single click reported.
    std::vector<Selection> selections;
    // Run from OnInit when set, so a test can act inside the finder before its first fill.
    std::function<void(CTestFinder&)> onInit;

    // Frees the last icon ShowIcon put in the icon area. The static control does not free it,
    // because ShowIcon takes the icon back with each SetIcon.
    ~CTestFinder() override { DestroyIcon(m_hIcon); }

    // Shows the icon of each row selected in the icon area, as a host's
    // icon finder does.
    bool showIcons = false;

    // These accessors expose the base's protected list, keyword filter and GetResItem to the
    // tests.
    CListCtrl& List() { return m_listRes; }
    const CString& Keyword() const { return m_strKeyword; }
    CZELResItem* Fetch(DWORD dwID) { return GetResItem(dwID); }

protected:
    // The type this finder lists. The base class, used underived, asks for type 0.
    DWORD GetResourceType() override { return m_dwType; }
    // Runs in the base's selection handling. It searches the current rows by item data rather than
    // trusting the row index, so it also works while the list is still filling.
    void OnSelectItem(DWORD dwID) override
    {
        std::string name = "<no row>";
        // All rows are searched; if two rows carried the same ID, the later row's name would be
        // kept.
        for (int i = 0; i < m_listRes.GetItemCount(); ++i) {
            if (m_listRes.GetItemData(i) == dwID)
                name = m_listRes.GetItemText(i, 1).GetString();
        }
        // Calling GetSelectedID here shows whether the base updates its ID before or after telling
        // the subclass.
        selections.push_back({dwID, GetSelectedID(), name});
        // Only the render test and the PostgreSQL test set showIcons, and both give their rows
        // real icon bytes.
        if (showIcons)
            ShowIcon(dwID);
    }
    void OnInit() override
    {
        if (onInit)
            onInit(*this);
    }
    // Reached only through this class's message map entry. The base class's own Preview button
    // does nothing, as TheBaseClassPreviewButtonDoesNothing checks.
    void OnBtnPreview() { PreView(); }

    // The map below chains to CAbstractFinder's, so every other button keeps the base's handling.
    DECLARE_MESSAGE_MAP()

private:
    // Loads the icon before any delete. Items fetched from the database belong to the caller, but
    // library items (IDs with the top bit set, as AddItem returns them from 0x80000000 up) stay
    // the library's. The icon swapped out of the static control is destroyed, and the new one is
    // kept for the destructor.
    void ShowIcon(DWORD dwID)
    {
        CZELResItem* pItem = GetResItem(dwID);
        HICON hIcon = pItem ? pItem->LoadIcon(0, 0) : nullptr;
        // A library item deleted here would be freed twice, once here and once when the library
        // frees it, and the sanitizer build would report it.
        if (!(dwID & 0x80000000))
            delete pItem;
        // SetIcon hands back the icon it replaces, so each call frees the one shown before.
        DestroyIcon(m_staticIcon.SetIcon(hIcon));
        m_hIcon = hIcon;
    }

    // Returned by GetResourceType; fixed for the finder's life.
    DWORD m_dwType;
    HICON m_hIcon = nullptr;
};

// Adds only the Preview button. All other commands fall through to CAbstractFinder's map.
BEGIN_MESSAGE_MAP(CTestFinder, CAbstractFinder)
    ON_BN_CLICKED(IDC_BTN_PREVIEW, &CTestFinder::OnBtnPreview)
END_MESSAGE_MAP()

void PrintTo(const CTestFinder::Selection& s, std::ostream* os)
{
    *os << "{" << s.dwID << ", before " << s.dwSelectedBefore << ", \"" << s.name << "\"}";
}

// Reads the whole file as binary. A file that cannot be opened yields an empty string, not an
// error.
std::string FileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns text into the byte vector that a database row's content takes.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Each test gets its own database, raw handle, library and DatabaseBeside. The database beside the
// program is linked only when a test calls UseDatabase, so tests that leave it out run with no
// database.
class FinderTest : public ::testing::Test {
protected:
    // TestApplication runs in the constructor body, after all members are built, and before any
    // finder is made in a test.
    FinderTest() : m_beside(nullptr) { TestApplication(); }

    // The database beside the program is the fixture's.
    void UseDatabase() { m_beside.LinkTo(m_db.Path()); }

    // A row of the fixture's database (id 0: the database chooses); its ID.
    long long Row(std::optional<std::string> name, int type, std::optional<std::string> keyword,
                  std::vector<unsigned char> content, long long id = 0)
    {
        // Returns the row's ID, which is either the one passed in or, for id 0, the one the
        // database assigned.
        return m_raw.Insert({id, std::move(name), type, std::move(keyword), std::move(content)});
    }

    // Returns the library's ID for the new item. These IDs count across all types: an icon, then a
    // cursor, then an icon get 0x80000000, 0x80000001 and 0x80000002.
    DWORD AddItem(DWORD dwType, const char* name, const char* keyword, const std::string& content = "item")
    {
        return AddLibraryItem(m_library, dwType, name, keyword, content);
    }

    // Runs the finder; act sees it open and ends it (or it is cancelled
    // after act). Boxes that show while it fills, before it is shown, are
    // answered by m_before.
    INT_PTR Run(CAbstractFinder& finder, const std::function<void(QWidget*)>& act)
    {
        // Handlers run in the order dialogs appear. The boxes shown during the fill come before
        // the finder itself, so m_before is queued first.
        ModalScript script;
        for (const ModalScript::Handler& before : m_before)
            script.Then(before);
        script.Then([&](QWidget* w) {
            act(w);
            // If act already ended the finder or never got it up, no EndDialog is needed.
            // Otherwise the Cancel makes DoModal return instead of waiting forever.
            if (w->isVisible()) // not ended by act
                finder.EndDialog(IDCANCEL);
        });
        const INT_PTR result = finder.DoModal();
        // Fails when a queued handler never saw its dialog, for example an expected database error
        // box that did not show.
        EXPECT_TRUE(script.Done()) << script.Handled() << " dialogs were answered";
        // The handlers in m_before apply to one Run only, so a test running several finders queues
        // them again for each.
        m_before.clear();
        return result;
    }

    DatabaseBeside m_beside;
    ResourceDatabase m_db;
    // Initialised from m_db, which is declared just above it; moving m_raw above m_db would use it
    // before it is built.
    RawDb m_raw = m_db.Raw();
    CZELKestrum m_library;
    // Handlers for dialogs that show before the finder does (a box while it
    // fills), for the next Run.
    std::vector<ModalScript::Handler> m_before;
};

// Rows of the listed type come first in ascending ID order (42 before 1000), then the library's
// items of that type. Cursors from either source are left out.
TEST_F(FinderTest, DatabaseRowsOfTheTypeStandAboveTheLibrarysItems)
{
    UseDatabase();
    Row("Globe", RESTYPE_ICON, "world", Bytes("g"), 42);
    Row("Arrow", RESTYPE_CURSOR, "pointer", Bytes("a"), 43);
    Row("Star", RESTYPE_ICON, "sky", Bytes("s"), 1000);
    const DWORD first = AddItem(RESTYPE_ICON, "Logo", "brand");
    AddItem(RESTYPE_CURSOR, "Hand", "pointer");
    const DWORD third = AddItem(RESTYPE_ICON, "Badge", "");
    // The library cursor between the two icons takes 0x80000001, which is why the third item is
    // 0x80000002.
    ASSERT_EQ(first, 0x80000000u);
    ASSERT_EQ(third, 0x80000002u);

    // ID 7 is neither a database row nor a library item, so nothing is selected at the start.
    CTestFinder finder(&m_library, 7);
    std::vector<std::string> rows;
    std::vector<DWORD> data;
    Run(finder, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Find resouce");
        rows = Rows(finder);
        for (int i = 0; i < finder.List().GetItemCount(); ++i)
            data.push_back(static_cast<DWORD>(finder.List().GetItemData(i)));
    });
    // Rows gives "ID|Name|Keyword", with library IDs in hex and database IDs in decimal. A missing
    // keyword shows as an empty column.
    EXPECT_EQ(rows, (std::vector<std::string>{"42|Globe|world", "1000|Star|sky", "0x80000000|Logo|brand",
                                              "0x80000002|Badge|"}));
    // Each row's item data is the resource ID itself, which is what OnSelectItem and GetResItem
    // receive.
    EXPECT_EQ(data, (std::vector<DWORD>{42, 1000, 0x80000000, 0x80000002}));
}

TEST_F(FinderTest, TheListHasItsColumnsStylesAndRowIcon)
{
    UseDatabase();
    Row("Globe", RESTYPE_ICON, "world", Bytes("g"));
    CTestFinder finder(&m_library, 0);
    Run(finder, [&](QWidget*) {
        CListCtrl& list = finder.List();
        // The extended list style is compared as the raw value the finder sets.
        EXPECT_EQ(list.GetExtendedStyle(), 0x21u);
        QTableView* view = ViewOf(finder);
        // Title and width of each of the three columns, in order.
        const std::vector<std::pair<QString, int>> columns = {{"ID", 50}, {"Name", 70}, {"Keyword", 150}};
        ASSERT_EQ(view->model()->columnCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString(), columns[i].first);
            EXPECT_EQ(list.GetColumnWidth(i), columns[i].second);
            EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                          Qt::AlignHorizontal_Mask,
                      Qt::AlignLeft);
        }
        CImageList* images = list.GetImageList(LVSIL_SMALL);
        ASSERT_NE(images, nullptr);
        // A single database icon row gives a single image in the small image list.
        EXPECT_EQ(images->GetImageCount(), 1);
        // The row shows the icon: a picture beside its ID text.
        EXPECT_FALSE(view->model()->data(view->model()->index(0, 0), Qt::DecorationRole).isNull());
    });
}

// Database rows match when the keyword appears in their name or keyword, ignoring case; NULL name
// or keyword simply fails to match. Library items are listed whatever is typed.
TEST_F(FinderTest, TheKeywordPicksDatabaseRowsByNameOrKeywordIgnoringCase)
{
    UseDatabase();
    Row("One", RESTYPE_ICON, "xxabcxx", Bytes("1"), 1);
    Row("Big Abc thing", RESTYPE_ICON, std::nullopt, Bytes("2"), 2);
    Row(std::nullopt, RESTYPE_ICON, "ABCD", Bytes("3"), 3);
    Row(std::nullopt, RESTYPE_ICON, std::nullopt, Bytes("4"), 4);
    Row("other", RESTYPE_ICON, "zzz", Bytes("5"), 5);
    AddItem(RESTYPE_ICON, "Local", "nothing like it");

    struct Case {
        QString typed;
        std::vector<std::string> rows;
    };
    // Typing "ABC" matches 1 through "xxabcxx", 2 through "Big Abc thing" and 3 through "ABCD".
    // Row 4 has neither field and row 5 has neither text. The empty keyword lists every row.
    const std::vector<Case> cases = {
        {"ABC", {"1|One|xxabcxx", "2|Big Abc thing|", "3||ABCD", "0x80000000|Local|nothing like it"}},
        {"zZ", {"5|other|zzz", "0x80000000|Local|nothing like it"}},
        {"no such words", {"0x80000000|Local|nothing like it"}},
        {"", {"1|One|xxabcxx", "2|Big Abc thing|", "3||ABCD", "4||", "5|other|zzz", "0x80000000|Local|nothing like it"}},
    };
    CTestFinder finder(&m_library, 0);
    std::map<QString, std::vector<std::string>> seen;
    std::map<QString, std::string> filters;
    bool stayedOpen = true;
    Run(finder, [&](QWidget* w) {
        seen["at start"] = Rows(finder);
        for (const Case& c : cases) {
            // Enter in the keyword box runs Query, the default button.
            TypeKeyword(finder, c.typed);
            QCoreApplication::processEvents();
            // Enter must run Query without ending the dialog as OK would, so visibility is checked
            // after every case.
            stayedOpen = stayedOpen && w->isVisible();
            seen[c.typed] = Rows(finder);
            // The filter the finder holds after each query, recorded so the lower-casing can be
            // checked below.
            filters[c.typed] = finder.Keyword().GetString();
        }
        // The box keeps what was typed; the filter is held in lower case.
        TypeKeyword(finder, "ABC");
        EXPECT_EQ(qobject_cast<QLineEdit*>(Control(finder, IDC_EDIT_KEYWORD))->text(), "ABC");
        EXPECT_EQ(finder.Keyword(), "abc");
    });
    EXPECT_TRUE(stayedOpen) << "Enter in the keyword box keeps the finder open";
    // The first fill uses no filter, so it shows the same rows as an empty keyword.
    EXPECT_EQ(seen["at start"], cases.back().rows);
    for (const Case& c : cases)
        EXPECT_EQ(seen[c.typed], c.rows) << c.typed.toStdString();
    // The filter is the typed text lower-cased: "zZ" is held as "zz".
    EXPECT_EQ(filters["zZ"], "zz");
}

TEST_F(FinderTest, TheRowOfTheIdInUseIsSelectedWithoutScrollingOrFocus)
{
    UseDatabase();
    // IDs 1 to 60, in order, so ID 55 sits at row index 54. The library item comes after all sixty
    // database rows, at index 60.
    for (int i = 1; i <= 60; ++i)
        Row("row " + std::to_string(i), RESTYPE_ICON, std::nullopt, Bytes("r"), i);
    const DWORD local = AddItem(RESTYPE_ICON, "Local", "");

    struct Case {
        const char* what;
        DWORD dwID;
        int selectedRow; // -1: none
    };
    const std::vector<Case> cases = {
        {"a database row far down", 55, 54},
        {"a library item", local, 60},
        {"no resource", 999, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestFinder finder(&m_library, c.dwID);
        // -2 is not a value GetNextItem or GetTopIndex returns, so a value left unset would show.
        int selected = -2, focused = -2, top = -2;
        const INT_PTR result = Run(finder, [&](QWidget*) {
            selected = finder.List().GetNextItem(-1, LVNI_SELECTED);
            focused = finder.List().GetNextItem(-1, LVNI_FOCUSED);
            top = finder.List().GetTopIndex();
            Click(finder, IDOK); // without touching the list
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(selected, c.selectedRow);
        // The finder selects the row but gives it neither focus nor a scroll: the top row stays 0
        // even for row 54.
        EXPECT_EQ(focused, -1);
        EXPECT_EQ(top, 0);
        // OK with the list untouched keeps the constructor's ID, including 999, which names no
        // row.
        EXPECT_EQ(finder.GetSelectedID(), c.dwID);
        if (c.selectedRow >= 0) {
            // Told while the fill was under way, before the row had its name.
            EXPECT_EQ(finder.selections, (std::vector<CTestFinder::Selection>{{c.dwID, c.dwID, ""}}));
        } else {
            EXPECT_TRUE(finder.selections.empty());
        }
    }
}

// When the selection moves from row 0 to row 1, the finder reports the row losing selection (11)
// before the row gaining it (12). A click below the rows clears the list's selection, reports 12
// again, and keeps 12 as the ID.
TEST_F(FinderTest, ClicksTellTheLosingRowFirstAndTheEmptyAreaKeepsTheLastId)
{
    UseDatabase();
    Row("first", RESTYPE_ICON, std::nullopt, Bytes("1"), 11);
    Row("second", RESTYPE_ICON, std::nullopt, Bytes("2"), 12);
    CTestFinder finder(&m_library, 5);
    std::vector<CTestFinder::Selection> afterFirst, afterSecond;
    DWORD idAfterSecond = 0, idAfterEmpty = 0;
    int selectedAfterEmpty = 0;
    const INT_PTR result = Run(finder, [&](QWidget*) {
        ClickRow(finder, 0);
        afterFirst = finder.selections;
        finder.selections.clear();
        ClickRow(finder, 1);
        afterSecond = finder.selections;
        idAfterSecond = finder.GetSelectedID();
        finder.selections.clear();
        QTest::mouseClick(ViewOf(finder)->viewport(), Qt::LeftButton, {}, BelowTheRows(finder));
        idAfterEmpty = finder.GetSelectedID();
        selectedAfterEmpty = finder.List().GetNextItem(-1, LVNI_SELECTED);
        Click(finder, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(afterFirst, (std::vector<CTestFinder::Selection>{{11, 5, "first"}}));
    // The second click's first entry has 11 both as the ID and as the ID before it, so the losing
    // row is reported after the base already holds its ID.
    EXPECT_EQ(afterSecond, (std::vector<CTestFinder::Selection>{{11, 11, "first"}, {12, 11, "second"}}));
    EXPECT_EQ(idAfterSecond, 12u);
    EXPECT_EQ(finder.selections, (std::vector<CTestFinder::Selection>{{12, 12, "second"}}));
    EXPECT_EQ(selectedAfterEmpty, -1);
    EXPECT_EQ(idAfterEmpty, 12u);
    EXPECT_EQ(finder.GetSelectedID(), 12u) << "Cancel leaves the ID as the list last reported it";
}

// A double click ends with OK whether it lands on a row, below the rows, or in an empty list.
TEST_F(FinderTest, ADoubleClickAnywhereInTheListEndsWithOk)
{
    UseDatabase();
    Row("first", RESTYPE_ICON, std::nullopt, Bytes("1"), 21);
    Row("second", RESTYPE_ICON, std::nullopt, Bytes("2"), 22);

    CTestFinder onRow(&m_library, 0);
    EXPECT_EQ(Run(onRow, [&](QWidget*) { QTest::mouseDClick(ViewOf(onRow)->viewport(), Qt::LeftButton, {},
                                                             RowPoint(onRow, 1)); }),
              IDOK);
    EXPECT_EQ(onRow.GetSelectedID(), 22u);

    // Below the last row: the list is left with nothing selected, and the
    // finder ends with the ID the list last reported.
    CTestFinder below(&m_library, 21);
    bool keywordTaken = false;
    EXPECT_EQ(Run(below,
                  [&](QWidget*) {
                      // The text is set with no Enter, so no query runs. Only OK's handling can
                      // have copied it into the filter.
                      qobject_cast<QLineEdit*>(Control(below, IDC_EDIT_KEYWORD))->setText("typed");
                      QTest::mouseDClick(ViewOf(below)->viewport(), Qt::LeftButton, {}, BelowTheRows(below));
                      keywordTaken = below.Keyword() == "typed";
                  }),
              IDOK);
    EXPECT_EQ(below.GetSelectedID(), 21u);
    EXPECT_TRUE(keywordTaken) << "OK took the keyword box's text";

    // Nothing listed at all: still OK, with the constructor's ID.
    CTestFinder empty(&m_library, 77, RESTYPE_FLASH);
    EXPECT_EQ(Run(empty, [&](QWidget*) {
                  QTest::mouseDClick(ViewOf(empty)->viewport(), Qt::LeftButton, {}, QPoint(30, 60));
              }),
              IDOK);
    EXPECT_EQ(empty.GetSelectedID(), 77u);
}

// Rows added to the database after a fill show up only when Query runs again. Enter on the list
// triggers it and leaves the finder open.
TEST_F(FinderTest, EnterInTheListRunsQueryAndNewRowsShow)
{
    UseDatabase();
    Row("first", RESTYPE_ICON, std::nullopt, Bytes("1"), 31);
    CTestFinder finder(&m_library, 0);
    std::vector<std::string> before, after;
    bool open = false;
    Run(finder, [&](QWidget* w) {
        before = Rows(finder);
        // Inserted after the first fill; before shows only row 31.
        Row("added meanwhile", RESTYPE_ICON, "new", Bytes("2"), 32);
        ClickRow(finder, 0);
        QTest::keyClick(ViewOf(finder), Qt::Key_Return);
        QCoreApplication::processEvents();
        open = w->isVisible();
        after = Rows(finder);
    });
    EXPECT_EQ(before, std::vector<std::string>{"31|first|"});
    EXPECT_EQ(after, (std::vector<std::string>{"31|first|", "32|added meanwhile|new"}));
    EXPECT_TRUE(open);
}

// Row 0 is the database row 51 and row 1 is the library item. Save as writes each one's content
// bytes to the file named in the dialog.
TEST_F(FinderTest, SaveAsWritesTheLibrarysItemAndADatabaseRow)
{
    UseDatabase();
    Row("Globe", RESTYPE_ICON, std::nullopt, Bytes("database bytes"), 51);
    const DWORD local = AddItem(RESTYPE_ICON, "Logo", "", "library bytes");
    ScratchFolder scratch;
    const std::string fromRow = scratch.Dir() + "/from row.ico";
    const std::string fromLibrary = scratch.Dir() + "/from library.ico";

    CTestFinder finder(&m_library, 0);
    Run(finder, [&](QWidget*) {
        ClickRow(finder, 0);
        Answering({TypeFileName(QString::fromStdString(fromRow))}, [&] { Click(finder, IDC_BTN_SAVEAS); });
        ClickRow(finder, 1);
        Answering({TypeFileName(QString::fromStdString(fromLibrary))}, [&] { Click(finder, IDC_BTN_SAVEAS); });
    });
    EXPECT_EQ(FileContent(fromRow), "database bytes");
    EXPECT_EQ(FileContent(fromLibrary), "library bytes");
    // The library still holds the same item pointer at its head, so saving did not free or replace
    // the library's item.
    ASSERT_EQ(m_library.GetResItem(local), m_library.GetResList()->GetHead()) << "the library keeps its item";
    // Its data is still the 13 bytes of "library bytes" (7 + 1 + 5).
    EXPECT_EQ(m_library.GetResItem(local)->GetDataSize(), 13u);
}

// With no row selected, Save as opens no dialog. Cancelling the dialog writes nothing, so exactly
// one dialog is counted.
TEST_F(FinderTest, SaveAsWithoutASelectionOrCancelledWritesNothing)
{
    UseDatabase();
    Row("Globe", RESTYPE_ICON, std::nullopt, Bytes("database bytes"), 51);
    CTestFinder finder(&m_library, 0);
    int dialogs = 0;
    const ModalScript::Handler cancel = [&](QWidget* w) {
        ++dialogs;
        QTest::keyClick(w, Qt::Key_Escape);
    };
    Run(finder, [&](QWidget*) {
        Click(finder, IDC_BTN_SAVEAS); // nothing selected: no dialog
        ClickRow(finder, 0);
        Answering({cancel}, [&] { Click(finder, IDC_BTN_SAVEAS); });
    });
    EXPECT_EQ(dialogs, 1);
}

// The row is deleted after it was selected. Preview then starts no browser, and Save as asks to
// replace the existing file, reports the failed read, and leaves the target's old bytes.
TEST_F(FinderTest, ARowDeletedBySomeoneElseIsNeitherSavedNorPreviewed)
{
    UseDatabase();
    const long long id = Row("Globe", RESTYPE_ICON, std::nullopt, Bytes("database bytes"), 61);
    ScratchFolder scratch;
    TestRegistry registry(scratch);
    RecordingProgram browser(scratch.Folder("browser"));
    // The registry names the recording program as the browser, so any launch Preview makes would
    // be recorded.
    registry.NameBrowser("@=\"" + browser.Path() + "\"");
    const std::string target = scratch.Write("kept.ico", "old bytes");

    CTestFinder finder(&m_library, 0);
    SeenBox replace, told;
    Run(finder, [&](QWidget*) {
        ClickRow(finder, 0);
        m_raw.Exec("DELETE FROM RESTABLE WHERE ID=" + std::to_string(id));
        Click(finder, IDC_BTN_PREVIEW);
        Answering({TypeFileName(QString::fromStdString(target)), ClickBoxButton("Yes", &replace),
                   ClickBoxButton("OK", &told)},
                  [&] { Click(finder, IDC_BTN_SAVEAS); });
    });
    EXPECT_NE(replace.text.find("already exists"), std::string::npos) << replace.text;
    EXPECT_EQ(told.text, "The resource could not be read; nothing was saved.");
    EXPECT_EQ(FileContent(target), "old bytes");
    EXPECT_EQ(browser.Launches().size(), 0u);
}

// Preview does nothing without a selection. It launches once for the database row and once for the
// library item. The launch order is not fixed, so the contents are compared sorted.
TEST_F(FinderTest, PreviewStartsTheBrowserOnTheLibrarysItemAndOnADatabaseRow)
{
    UseDatabase();
    Row("Movie", RESTYPE_FLASH, std::nullopt, Bytes("row movie"), 71);
    AddItem(RESTYPE_FLASH, "Local movie", "", "library movie");
    RecordingBrowser browser;

    CTestFinder finder(&m_library, 0, RESTYPE_FLASH);
    Run(finder, [&](QWidget*) {
        Click(finder, IDC_BTN_PREVIEW); // nothing selected: nothing starts
        ClickRow(finder, 0);
        Click(finder, IDC_BTN_PREVIEW);
        ClickRow(finder, 1);
        Click(finder, IDC_BTN_PREVIEW);
    });
    std::vector<RecordingProgram::Launch> launches = browser.WaitForLaunches(2);
    ASSERT_EQ(launches.size(), 2u);
    std::vector<std::string> contents;
    for (const RecordingProgram::Launch& launch : launches)
        contents.push_back(launch.content);
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"library movie", "row movie"}));
    // The library item stays in the library, with its name, after it has been previewed.
    ASSERT_NE(m_library.GetResItem(0x80000000), nullptr);
    EXPECT_EQ(m_library.GetResItem(0x80000000)->GetName(), "Local movie");
}

// The base finder lists only type-0 rows, so neither the icon row nor the library icon appears.
// Selection still works, but Preview launches nothing.
TEST_F(FinderTest, TheBaseClassPreviewButtonDoesNothing)
{
    UseDatabase();
    Row("Nothing", 0, std::nullopt, Bytes("x"), 81);
    Row("Icon", RESTYPE_ICON, std::nullopt, Bytes("x"), 82);
    AddItem(RESTYPE_ICON, "Local icon", "");
    ScratchFolder scratch;
    TestRegistry registry(scratch);
    RecordingProgram browser(scratch.Folder("browser"));
    registry.NameBrowser("@=\"" + browser.Path() + "\"");

    // Not derived: it asks for type 0, which only a row of type 0 has.
    CAbstractFinder finder(&m_library, 0);
    std::vector<std::string> rows;
    Run(finder, [&](QWidget*) {
        rows = Rows(finder);
        ClickRow(finder, 0);
        Click(finder, IDC_BTN_PREVIEW);
    });
    EXPECT_EQ(rows, std::vector<std::string>{"81|Nothing|"});
    EXPECT_EQ(finder.GetSelectedID(), 81u);
    // Gives any launch time to reach the recording program before checking that there was none.
    QTest::qWait(200);
    EXPECT_EQ(browser.Launches().size(), 0u);
}

// With no database, an error box shows before the finder appears and again at each Query. The
// library item stays listed throughout.
TEST_F(FinderTest, AMissingDatabaseShowsTheBoxAtEveryFillAndTheLibraryStays)
{
    // No Resource.mdb beside the program.
    AddItem(RESTYPE_ICON, "Logo", "brand");
    SeenBox first, second, third;
    // The first box appears during the fill, before the finder is shown, so it is answered through
    // m_before.
    m_before.push_back(ClickBoxButton("OK", &first));
    CTestFinder finder(&m_library, 0);
    std::vector<std::string> rowsAtStart, rowsAfterQuery, rowsOnceThere;
    Run(finder, [&](QWidget*) {
        rowsAtStart = Rows(finder);
        Answering({ClickBoxButton("OK", &second)}, [&] { Click(finder, IDC_BTN_QUERY); });
        rowsAfterQuery = Rows(finder);
        // The database arrives; the finder keeps the recordset that failed
        // to open, and so keeps failing.
        UseDatabase();
        Row("Globe", RESTYPE_ICON, std::nullopt, Bytes("g"));
        Answering({ClickBoxButton("OK", &third)}, [&] { Click(finder, IDC_BTN_QUERY); });
        rowsOnceThere = Rows(finder);
    });
    // rfind with position 0 checks that the text starts with the prefix.
    EXPECT_EQ(first.text.rfind("Database error.\n", 0), 0u) << first.text;
    EXPECT_GT(first.text.size(), std::string("Database error.\n").size()) << "the error's description follows";
    EXPECT_EQ(first.icon, QMessageBox::NoIcon);
    EXPECT_EQ(first.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(second.text.rfind("Database error.\n", 0), 0u) << second.text;
    EXPECT_EQ(third.text.rfind("Database error.\n", 0), 0u) << third.text;
    const std::vector<std::string> library = {"0x80000000|Logo|brand"};
    EXPECT_EQ(rowsAtStart, library);
    EXPECT_EQ(rowsAfterQuery, library);
    EXPECT_EQ(rowsOnceThere, library);
}

// During OnInit the database has not been read yet, so fetching row 91 gives null while the
// library item is already found. After the fill the same row is found.
TEST_F(FinderTest, GetResItemBeforeTheFirstFillFindsOnlyTheLibrarysItems)
{
    UseDatabase();
    Row("Globe", RESTYPE_ICON, std::nullopt, Bytes("g"), 91);
    const DWORD local = AddItem(RESTYPE_ICON, "Logo", "");
    CTestFinder finder(&m_library, 0);
    // A non-null marker, so a null afterwards shows that the fetch ran and returned null.
    CZELResItem* rowAtInit = reinterpret_cast<CZELResItem*>(1);
    CZELResItem* itemAtInit = nullptr;
    CZELResItem* rowLater = nullptr;
    finder.onInit = [&](CTestFinder& f) {
        rowAtInit = f.Fetch(91);
        itemAtInit = f.Fetch(local);
    };
    bool finderCameFirst = false;
    Run(finder, [&](QWidget* w) {
        // A box shown before the finder would reach this handler first, since it is the first one
        // queued.
        finderCameFirst = qobject_cast<QMessageBox*>(w) == nullptr; // no box before it
        rowLater = finder.Fetch(91);
    });
    EXPECT_TRUE(finderCameFirst);
    EXPECT_EQ(rowAtInit, nullptr);
    EXPECT_EQ(itemAtInit, m_library.GetResItem(local));
    ASSERT_NE(rowLater, nullptr);
    EXPECT_EQ(rowLater->GetName(), "Globe");
    EXPECT_EQ(rowLater->GetDataSize(), 1u);
    delete rowLater; // a database item is the caller's
    // An ID no row has gives null.
    EXPECT_EQ(finder.Fetch(92), nullptr) << "no such row";
}

// With no library, the database rows are the whole list, and a library-style ID fetches nothing.
TEST_F(FinderTest, ANullLibraryListsTheDatabaseAlone)
{
    UseDatabase();
    Row("Globe", RESTYPE_ICON, std::nullopt, Bytes("g"), 95);
    CTestFinder finder(nullptr, 0x80000000);
    std::vector<std::string> rows;
    // The same non-null marker as above, so that null proves Fetch returned it.
    CZELResItem* local = reinterpret_cast<CZELResItem*>(1);
    Run(finder, [&](QWidget*) {
        rows = Rows(finder);
        local = finder.Fetch(0x80000000);
    });
    EXPECT_EQ(rows, std::vector<std::string>{"95|Globe|"});
    EXPECT_EQ(local, nullptr);
}

// A team's finder: the Resource.mdb beside the program is a data link file
// that names a database on a PostgreSQL server.
class FinderOnPostgreSQL : public FinderTest {
protected:
    // Skips when no server can be found. Otherwise it writes a data link file at the path beside
    // the program, naming the server database, in place of a Resource.mdb file.
    void SetUp() override
    {
        std::string whyNot;
        m_server = testpg::FindServer(&whyNot);
        if (!m_server)
            GTEST_SKIP() << whyNot;
        m_serverDb = std::make_unique<testpg::ServerResourceDatabase>(*m_server);
        // The link file is a header, a comment line, then the connection text.
        std::ofstream(m_beside.Path()) << "[oledb]\n; Everything after this line is an OLE DB initstring\n"
                                       << m_serverDb->ConnectionText() << "\n";
    }

    std::optional<testpg::Server> m_server;
    std::unique_ptr<testpg::ServerResourceDatabase> m_serverDb;
};

TEST_F(FinderOnPostgreSQL, FillsFromTheServerThroughTheLinkFileAndShowsTheChosenRowsIcon)
{
    const std::string icon = FileContent(std::string(KESTRUM_TEST_DATA) + "/icons/multi.ico");
    testpg::RawPg raw = m_serverDb->Raw();
    // The server assigns the IDs; they are kept to build the expected rows.
    const DWORD globe = static_cast<DWORD>(raw.Insert({0, "Globe", RESTYPE_ICON, "world", Bytes(icon)}));
    raw.Insert({0, "Arrow", RESTYPE_CURSOR, "world pointer", Bytes("a")});
    const DWORD star = static_cast<DWORD>(raw.Insert({0, "Star", RESTYPE_ICON, "sky", Bytes(icon)}));
    // A non-ASCII name, to check that it comes back unchanged through the server and the finder.
    const DWORD greeting =
        static_cast<DWORD>(raw.Insert({0, "Gr\u00FC\u00DFe", RESTYPE_ICON, "World map", Bytes(icon)}));
    AddItem(RESTYPE_ICON, "Logo", "brand");

    CTestFinder finder(&m_library, 0);
    finder.showIcons = true;
    std::vector<std::string> rows, filtered;
    CZELResItem* fetched = nullptr;
    const INT_PTR result = Run(finder, [&](QWidget*) {
        rows = Rows(finder);
        // "WORLD" keeps Globe ("world") and Grüße ("World map"). The cursor row is never listed,
        // and Star does not match. The library item stays.
        TypeKeyword(finder, "WORLD");
        QCoreApplication::processEvents();
        filtered = Rows(finder);
        // Row 1 of the filtered list is Grüße, whose icon showIcons then loads from the server's
        // bytes.
        ClickRow(finder, 1);
        fetched = finder.Fetch(greeting);
        Click(finder, IDOK);
    });
    const std::string globeRow = std::to_string(globe) + "|Globe|world";
    const std::string greetingRow = std::to_string(greeting) + "|Gr\u00FC\u00DFe|World map";
    EXPECT_EQ(rows, (std::vector<std::string>{globeRow, std::to_string(star) + "|Star|sky", greetingRow,
                                              "0x80000000|Logo|brand"}));
    EXPECT_EQ(filtered, (std::vector<std::string>{globeRow, greetingRow, "0x80000000|Logo|brand"}));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(finder.GetSelectedID(), greeting);
    EXPECT_EQ(finder.selections.back().dwID, greeting);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->GetName(), "Gr\u00FC\u00DFe");
    EXPECT_EQ(fetched->GetDataSize(), icon.size());
    delete fetched; // a database item is the caller's
}

// No database is linked, so the error box is answered first. The names checked are the controls'
// accessible names as a screen reader gets them.
TEST_F(FinderTest, AScreenReaderHearsEachControlsName)
{
    CTestFinder finder(&m_library, 0, RESTYPE_FLASH);
    m_before.push_back(ClickBoxButton("OK")); // no database here
    std::map<int, QString> names;
    Run(finder, [&](QWidget*) {
        for (int id : {IDC_EDIT_KEYWORD, IDC_BTN_QUERY, IDC_LIST_RES, IDC_PREVIEW_BOX, IDC_STATIC_ICON, IDC_BTN_SAVEAS,
                       IDC_BTN_PREVIEW, IDCANCEL, IDOK}) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(finder, id));
            names[id] = accessible ? accessible->text(QAccessible::Name) : "(none)";
        }
    });
    const std::map<int, QString> expected = {
        {IDC_EDIT_KEYWORD, "Keyword:"},   {IDC_BTN_QUERY, "Query"},         {IDC_LIST_RES, "List1"},
        {IDC_PREVIEW_BOX, "Preview"},     {IDC_STATIC_ICON, "Preview"},     {IDC_BTN_SAVEAS, "Save as..."},
        {IDC_BTN_PREVIEW, "Preview..."},  {IDCANCEL, "Cancel"},             {IDOK, "Ok"},
    };
    EXPECT_EQ(names, expected);
}

// The named icon file from the test data, as content bytes.
std::vector<unsigned char> TestIcon(const char* name)
{
    const std::string bytes = FileContent(std::string(KESTRUM_TEST_DATA) + "/icons/" + name);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The finder as a person sees it, with database rows and library items, one
// row picked and its icon shown, at 1x here and at 2x in a second run of
// this test: laid out alike, drawn sharp, kept as pictures to look at.
TEST(FinderRender, AtTwiceTheScaleTheLayoutIsTheSameAndThePixelsSharp)
{
    TestApplication();
    QImage image;
    Layout layout;
    QSize size;
    {
        // The test owns its database, so the scope ends by removing the link and the database.
        DatabaseBeside beside(nullptr);
        ResourceDatabase db;
        beside.LinkTo(db.Path());
        RawDb raw = db.Raw();
        const std::vector<std::pair<const char*, const char*>> rows = {
            {"Globe", "world earth"}, {"Arrow", "pointer"}, {"Star", "sky night"}, {"Printer", "office"}};
        for (const auto& [name, keyword] : rows)
            raw.Insert({0, name, RESTYPE_ICON, keyword, TestIcon("multi.ico")});
        CZELKestrum library;
        auto* item = new CZELResItem;
        item->SetType(RESTYPE_ICON);
        item->SetName("Company logo");
        item->SetKeyword("brand");
        const std::vector<unsigned char> icon = TestIcon("depth32_mask.ico");
        item->SetData(icon.data(), static_cast<DWORD>(icon.size()));
        library.AddResource(item);

        // ID 2 is the second inserted row, selected by the fill. showIcons draws its icon in the
        // picture.
        CTestFinder finder(&library, 2);
        finder.showIcons = true;
        ModalScript script;
        script.Then([&](QWidget* w) {
            // Typing "o" puts text in the keyword box before the picture is taken.
            QTest::keyClicks(Control(finder, IDC_EDIT_KEYWORD), "o");
            QCoreApplication::processEvents();
            // Grabbed while the dialog is still open, together with its size and every control's
            // geometry.
            image = w->grab().toImage();
            size = w->size();
            for (int id : {IDC_EDIT_KEYWORD, IDC_BTN_QUERY, IDC_LIST_RES, IDC_PREVIEW_BOX, IDC_STATIC_ICON,
                           IDC_BTN_SAVEAS, IDC_BTN_PREVIEW, IDCANCEL, IDOK})
                layout[id] = Control(finder, id)->geometry();
            // Ending the dialog from the script is what lets DoModal below return.
            finder.EndDialog(IDCANCEL);
        });
        finder.DoModal();
        // The fill's selection of ID 2 is the only OnSelectItem call, because the script clicks no
        // row.
        EXPECT_EQ(finder.selections.size(), 1u) << "the row of ID 2, selected by the fill";
    }
    // The finder, library and database are gone by now. The comparison uses only the grabbed
    // picture, the layout and the size.
    ExpectTheSameAtTwiceTheScale("finder", image, layout, size, 500);
}

} // namespace
