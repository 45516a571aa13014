// The resource pages driven as a person drives them, in both stores: in the
// local sheet (CZELKestrum::Config) on a library, committed with OK, and in
// the shared sheet (CSharedKestrum::Config) on the Resource.mdb beside this
// test program, closed with "Close". The modal dialogs the pages open (the
// item dialog, its file dialog, the boxes) are answered from inside the
// test; what the store holds afterwards is read from the library, or from
// the database through a connection of the test's own.
//
// Items the pages fetch from the database are theirs to free: the sanitizer
// build runs these tests with leak detection.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrum/kestrum.h"
#include "kestrum/res/resource.h"
#include "tests/support/config_sheets.h"
#include "tests/support/database_beside.h"
#include "tests/support/dialog_driving.h"
#include "tests/support/library_items.h"
#include "tests/support/modal.h"
#include "tests/support/postgresql_server.h"
#include "tests/support/recording_browser.h"
#include "tests/support/recording_program.h"
#include "tests/support/resource_db.h"
#include "tests/support/scratch_folder.h"

namespace {

using afx::internal::HandleOf;

// The parameter of PageTest: Local runs the sheet on m_library and reads results from it, Shared
// runs the shared sheet on the database linked beside the program and reads results through m_raw.
enum class Store { Local, Shared };

// The tabs, in the order of both sheets.
enum Tab { kIconTab, kCursorTab, kImageTab, kGifTab, kFlashTab, kVideoTab, kHtmlTab };

// Reads the whole file in binary mode; a path that cannot be opened gives an empty string, which
// is how a missing saved file shows up in the comparisons.
std::string FileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the text byte for byte, with no terminator, into the form the raw database inserts take
// as content.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Paths are relative to the KESTRUM_TEST_DATA folder; a missing file seeds an empty resource
// rather than failing here.
std::string TestData(const std::string& relative)
{
    return FileContent(std::string(KESTRUM_TEST_DATA) + "/" + relative);
}

// Wraps a dialog widget handed to a modal handler as a CWnd, so the Control and Click helpers can
// address its controls by ID.
CWnd& WindowOf(QWidget* w)
{
    return *CWnd::FromHandle(HandleOf(w));
}

// Focuses the box, selects all, deletes and types key by key, so the dialog sees the edit as
// keyboard input and anything it does on a change runs just as it would for a person.
void Replace(const CWnd& dlg, int nID, const QString& text)
{
    auto* box = qobject_cast<QLineEdit*>(Control(dlg, nID));
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// How a person answers the item dialog: what to type in place of the name
// and the keywords (null: leave them), whether to choose a file through
// Browse (or cancel the file dialog), something to do before OK, and
// whether to end with OK or Cancel. What the dialog showed on opening is
// noted.
struct ItemDialogAnswer {
    // Filled by the handler at the moment the dialog appears, before anything is typed, so it
    // records what the dialog opened with.
    struct Seen {
        QString name, keyword;
        bool okEnabled = false;
    };
    // No leaves Browse alone, Choose types the file name into the file dialog, Cancel closes the
    // file dialog with Escape.
    enum class Browse { No, Choose, Cancel };

    // A null QString leaves the box as it opened; an empty one such as QString("") is not null, so
    // the box is cleared, as in ItemDialogAnswer("Typed", "").
    ItemDialogAnswer(QString typedName, QString typedKeyword)
        : name(std::move(typedName)), keyword(std::move(typedKeyword))
    {
    }
    // Each builder returns *this, so answers chain, e.g. ItemDialogAnswer("Logo", "brand
    // blue").Choosing(file).Noting(&seen).
    ItemDialogAnswer& Choosing(std::string path)
    {
        browse = Browse::Choose;
        file = std::move(path);
        return *this;
    }
    ItemDialogAnswer& CancellingBrowse()
    {
        browse = Browse::Cancel;
        return *this;
    }
    // Runs after typing and browsing and just before the closing button; tests use it to delete
    // the chosen file or the database row while the dialog is still open.
    ItemDialogAnswer& BeforeTheEnd(std::function<void()> action)
    {
        beforeEnd = std::move(action);
        return *this;
    }
    // Only the closing button changes: any typing and browsing still happen first, so a cancelled
    // answer can still have read a file.
    ItemDialogAnswer& Cancelled()
    {
        ok = false;
        return *this;
    }
    // The handler writes through this pointer when the dialog opens, so the Seen must outlive the
    // Answering call.
    ItemDialogAnswer& Noting(Seen* pSeen)
    {
        seen = pSeen;
        return *this;
    }

    QString name;
    QString keyword;
    Browse browse = Browse::No;
    std::string file;
    std::function<void()> beforeEnd;
    bool ok = true;
    Seen* seen = nullptr;
};

// The lambda holds its own copy of answer, so answers built in a loop or as temporaries stay valid
// until the dialog appears. The steps run in a fixed order: note what was shown, replace the name,
// then the keyword, browse, run beforeEnd, then click OK or Cancel.
ModalScript::Handler AnswerItemDialog(const ItemDialogAnswer& answer)
{
    return [answer](QWidget* w) {
        CWnd& dlg = WindowOf(w);
        // Read before Replace, otherwise seen would hold the typed texts instead of the dialog's
        // own.
        if (answer.seen) {
            answer.seen->name = qobject_cast<QLineEdit*>(Control(dlg, IDC_EDIT_NAME))->text();
            answer.seen->keyword = qobject_cast<QLineEdit*>(Control(dlg, IDC_EDIT_KEYWORD))->text();
            answer.seen->okEnabled = dlg.GetDlgItem(IDOK)->IsWindowEnabled();
        }
        if (!answer.name.isNull())
            Replace(dlg, IDC_EDIT_NAME, answer.name);
        if (!answer.keyword.isNull())
            Replace(dlg, IDC_EDIT_KEYWORD, answer.keyword);
        // The file dialog opened by Browse is modal inside the item dialog, so a nested Answering
        // script answers it while the Click on Browse waits.
        if (answer.browse == ItemDialogAnswer::Browse::Choose)
            Answering({TypeFileName(QString::fromStdString(answer.file))}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        else if (answer.browse == ItemDialogAnswer::Browse::Cancel)
            Answering({PressKey(Qt::Key_Escape)}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        if (answer.beforeEnd)
            answer.beforeEnd();
        // Ends the item dialog; its modal loop returns to whatever clicked Add or Modify on the
        // page.
        Click(dlg, answer.ok ? IDOK : IDCANCEL);
    };
}

// The tests of the page's behaviour in either store.
class PageTest : public ::testing::TestWithParam<Store> {
protected:
    // Links the program's database to this test's own database before any sheet runs, so the
    // shared sheet opens m_db; by the time the body runs m_db, declared after m_beside, is already
    // built.
    PageTest() : m_beside(nullptr)
    {
        TestApplication();
        m_beside.LinkTo(m_db.Path());
    }

    bool Shared() const { return GetParam() == Store::Shared; }

    // A resource of the type in the store under test; its ID.
    DWORD Seed(DWORD dwType, const char* name, const char* keyword, const std::string& content)
    {
        // The row goes in with ID 0 and the database gives its key, which is returned; the local
        // path adds the item to m_library instead.
        if (Shared())
            return static_cast<DWORD>(m_raw.Insert({0, name, dwType, keyword, Bytes(content)}));
        return AddLibraryItem(m_library, dwType, name, keyword, content);
    }

    // The ID as the store's rows show it.
    std::string IdText(DWORD dwID) const
    {
        // Shared rows show the ID in decimal, local rows in hex with a 0x prefix: key 5 gives "5",
        // local ID 0x80000001 gives "0x80000001". At most eleven characters plus the terminator,
        // so 16 suffices.
        char text[16];
        std::snprintf(text, sizeof text, Shared() ? "%d" : "0x%X", Shared() ? static_cast<int>(dwID) : dwID);
        return text;
    }
    // The same "ID|name|keyword" form that Rows(page) gives for a list row, so expected rows and
    // shown rows compare as strings.
    std::string Row(DWORD dwID, const std::string& name, const std::string& keyword) const
    {
        return IdText(dwID) + "|" + name + "|" + keyword;
    }

    // What the store holds of the type, as "ID|name|keyword|content".
    std::vector<std::string> Stored(DWORD dwType)
    {
        // The content is appended to each row so tests check the bytes as well as the texts.
        std::vector<std::string> stored;
        if (Shared()) {
            // Each ID of the type is read back through the test's own connection; a missing name,
            // keyword or content reads as empty.
            for (long long id : m_raw.IdsWhere("TYPE = " + std::to_string(dwType))) {
                std::optional<RawRow> row = m_raw.Read(id);
                const std::vector<unsigned char> content = row->content.value_or(std::vector<unsigned char>{});
                stored.push_back(IdText(static_cast<DWORD>(id)) + "|" + row->name.value_or("") + "|" +
                                 row->keyword.value_or("") + "|" + std::string(content.begin(), content.end()));
            }
            return stored;
        }
        // The local store is read from the library's resource list, keeping only items of the
        // requested type; content is GetDataSize bytes of the item's data.
        CZELResList* list = m_library.GetResList();
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CZELResItem* item = list->GetNext(pos);
            if (item->GetType() != dwType)
                continue;
            stored.push_back(IdText(item->GetID()) + "|" + item->GetName().GetString() + "|" +
                             item->GetKeyword().GetString() + "|" +
                             std::string(reinterpret_cast<const char*>(item->GetData()->GetData()),
                                         item->GetDataSize()));
        }
        return stored;
    }

    // Runs the store's sheet on the tab; act works on its page. The local
    // sheet ends with OK (the edits reach the library), the shared one with
    // "Close".
    BOOL Run(int tab, const std::function<void(CWnd& page, SheetView& sheet)>& act)
    {
        // RunConfig builds the sheet from the factory, runs the body while it is open, then
        // presses the given button. Local closes with IDOK so the page's edits reach m_library;
        // the shared sheet closes with IDCANCEL, its "Close", since its writes go straight to the
        // database.
        return RunConfig(
            [this] { return Shared() ? CSharedKestrum::Config() : m_library.Config(); },
            [&](SheetView& sheet) {
                // Tab 0, the icon tab, is the page the sheet opens on, so it needs no ShowTab.
                if (tab != 0)
                    sheet.ShowTab(tab);
                act(sheet.Page(), sheet);
            },
            Shared() ? IDCANCEL : IDOK);
    }

    DatabaseBeside m_beside;
    ResourceDatabase m_db;
    // Initialised from m_db, so it must stay declared after m_db.
    RawDb m_raw = m_db.Raw();
    CZELKestrum m_library;
    ScratchFolder m_scratch;
};

TEST_P(PageTest, AddTakesTheFileChosenInTheItemDialogAndShowsTheNewId)
{
    const DWORD old = Seed(RESTYPE_ICON, "Old", "kept", "old bytes");
    const std::string file = m_scratch.Write("new logo.ico", "new icon bytes");
    std::vector<std::string> rows;
    ItemDialogAnswer::Seen seen;
    Run(kIconTab, [&](CWnd& page, SheetView&) {
        Answering({AnswerItemDialog(ItemDialogAnswer("Logo", "brand blue").Choosing(file).Noting(&seen))},
                  [&] { Click(page, IDC_BTN_ADD); });
        rows = Rows(page);
    });
    // The dialog opened for Add has no file yet, so OK must be disabled when it appears.
    EXPECT_FALSE(seen.okEnabled) << "OK waits for a file";
    // The database gives the next key; the working copy the next local ID.
    const DWORD added = Shared() ? old + 1 : 0x80000001;
    // The list keeps the existing row first and the new one after it.
    EXPECT_EQ(rows, (std::vector<std::string>{Row(old, "Old", "kept"), Row(added, "Logo", "brand blue")}));
    EXPECT_EQ(Stored(RESTYPE_ICON), (std::vector<std::string>{IdText(old) + "|Old|kept|old bytes",
                                                              IdText(added) + "|Logo|brand blue|new icon bytes"}));
}

TEST_P(PageTest, AddCancelledAtEitherDialogChangesNothing)
{
    const DWORD old = Seed(RESTYPE_ICON, "Old", "kept", "old bytes");
    const std::string file = m_scratch.Write("logo.ico", "icon bytes");
    // Three ways out: Cancel straight away; Browse cancelled, then Cancel; a file chosen, then
    // Cancel. The list is read after each one.
    const std::vector<ItemDialogAnswer> cancels = {
        ItemDialogAnswer("Typed", "").Cancelled(),
        ItemDialogAnswer("Typed", "").CancellingBrowse().Cancelled(),
        ItemDialogAnswer("Typed", "words").Choosing(file).Cancelled(),
    };
    std::vector<std::vector<std::string>> rows;
    Run(kIconTab, [&](CWnd& page, SheetView&) {
        for (const ItemDialogAnswer& cancel : cancels) {
            Answering({AnswerItemDialog(cancel)}, [&] { Click(page, IDC_BTN_ADD); });
            rows.push_back(Rows(page));
        }
    });
    for (const std::vector<std::string>& after : rows)
        EXPECT_EQ(after, std::vector<std::string>{Row(old, "Old", "kept")});
    EXPECT_EQ(Stored(RESTYPE_ICON), std::vector<std::string>{IdText(old) + "|Old|kept|old bytes"});
}

TEST_P(PageTest, AddWithAFileThatCannotBeReadSaysSoAndAddsNothing)
{
    const DWORD old = Seed(RESTYPE_ICON, "Old", "kept", "old bytes");
    const std::string file = m_scratch.Write("gone.ico", "icon bytes");
    SeenBox told;
    std::vector<std::string> rows;
    // The file exists when chosen and is removed just before OK, so reading it fails at OK; the
    // warning box that follows is answered with OK.
    Run(kIconTab, [&](CWnd& page, SheetView&) {
        // Chosen, then gone before OK.
        const ItemDialogAnswer answer =
            ItemDialogAnswer("Logo", "").Choosing(file).BeforeTheEnd([&] { std::filesystem::remove(file); });
        Answering({AnswerItemDialog(answer), ClickBoxButton("OK", &told)}, [&] { Click(page, IDC_BTN_ADD); });
        rows = Rows(page);
    });
    EXPECT_EQ(told.text, "The file could not be read; nothing was added.");
    EXPECT_EQ(told.icon, QMessageBox::Warning);
    EXPECT_EQ(rows, std::vector<std::string>{Row(old, "Old", "kept")});
    EXPECT_EQ(Stored(RESTYPE_ICON), std::vector<std::string>{IdText(old) + "|Old|kept|old bytes"});
}

TEST_P(PageTest, ModifyByButtonOrDoubleClickKeepsTheContentUnlessANewFileIsRead)
{
    struct Case {
        const char* what;
        bool doubleClick;
        ItemDialogAnswer::Browse browse;
        bool fileGoesBeforeOk;
        bool ok;
        const char* expectedContent;
        const char* expectedBox; // "" for none
    };
    // Case i works on row i, seeded with "name i", "words i" and "bytes i". Only case 1 reads a
    // new file, so it ends with "new bytes"; the others keep their own "bytes i". Case 4 chooses a
    // file but cancels, so its texts stay too.
    const std::vector<Case> cases = {
        {"button, no file", false, ItemDialogAnswer::Browse::No, false, true, "bytes 0", ""},
        {"double click, a new file", true, ItemDialogAnswer::Browse::Choose, false, true, "new bytes", ""},
        {"button, a file that cannot be read", false, ItemDialogAnswer::Browse::Choose, true, true, "bytes 2",
         "The file could not be read; the resource keeps its content."},
        {"double click, browse cancelled", true, ItemDialogAnswer::Browse::Cancel, false, true, "bytes 3", ""},
        {"button, the dialog cancelled", false, ItemDialogAnswer::Browse::Choose, false, false, "bytes 4", ""},
    };
    std::vector<DWORD> ids;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        // Seeded in case order, so row i of the list is the resource of case i.
        ids.push_back(Seed(RESTYPE_ICON, ("name " + n).c_str(), ("words " + n).c_str(), "bytes " + n));
    }
    std::vector<ItemDialogAnswer::Seen> seen(cases.size());
    std::vector<SeenBox> boxes(cases.size());
    std::vector<std::string> rowsAfter;
    Run(kIconTab, [&](CWnd& page, SheetView&) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            // Each case writes its own file, so removing case 2's file before OK leaves the other
            // cases' files in place.
            const std::string file = m_scratch.Write("new " + std::to_string(i) + ".ico", "new bytes");
            ItemDialogAnswer answer(QString("changed %1").arg(i), QString("new words %1").arg(i));
            answer.browse = c.browse;
            answer.file = file;
            if (c.fileGoesBeforeOk)
                answer.beforeEnd = [file] { std::filesystem::remove(file); };
            answer.ok = c.ok;
            answer.seen = &seen[i];
            std::vector<ModalScript::Handler> handlers = {AnswerItemDialog(answer)};
            // A box handler is added only for a case that expects a box, that is, when expectedBox
            // is not empty.
            if (*c.expectedBox)
                handlers.push_back(ClickBoxButton("OK", &boxes[i]));
            // Selecting row i first makes Modify and the double click act on that resource.
            ClickRow(page, static_cast<int>(i));
            Answering(handlers, [&] {
                if (c.doubleClick)
                    DoubleClickRow(page, static_cast<int>(i));
                else
                    Click(page, IDC_BTN_MODIFY);
            });
        }
        rowsAfter = Rows(page);
    });
    std::vector<std::string> expectedRows, expectedStored;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(i);
        EXPECT_EQ(seen[i].name.toStdString(), "name " + n) << "the dialog starts with the resource's texts";
        EXPECT_EQ(seen[i].keyword.toStdString(), "words " + n);
        // Modify opens on an existing resource that already has content, so OK is enabled from the
        // start, unlike Add.
        EXPECT_TRUE(seen[i].okEnabled);
        EXPECT_EQ(boxes[i].text, c.expectedBox);
        // Texts change whenever the dialog ends with OK, even if the file could not be read: case
        // 2 ends as "changed 2" and "new words 2" but keeps "bytes 2".
        const std::string name = c.ok ? "changed " + n : "name " + n;
        const std::string keyword = c.ok ? "new words " + n : "words " + n;
        expectedRows.push_back(Row(ids[i], name, keyword));
        expectedStored.push_back(IdText(ids[i]) + "|" + name + "|" + keyword + "|" + c.expectedContent);
    }
    EXPECT_EQ(rowsAfter, expectedRows);
    EXPECT_EQ(Stored(RESTYPE_ICON), expectedStored);
}

TEST_P(PageTest, RemoveAsksFirstAndTakesTheResourceOnlyOnYes)
{
    const DWORD first = Seed(RESTYPE_ICON, "First", "", "1");
    const DWORD second = Seed(RESTYPE_ICON, "Second", "", "2");
    SeenBox no, yes;
    std::vector<std::string> afterNo, afterYes;
    int boxesWithoutSelection = -1;
    Run(kIconTab, [&](CWnd& page, SheetView&) {
        // A script with no handlers; its Handled count shows whether any modal box appeared.
        ModalScript nothing; // no row selected: no question
        Click(page, IDC_BTN_REMOVE);
        // Gives a box time to appear before the count is read.
        QTest::qWait(50);
        boxesWithoutSelection = nothing.Handled();
        ClickRow(page, 0);
        Answering({ClickBoxButton("No", &no)}, [&] { Click(page, IDC_BTN_REMOVE); });
        afterNo = Rows(page);
        // The first row is still selected after No, so Yes removes "First" and leaves "Second".
        Answering({ClickBoxButton("Yes", &yes)}, [&] { Click(page, IDC_BTN_REMOVE); });
        afterYes = Rows(page);
    });
    EXPECT_EQ(boxesWithoutSelection, 0);
    EXPECT_EQ(no.text, "Are you sure you want to delete the selected resources?");
    EXPECT_EQ(no.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(no.icon, QMessageBox::NoIcon);
    EXPECT_EQ(afterNo, (std::vector<std::string>{Row(first, "First", ""), Row(second, "Second", "")}));
    EXPECT_EQ(afterYes, std::vector<std::string>{Row(second, "Second", "")});
    EXPECT_EQ(Stored(RESTYPE_ICON), std::vector<std::string>{IdText(second) + "|Second||2"});
}

TEST_P(PageTest, SaveAsWritesTheSelectedResource)
{
    Seed(RESTYPE_ICON, "First", "", "first bytes");
    Seed(RESTYPE_ICON, "Second", "", "second bytes");
    const std::string target = m_scratch.Path("saved.ico");
    Run(kIconTab, [&](CWnd& page, SheetView&) {
        // Row 1 is "Second", the second resource seeded.
        ClickRow(page, 1);
        // The file dialog is answered with a path in the scratch folder that does not exist yet,
        // so its content afterwards comes only from Save As.
        Answering({TypeFileName(QString::fromStdString(target))}, [&] { Click(page, IDC_BTN_SAVEAS); });
    });
    EXPECT_EQ(FileContent(target), "second bytes");
    EXPECT_EQ(Stored(RESTYPE_ICON).size(), 2u) << "the store keeps both";
}

TEST_P(PageTest, QueryFiltersTheDatabaseByKeywordIgnoringCaseAndTheLibraryNotAtAll)
{
    const DWORD one = Seed(RESTYPE_ICON, "One", "xxabcxx", "1");
    const DWORD two = Seed(RESTYPE_ICON, "Big Abc thing", "", "2");
    const DWORD three = Seed(RESTYPE_ICON, "other", "zzz", "3");
    const std::vector<std::string> all = {Row(one, "One", "xxabcxx"), Row(two, "Big Abc thing", ""),
                                          Row(three, "other", "zzz")};
    std::vector<std::string> byEnter, byButton, cleared;
    bool openAfterEnter = false;
    Run(kIconTab, [&](CWnd& page, SheetView& sheet) {
        // In the shared store "ABC" matches "xxabcxx" in the keyword and "Big Abc thing" in the
        // name, ignoring case, but not "other" with "zzz".
        TypeKeyword(page, "ABC"); // Enter in the keyword box
        openAfterEnter = sheet.Widget()->isVisible();
        byEnter = Rows(page);
        // Typed without Enter, so the Query button runs the filter; "zZ" matches only the keyword
        // "zzz".
        TypeInKeywordBox(page, "zZ");
        Click(page, IDC_BTN_QUERY);
        byButton = Rows(page);
        // An empty filter brings back every row, in both stores.
        TypeKeyword(page, "");
        cleared = Rows(page);
    });
    EXPECT_TRUE(openAfterEnter);
    // The local store shows every row whatever is typed.
    if (Shared()) {
        EXPECT_EQ(byEnter, (std::vector<std::string>{all[0], all[1]}));
        EXPECT_EQ(byButton, std::vector<std::string>{all[2]});
    } else {
        EXPECT_EQ(byEnter, all);
        EXPECT_EQ(byButton, all);
    }
    EXPECT_EQ(cleared, all);
}

TEST_P(PageTest, EnterAnywhereButTheKeywordBoxDoesNothing)
{
    const DWORD one = Seed(RESTYPE_ICON, "One", "", "1");
    std::vector<std::string> rows;
    bool open = false;
    int dialogs = -1;
    Run(kIconTab, [&](CWnd& page, SheetView& sheet) {
        // Counts any modal dialog from Enter on the list, on the focused Add button or on the
        // Query button; none may appear.
        ModalScript watch; // Enter on a focused Add... must not open its dialog
        ClickRow(page, 0);
        QTest::keyClick(ViewOf(page), Qt::Key_Return);
        Control(page, IDC_BTN_ADD)->setFocus();
        QTest::keyClick(Control(page, IDC_BTN_ADD), Qt::Key_Return);
        QTest::keyClick(Control(page, IDC_BTN_QUERY), Qt::Key_Return);
        QTest::qWait(50);
        dialogs = watch.Handled();
        // Read before the sheet is closed, so a visible sheet shows Enter did not close it.
        open = sheet.Widget()->isVisible();
        rows = Rows(page);
        // Closes the sheet with Cancel here, while the body is still running.
        sheet.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(open) << "Enter did not press the sheet's OK";
    EXPECT_EQ(rows, std::vector<std::string>{Row(one, "One", "")});
}

// Icons for the previews, from the test data: a 32 by 32 icon and a 13 by 11
// one, a still cursor and an animated one.
TEST_P(PageTest, IconAndCursorPagesShowTheRowInTheIconAreaAndFreeTheOneBefore)
{
    Seed(RESTYPE_ICON, "Multi", "", TestData("icons/multi.ico"));
    Seed(RESTYPE_ICON, "Small", "", TestData("icons/depth32_mask.ico"));
    // Content that is not an icon at all, so its row must show no icon.
    Seed(RESTYPE_ICON, "Broken", "", "no icon at all");
    Seed(RESTYPE_CURSOR, "Pointer", "", TestData("icons/pointer.cur"));
    Seed(RESTYPE_CURSOR, "Busy", "", TestData("icons/busy.ani"));

    struct Seen {
        std::vector<HICON> shown;
        std::vector<SIZE> sizes;
        bool previewEnabled = true;
        // The page may free the previous handle and get the same value back for the new one; only
        // a previous handle that differs and is still alive counts against the page.
        int beforeStillAlive = 0; // handles shown before the current one, still alive
    };
    std::map<int, Seen> seen;
    // The sheet opens on the icon tab; the loop shows each tab in turn, the icon tab included.
    Run(kIconTab, [&](CWnd&, SheetView& sheet) {
        for (int tab : {kIconTab, kCursorTab}) {
            sheet.ShowTab(tab);
            CWnd& page = sheet.Page();
            Seen& s = seen[tab];
            s.previewEnabled = page.GetDlgItem(IDC_BTN_PREVIEW)->IsWindowEnabled();
            const int rows = ListOf(page)->GetItemCount();
            for (int row = 0; row < rows; ++row) {
                ClickRow(page, row);
                // The icon page's area answers STM_GETICON; the cursor page's answers STM_GETIMAGE
                // with IMAGE_CURSOR.
                HICON shown = reinterpret_cast<HICON>(page.GetDlgItem(IDC_STATIC_ICON)->SendMessage(
                    tab == kIconTab ? STM_GETICON : STM_GETIMAGE, tab == kIconTab ? 0 : IMAGE_CURSOR));
                // A handle lives at its content's address: one freed may come
                // back as the new one, but never while it still lives.
                ICONINFO info{};
                // GetIconInfo succeeds only on a live handle, so a success on a different earlier
                // handle means it was not freed when the row changed.
                if (!s.shown.empty() && s.shown.back() && s.shown.back() != shown &&
                    GetIconInfo(s.shown.back(), &info))
                    ++s.beforeStillAlive;
                s.shown.push_back(shown);
                SIZE size{};
                // Row 1, the small icon, must keep its own size of 13 by 11 rather than being
                // stretched.
                AfxGetIconSize(shown, &size);
                s.sizes.push_back(size);
            }
        }
    });
    const Seen& icons = seen[kIconTab];
    EXPECT_FALSE(icons.previewEnabled);
    ASSERT_EQ(icons.shown.size(), 3u);
    EXPECT_NE(icons.shown[0], nullptr);
    EXPECT_NE(icons.shown[1], nullptr);
    EXPECT_EQ(icons.shown[2], nullptr) << "no icon: the area is empty";
    EXPECT_EQ(icons.sizes[1].cx, 13);
    EXPECT_EQ(icons.sizes[1].cy, 11);
    EXPECT_EQ(icons.beforeStillAlive, 0);
    const Seen& cursors = seen[kCursorTab];
    EXPECT_FALSE(cursors.previewEnabled);
    ASSERT_EQ(cursors.shown.size(), 2u);
    EXPECT_NE(cursors.shown[0], nullptr);
    EXPECT_NE(cursors.shown[1], nullptr);
    EXPECT_EQ(cursors.beforeStillAlive, 0);
}

// The picture pages draw the row's picture, whole and scaled, into 60 by 50
// pixels where the icon area's top left corner is, and keep it there when
// the page paints again. halves.jpg is red on its left half, blue on its
// right.
TEST_P(PageTest, PicturePagesDrawTheRowScaledInto60By50AndKeepItThroughARepaint)
{
    // The picture tabs are fed one JPEG and one BMP holding the same red and blue halves.
    Seed(RESTYPE_IMAGE, "Halves", "", TestData("cli/halves.jpg"));
    Seed(RESTYPE_GIF, "Halves too", "", TestData("cli/halves.bmp"));
    auto red = [](QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; };
    auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; };
    struct Seen {
        QRect area;
        bool staticHidden = false;
        int redInLeft = 0, blueInRight = 0, outside = 0, redAfterRepaint = 0;
    };
    std::map<int, Seen> seen;
    Run(kIconTab, [&](CWnd&, SheetView& sheet) {
        for (int tab : {kImageTab, kGifTab}) {
            sheet.ShowTab(tab);
            CWnd& page = sheet.Page();
            Seen& s = seen[tab];
            QWidget* area = Control(page, IDC_STATIC_ICON);
            s.area = area->geometry();
            // On the picture pages the static icon control is hidden; its geometry only marks
            // where the picture is drawn on the page.
            s.staticHidden = !area->isVisible();
            ClickRow(page, 0);
            QWidget* surface = afx::internal::WidgetOf(&page);
            // Grabs the whole page, so a coloured pixel anywhere outside the 60 by 50 area counts
            // in outside.
            const QImage picture = surface->grab().toImage();
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    if (!red(c) && !blue(c))
                        continue;
                    // Inside the area, red is counted only left of the centre and blue only right
                    // of it, so a mirrored or unscaled picture scores low.
                    if (!s.area.contains(x, y))
                        ++s.outside;
                    else if (x < s.area.center().x())
                        s.redInLeft += red(c);
                    else
                        s.blueInRight += blue(c);
                }
            }
            // Another tab, then back: the page paints itself again.
            sheet.ShowTab(kIconTab);
            sheet.ShowTab(tab);
            const QImage again = surface->grab().toImage();
            for (int y = s.area.top(); y <= s.area.bottom(); ++y)
                for (int x = s.area.left(); x <= s.area.right(); ++x)
                    s.redAfterRepaint += red(again.pixelColor(x, y));
        }
    });
    for (int tab : {kImageTab, kGifTab}) {
        SCOPED_TRACE(tab);
        const Seen& s = seen[tab];
        EXPECT_EQ(s.area.size(), QSize(60, 50));
        EXPECT_TRUE(s.staticHidden);
        // Scaled whole into the 60 by 50 area: each half fills most of its side.
        EXPECT_GT(s.redInLeft, 900);
        EXPECT_GT(s.blueInRight, 900);
        EXPECT_EQ(s.outside, 0);
        EXPECT_GT(s.redAfterRepaint, 900);
    }
}

TEST_P(PageTest, MediaPagesShowNothingInThePageAndPreviewInTheBrowser)
{
    Seed(RESTYPE_FLASH, "Movie", "", "flash bytes");
    Seed(RESTYPE_VIDEO, "Clip", "", "video bytes");
    Seed(RESTYPE_HTML, "Page", "", "html bytes");
    // Records the programs launched to preview, with the content each was given.
    RecordingBrowser browser;

    std::map<int, std::vector<bool>> visible; // icon area, preview group, Preview enabled
    Run(kIconTab, [&](CWnd&, SheetView& sheet) {
        for (int tab : {kFlashTab, kVideoTab, kHtmlTab}) {
            sheet.ShowTab(tab);
            CWnd& page = sheet.Page();
            ClickRow(page, 0);
            visible[tab] = {Control(page, IDC_STATIC_ICON)->isVisible(), Control(page, IDC_PREVIEW_BOX)->isVisible(),
                            page.GetDlgItem(IDC_BTN_PREVIEW)->IsWindowEnabled() != FALSE};
            // Each media page's Preview launches the browser with that row's content.
            Click(page, IDC_BTN_PREVIEW);
        }
    });
    for (int tab : {kFlashTab, kVideoTab, kHtmlTab})
        EXPECT_EQ(visible[tab], (std::vector<bool>{false, false, true})) << tab;
    std::vector<std::string> contents;
    for (const RecordingProgram::Launch& launch : browser.WaitForLaunches(3))
        contents.push_back(launch.content);
    // Sorted so the comparison does not depend on the order the launches were recorded in.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"flash bytes", "html bytes", "video bytes"}));
}

// Each test runs once per store, with "Local" or "Shared" in its name.
INSTANTIATE_TEST_SUITE_P(BothStores, PageTest, ::testing::Values(Store::Local, Store::Shared),
                         [](const ::testing::TestParamInfo<Store>& info) {
                             return info.param == Store::Local ? "Local" : "Shared";
                         });

// The shared store's failures: a database that refuses to be written, a row
// that someone else deleted, a database that is not there. Each write says
// which operation failed, and the list keeps showing what the database
// holds.
class SharedPageFailures : public ::testing::Test {
protected:
    // Unlike PageTest, no database is linked here; each test links m_db itself, and the
    // missing-database test never does.
    SharedPageFailures() : m_beside(nullptr) { TestApplication(); }

    // The before handlers answer boxes that appear while the sheet is opening, such as the error
    // box of its first fill.
    BOOL Run(const std::function<void(CWnd& page, SheetView& sheet)>& act,
             const std::vector<ModalScript::Handler>& before = {})
    {
        return RunConfig(CSharedKestrum::Config, [&](SheetView& sheet) { act(sheet.Page(), sheet); }, IDCANCEL,
                         before);
    }

    DatabaseBeside m_beside;
    ResourceDatabase m_db;
    RawDb m_raw = m_db.Raw();
    ScratchFolder m_scratch;
};

TEST_F(SharedPageFailures, ADatabaseThatRefusesWritesLeavesRowsAndListAsTheyWere)
{
    m_beside.LinkTo(m_db.Path());
    const long long id = m_raw.Insert({0, "Kept", RESTYPE_ICON, "words", Bytes("old bytes")});
    // A trigger for each of INSERT, UPDATE and DELETE aborts every write to RESTABLE, so Add,
    // Modify and Remove all fail at the database.
    for (const char* what : {"INSERT", "UPDATE", "DELETE"})
        m_raw.Exec(std::string("CREATE TRIGGER refuse_") + what + " BEFORE " + what +
                   " ON RESTABLE BEGIN SELECT RAISE(ABORT, 'this database takes no changes'); END");
    const std::string file = m_scratch.Write("new.ico", "new bytes");
    SeenBox add, modify, remove;
    std::vector<std::string> afterAdd, afterModify, afterRemove;
    const BOOL result = Run([&](CWnd& page, SheetView&) {
        Answering({AnswerItemDialog(ItemDialogAnswer("New", "").Choosing(file)), ClickBoxButton("OK", &add)},
                  [&] { Click(page, IDC_BTN_ADD); });
        afterAdd = Rows(page);
        ClickRow(page, 0);
        Answering({AnswerItemDialog(ItemDialogAnswer("Changed", "other").Choosing(file)),
                   ClickBoxButton("OK", &modify)},
                  [&] { Click(page, IDC_BTN_MODIFY); });
        afterModify = Rows(page);
        // Yes answers the delete question, then OK closes the failure box.
        Answering({ClickBoxButton("Yes"), ClickBoxButton("OK", &remove)}, [&] { Click(page, IDC_BTN_REMOVE); });
        afterRemove = Rows(page);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(add.text, "Add record to database fail!");
    EXPECT_EQ(modify.text, "Modify record in database fail!");
    EXPECT_EQ(remove.text, "Delete record from database fail!");
    for (const SeenBox* box : {&add, &modify, &remove})
        EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
    // Shared rows show the ID in decimal, so the row is built from the key directly.
    const std::vector<std::string> kept = {std::to_string(id) + "|Kept|words"};
    EXPECT_EQ(afterAdd, kept);
    EXPECT_EQ(afterModify, kept) << "the row shows what the database still holds";
    EXPECT_EQ(afterRemove, kept) << "the row is still in the database";
    EXPECT_EQ(m_raw.Count(), 1);
    EXPECT_EQ(m_raw.Column(id, "NAME"), "Kept");
    // "old bytes" is nine bytes, so the content is unchanged.
    EXPECT_EQ(m_raw.Column(id, "CONTENT"), "<9 bytes>");
}

TEST_F(SharedPageFailures, ModifyAndRemoveOfARowSomeoneElseDeletedSaySo)
{
    m_beside.LinkTo(m_db.Path());
    const long long gone = m_raw.Insert({0, "Gone", RESTYPE_ICON, "", Bytes("g")});
    const long long kept = m_raw.Insert({0, "Kept", RESTYPE_ICON, "", Bytes("k")});
    SeenBox modify, remove;
    std::vector<std::string> rows;
    Run([&](CWnd& page, SheetView&) {
        // Selects "Gone", the first row, whose texts the dialog then fetches.
        ClickRow(page, 0);
        // Fetched for the dialog, deleted before OK.
        const ItemDialogAnswer answer = ItemDialogAnswer("Changed", "").BeforeTheEnd(
            [&] { m_raw.Exec("DELETE FROM RESTABLE WHERE ID=" + std::to_string(gone)); });
        Answering({AnswerItemDialog(answer), ClickBoxButton("OK", &modify)}, [&] { Click(page, IDC_BTN_MODIFY); });
        // The row is still selected and already gone from the database, so Remove fails as well.
        Answering({ClickBoxButton("Yes"), ClickBoxButton("OK", &remove)}, [&] { Click(page, IDC_BTN_REMOVE); });
        rows = Rows(page);
    });
    EXPECT_EQ(modify.text, "Modify record in database fail!");
    EXPECT_EQ(remove.text, "Delete record from database fail!");
    // The list still shows both rows, while the database holds only "Kept".
    EXPECT_EQ(rows, (std::vector<std::string>{std::to_string(gone) + "|Gone|", std::to_string(kept) + "|Kept|"}));
    EXPECT_EQ(m_raw.Count(), 1);
}

// No Resource.mdb beside the program: every fill says so in the page's box,
// in Chinese, which reads right on a UTF-8 desktop; an Add then fails with
// its own message, though the recordset it would abandon the edit on never
// opened.
TEST_F(SharedPageFailures, AMissingDatabaseShowsTheChineseBoxAtEveryFillAndAddFailsCleanly)
{
    // Nothing is linked beside the program in this test, so the sheet finds no database.
    const std::string file = m_scratch.Write("new.ico", "new bytes");
    SeenBox first, query, otherTab, add;
    // Starts non-empty so an empty result shows Rows really read the page.
    std::vector<std::string> rows = {"?"};
    const BOOL result = Run(
        [&](CWnd& page, SheetView& sheet) {
            rows = Rows(page);
            // Query refills the list, so it shows the error box again.
            Answering({ClickBoxButton("OK", &query)}, [&] { Click(page, IDC_BTN_QUERY); });
            Answering({AnswerItemDialog(ItemDialogAnswer("New", "").Choosing(file)), ClickBoxButton("OK", &add)},
                      [&] { Click(page, IDC_BTN_ADD); });
            // Another tab fills its own list, which shows the box once more.
            Answering({ClickBoxButton("OK", &otherTab)}, [&] { sheet.ShowTab(kCursorTab); });
        },
        {ClickBoxButton("OK", &first)});
    EXPECT_TRUE(result);
    const std::string lead = "\xE6\x95\xB0\xE6\x8D\xAE\xE5\xBA\x93\xE9\x94\x99\xE8\xAF\xAF\n"; // 数据库错误
    for (const SeenBox* box : {&first, &query, &otherTab}) {
        // rfind at position 0 finds the lead only at the very start of the text.
        EXPECT_EQ(box->text.rfind(lead, 0), 0u) << box->text;
        EXPECT_GT(box->text.size(), lead.size()) << "the error's description follows";
        EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(box->icon, QMessageBox::NoIcon);
    }
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(add.text, "Add record to database fail!");
    // Neither the opening nor the Add may create a file at the program's database path.
    EXPECT_FALSE(std::filesystem::exists(m_beside.Path())) << "no database was made";
}


// A team's shared sheet: the Resource.mdb beside the program is a data link
// file that names a database on a PostgreSQL server.
class SharedPageOnPostgreSQL : public testpg::ServerDatabaseTest {
protected:
    SharedPageOnPostgreSQL() : m_beside(nullptr) { TestApplication(); }
    // Writes the file beside the program as a data link file: an "[oledb]" line, then the server's
    // connection text. When no server is available the base class skips the test and no file is
    // written.
    void SetUp() override
    {
        ServerDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        std::ofstream(m_beside.Path()) << "[oledb]\n" << db->ConnectionText() << "\n";
    }

    DatabaseBeside m_beside;
};

TEST_F(SharedPageOnPostgreSQL, FillsFromTheServerThroughTheLinkFileAndFiltersByKeyword)
{
    // Rows go in through a connection of the test's own, bypassing the program.
    testpg::RawPg raw = db->Raw();
    const long long one = raw.Insert({0, "One", RESTYPE_ICON, "xxabcxx", Bytes("1")});
    // A cursor row whose keyword matches "ABC", so it must appear neither on the icon page nor in
    // the filtered rows.
    raw.Insert({0, "Arrow", RESTYPE_CURSOR, "abc", Bytes("c")});
    // A non-ASCII name, which must come back from the server as the same UTF-8 text.
    const long long two = raw.Insert({0, "Gr\u00FC\u00DFe", RESTYPE_ICON, "zzz", Bytes("2")});
    std::vector<std::string> all, filtered;
    RunConfig(
        CSharedKestrum::Config,
        [&](SheetView& sheet) {
            all = Rows(sheet.Page());
            // Enter in the keyword box runs the filter against the server.
            TypeKeyword(sheet.Page(), "ABC");
            filtered = Rows(sheet.Page());
        },
        IDCANCEL);
    const std::string oneRow = std::to_string(one) + "|One|xxabcxx";
    EXPECT_EQ(all, (std::vector<std::string>{oneRow, std::to_string(two) + "|Gr\u00FC\u00DFe|zzz"}));
    EXPECT_EQ(filtered, std::vector<std::string>{oneRow});
}

} // namespace
