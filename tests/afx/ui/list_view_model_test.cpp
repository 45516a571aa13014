// The list's model on its own: item states and the changes it reports,
// searching, rows moving under insertions and deletions, and the views
// seeing exactly the list's rows.
#include "afx/ui/list_view_model_p.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "afx/ui/list_view.h"
#include "tests/support/modal.h"

using afx::internal::ListItemChange;
using afx::internal::ListModel;

namespace {

// LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so this state shows as 3 in the reports.
constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;

// What the list reported, as "row:old>new" entries.
std::string Describe(const std::vector<ListItemChange>& changes)
{
    std::ostringstream out;
    for (const ListItemChange& c : changes)
        out << (out.tellp() > 0 ? " " : "") << c.row << ":" << c.oldState << ">" << c.newState;
    return out.str();
}

// Each test starts with columns ID (sub-item 0) and Name (sub-item 1) and five rows whose texts
// are "0" to "4" and whose data is 100 to 104; every reported change is collected in changes.
class ListModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        model.InsertColumn(0, "ID", LVCFMT_LEFT, 0);
        model.InsertColumn(1, "Name", LVCFMT_LEFT, 1);
        for (int i = 0; i < 5; ++i)
            model.InsertRow(i, std::to_string(i).c_str(), 0, 100 + static_cast<DWORD_PTR>(i));
        model.SetItemChangedHandler([this](const ListItemChange& c) { changes.push_back(c); });
    }

    // The changes reported since the last call.
    std::string Reported()
    {
        std::string text = Describe(changes);
        // Cleared so that each check sees only the changes made since the previous check.
        changes.clear();
        return text;
    }

    ListModel model;
    std::vector<ListItemChange> changes;
};

} // namespace

TEST_F(ListModelTest, SelectingAnotherRowReportsTheLosingRowFirst)
{
    model.SetSingleSelection(true);
    struct Step {
        int row;
        UINT state, mask;
        const char* reported;
    };
    // The steps trace single selection. Selecting row 3 first reports row 1 losing it (2>0).
    // Clearing the focus of row 0 leaves its selection (3>2). Focusing row 4 does not deselect row
    // 0, because only selection is single.
    const Step steps[] = {
        {1, LVIS_SELECTED, LVIS_SELECTED, "1:0>2"},
        {3, LVIS_SELECTED, LVIS_SELECTED, "1:2>0 3:0>2"},
        {3, LVIS_SELECTED, LVIS_SELECTED, ""}, // no change, no report
        {3, kBoth, kBoth, "3:2>3"},
        {0, kBoth, kBoth, "3:3>0 0:0>3"},
        {0, 0, LVIS_FOCUSED, "0:3>2"},
        {4, LVIS_FOCUSED, LVIS_FOCUSED, "4:0>1"},
        {2, LVIS_SELECTED, LVIS_SELECTED, "0:2>0 2:0>2"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << " state " << s.state << " mask " << s.mask);
        EXPECT_TRUE(model.SetState(s.row, s.state, s.mask));
        EXPECT_EQ(Reported(), s.reported);
    }
    EXPECT_EQ(model.State(2), UINT(LVIS_SELECTED));
    EXPECT_EQ(model.State(4), UINT(LVIS_FOCUSED));
    EXPECT_EQ(model.SelectedCount(), 1);
}

TEST_F(ListModelTest, SeveralRowsStaySelectedButOneHasTheFocus)
{
    // Several rows may be selected, but the focus moves: row 1 reports losing it (3>2) before row
    // 3 gains both.
    model.SetState(1, kBoth, kBoth);
    model.SetState(3, kBoth, kBoth);
    EXPECT_EQ(Reported(), "1:0>3 1:3>2 3:0>3");
    EXPECT_EQ(model.SelectedCount(), 2);
    EXPECT_EQ(model.FocusedRow(), 3);

    // Every row at once: rows in order, the focus only taken.
    model.SetState(-1, LVIS_FOCUSED, LVIS_FOCUSED);
    // Rows are visited in order and only one row can hold the focus, so asking for it on every row
    // changes nothing and reports nothing.
    EXPECT_EQ(Reported(), "");
    model.SetState(-1, 0, kBoth);
    EXPECT_EQ(Reported(), "1:2>0 3:3>0");
    EXPECT_EQ(model.FocusedRow(), -1);
    model.SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Reported(), "0:0>2 1:0>2 2:0>2 3:0>2 4:0>2");
    EXPECT_EQ(model.SelectedCount(), 5);
}

TEST_F(ListModelTest, APersonsChoicesFollowTheSameRules)
{
    model.SetSingleSelection(true);
    // Choose gives a row both selection and focus; choosing that same row again changes nothing.
    model.Choose(1);
    EXPECT_EQ(Reported(), "1:0>3");
    model.Choose(1);
    EXPECT_EQ(Reported(), "");
    model.Choose(2);
    EXPECT_EQ(Reported(), "1:3>0 2:0>3");
    // A click below the rows: the selection goes, the focus stays.
    model.ClearSelection();
    EXPECT_EQ(Reported(), "2:3>1");
    // In single selection, toggling row 4 takes row 2's remaining focus (1>0) and gives row 4
    // both. Toggling it again removes only the selection (3>1).
    model.Toggle(4);
    EXPECT_EQ(Reported(), "2:1>0 4:0>3");
    model.Toggle(4);
    EXPECT_EQ(Reported(), "4:3>1");

    // Several may be selected: a range, and the focus alone.
    model.SetSingleSelection(false);
    model.Choose(0);
    model.ChooseRange(0, 2);
    // After Choose(0) moves the focus from row 4, ChooseRange(0, 2) selects rows 0 to 2 and moves
    // the focus to the second argument. Row 0 therefore drops to 2 and row 2 ends at 3.
    EXPECT_EQ(Reported(), "4:1>0 0:0>3 0:3>2 1:0>2 2:0>3");
    model.ChooseRange(2, 1);
    // The range may run either way. Row 0, outside 2..1, is deselected first, then the focus moves
    // from row 2 to row 1.
    EXPECT_EQ(Reported(), "0:2>0 2:3>2 1:2>3");
    model.MoveFocus(4);
    // MoveFocus moves only the focus; rows 1 and 2 stay selected.
    EXPECT_EQ(Reported(), "1:3>2 4:0>1");
    EXPECT_EQ(model.SelectedCount(), 2);
}

TEST_F(ListModelTest, TheReportCarriesTheItemDataAndAHandlerSeesTheRowsBetweenChanges)
{
    model.SetSingleSelection(true);
    model.Choose(1);
    changes.clear();
    // While the losing row is reported, the gaining row has nothing yet.
    std::vector<std::string> seen;
    // The handler queries the model while a report is in progress. The first report, for data 101
    // from row 1, finds no selected row: row 1 is already cleared and row 3 is not yet set.
    model.SetItemChangedHandler([&](const ListItemChange& c) {
        changes.push_back(c);
        seen.push_back(std::to_string(c.data) + " first selected " +
                       std::to_string(model.NextRow(-1, LVNI_SELECTED)));
    });
    model.Choose(3);
    EXPECT_EQ(Reported(), "1:3>0 3:0>3");
    EXPECT_EQ(seen, (std::vector<std::string>{"101 first selected -1", "103 first selected 3"}));
}

TEST_F(ListModelTest, AHandlerThatEmptiesTheListEndsTheReports)
{
    model.SetState(0, LVIS_SELECTED, LVIS_SELECTED);
    model.SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    changes.clear();
    int calls = 0;
    model.SetItemChangedHandler([&](const ListItemChange&) {
        ++calls;
        // Emptying the list inside the first report must stop the walk over the remaining rows, so
        // row 1 is never reported.
        model.DeleteAllRows();
    });
    model.SetState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(model.RowCount(), 0);
    EXPECT_EQ(model.SelectedCount(), 0);
}

TEST_F(ListModelTest, NextRowFindsByStateInEitherDirection)
{
    model.SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    model.SetState(3, kBoth, kBoth);
    struct Case {
        int from;
        UINT flags;
        int found;
    };
    // LVNI_ABOVE searches upward, and a start of -1 upward begins at the last row. With both
    // LVNI_SELECTED and LVNI_FOCUSED set, a row must hold both states, so only row 3 matches. No
    // row is cut, so LVNI_CUT finds nothing.
    const Case cases[] = {
        {-1, LVNI_ALL, 0},
        {0, LVNI_ALL, 1},
        {4, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},
        {3, LVNI_FOCUSED, -1},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
        {-1, LVNI_SELECTED | LVNI_ABOVE, 3},
        {3, LVNI_SELECTED | LVNI_ABOVE, 1},
        {1, LVNI_SELECTED | LVNI_ABOVE, -1},
        {4, LVNI_FOCUSED | LVNI_ABOVE, 3},
        {2, LVNI_ABOVE, 1},
        {-1, LVNI_CUT, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.NextRow(c.from, c.flags), c.found) << "from " << c.from << " flags " << c.flags;
}

TEST_F(ListModelTest, StatesMoveWithTheirRows)
{
    model.SetState(2, kBoth, kBoth);
    changes.clear();
    // The new top row pushes the selected, focused row from 2 to 3, and its data 102 moves with
    // it.
    model.InsertRow(0, "new", 0, 7);
    model.InsertRow(99, "last", 0, 8); // past the end: appended
    EXPECT_EQ(model.RowCount(), 7);
    EXPECT_EQ(model.Data(6), 8u);
    EXPECT_EQ(model.FocusedRow(), 3);
    EXPECT_EQ(model.NextRow(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(model.Data(3), 102u);

    // Deleting rows reports nothing, even the selected and focused one.
    EXPECT_TRUE(model.DeleteRow(0));
    EXPECT_EQ(model.FocusedRow(), 2);
    EXPECT_TRUE(model.DeleteRow(2));
    EXPECT_EQ(model.FocusedRow(), -1);
    EXPECT_EQ(model.SelectedCount(), 0);
    EXPECT_EQ(model.NextRow(-1, LVNI_SELECTED), -1);
    EXPECT_FALSE(model.DeleteRow(5));
    EXPECT_FALSE(model.DeleteRow(-1));
    EXPECT_EQ(Reported(), "");
    // A negative position is refused with -1; only positions past the end are turned into appends.
    EXPECT_EQ(model.InsertRow(-1, "x", 0, 0), -1);
    EXPECT_FALSE(model.SetState(5, kBoth, kBoth));
    EXPECT_EQ(model.State(5), 0u);
}

TEST_F(ListModelTest, TextsDataAndImagesOfARow)
{
    EXPECT_TRUE(model.SetText(2, 1, "Name two"));
    // Sub-items are kept for any number, even beyond the two columns.
    EXPECT_TRUE(model.SetText(2, 4, "beyond the columns"));
    EXPECT_FALSE(model.SetText(5, 0, "no row"));
    EXPECT_TRUE(model.SetData(2, 0xFFFFFFFFu));
    EXPECT_TRUE(model.SetImage(2, 3));
    EXPECT_EQ(model.Text(2, 0), "2");
    EXPECT_EQ(model.Text(2, 1), "Name two");
    EXPECT_EQ(model.Text(2, 4), "beyond the columns");
    // An unset sub-item or a missing row reads as an empty string.
    EXPECT_EQ(model.Text(2, 2), "");
    EXPECT_EQ(model.Text(7, 0), "");
    EXPECT_EQ(model.Data(2), 0xFFFFFFFFu);
    EXPECT_EQ(model.Image(2), 3);
    EXPECT_EQ(model.Image(0), 0);

    // A column shows its own sub-item, whatever its place.
    model.Publish();
    EXPECT_EQ(model.InsertColumn(0, "Keyword", LVCFMT_RIGHT, 4), 0);
    // The new first column shows sub-item 4, and the old columns move to places 1 and 2 but keep
    // showing sub-items 0 and 1.
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "beyond the columns");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "2");
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "Name two");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Keyword");
    // The first column is left aligned whatever its format.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_TRUE(model.DeleteColumn(0));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "2");
}

TEST_F(ListModelTest, ACellShowsTheFirst259CharactersOfAHugeText)
{
    model.Publish();
    // The model keeps the whole 16 MiB text, but the cell shows only 259 characters of it.
    const std::string huge(16 << 20, 'x');
    ASSERT_TRUE(model.SetText(1, 1, huge.c_str()));
    EXPECT_EQ(model.Text(1, 1).size(), huge.size()); // all of it is kept
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString(259, 'x'));
    // Cut at a whole character, also where characters take several bytes.
    std::string wide;
    for (int i = 0; i < 400; ++i)
        wide += "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    model.SetText(1, 1, wide.c_str());
    const QString shown = model.data(model.index(1, 1)).toString();
    // Each character is two UTF-16 units, so keeping 259 units would split a pair. The cell stops
    // at 258 units, which is 129 characters.
    EXPECT_EQ(shown.size(), 258);
    EXPECT_FALSE(shown.back().isHighSurrogate());
    EXPECT_EQ(shown.toUcs4().front(), 0x1F600u);
}

namespace {

// A view's picture of the list, kept only from what the model announces.
class ShadowView {
public:
    explicit ShadowView(ListModel& model) : m_model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            ++inserts;
            for (int row = first; row <= last; ++row)
                rows.insert(rows.begin() + row, Label(row));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            // The removed range is inclusive, hence last + 1.
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] {
            rows.clear();
            for (int row = 0; row < m_model.rowCount(); ++row)
                rows.push_back(Label(row));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            for (int row = a.row(); row <= b.row(); ++row)
                rows[static_cast<size_t>(row)] = Label(row);
        });
    }

    std::string Label(int viewRow) const { return m_model.data(m_model.index(viewRow, 0)).toString().toStdString(); }

    std::vector<std::string> rows;
    int inserts = 0;

private:
    ListModel& m_model;
};

// The model's own rows read directly, including rows not yet announced, for comparison with what
// the view built.
std::vector<std::string> Labels(const ListModel& model)
{
    std::vector<std::string> labels;
    for (int row = 0; row < model.RowCount(); ++row)
        labels.emplace_back(model.Text(row, 0));
    return labels;
}

} // namespace

TEST(ListModelViews, ARunOfInsertsIsAnnouncedOnceWhereverItRuns)
{
    TestApplication();
    struct Case {
        const char* name;
        // Gives the position of the i-th insert in the case.
        std::function<int(int i)> at;
    };
    const Case cases[] = {
        {"appending", [](int i) { return i; }},
        {"at the top", [](int) { return 0; }},
        {"with a counter above other rows", [](int i) { return i; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListModel model;
        model.InsertColumn(0, "ID", LVCFMT_LEFT, 0);
        ShadowView view(model);
        if (std::string(c.name).find("counter") != std::string::npos) {
            model.InsertRow(0, "library", 0, 0);
            model.Publish();
        }
        // Taken after any setup announcement, so only announcements of the loop's rows are
        // counted.
        const int inserts = view.inserts;
        for (int i = 0; i < 1000; ++i)
            model.InsertRow(c.at(i), ("row " + std::to_string(i)).c_str(), 0, 0);
        // Unannounced rows are not seen, and rows texts set meanwhile
        // need no announcement of their own.
        EXPECT_EQ(view.inserts, inserts);
        model.SetText(0, 1, "sub-item");
        // rowCount() counts only announced rows, so the view's picture and the Qt side still agree
        // while the inserts wait.
        EXPECT_EQ(view.rows.size(), static_cast<size_t>(model.rowCount()));
        QCoreApplication::processEvents(); // the next turn of the loop announces them
        // All 1000 inserts arrive as a single rowsInserted.
        EXPECT_EQ(view.inserts, inserts + 1);
        EXPECT_EQ(view.rows, Labels(model));
    }
}

TEST(ListModelViews, ViewsSeeExactlyTheListThroughAnyMixOfChanges)
{
    TestApplication();
    ListModel model;
    model.InsertColumn(0, "ID", LVCFMT_LEFT, 0);
    ShadowView view(model);
    // A fixed seed makes every run take the same steps, so a failure repeats.
    std::mt19937 random(11);
    int next = 0;
    int cursor = 0;
    for (int i = 0; i < 3000; ++i) {
        const int count = model.RowCount();
        // -1 when the list is empty; the calls that get it then do nothing.
        const int someRow = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : -1;
        switch (random() % 8) {
        case 0: // somewhere else
            // count + 1 positions, so the end of the list is also a choice.
            cursor = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            [[fallthrough]];
        case 1:
        case 2:
        case 3: // next to the last insert
            model.InsertRow(cursor, ("row " + std::to_string(next++)).c_str(), 0, 0);
            // The cursor moves forward or stays, so runs grow both below and above earlier
            // inserts.
            cursor += static_cast<int>(random() % 2);
            break;
        case 4: // each of these does nothing when the list is empty
            model.DeleteRow(someRow);
            break;
        case 5:
            model.SetText(someRow, 0, ("text " + std::to_string(next++)).c_str());
            break;
        case 6:
            model.Choose(someRow);
            break;
        case 7:
            // What the views show now matches the list's rows they know.
            ASSERT_EQ(view.rows.size(), static_cast<size_t>(model.rowCount()));
            for (int row = 0; row < model.rowCount(); ++row)
                ASSERT_EQ(view.rows[static_cast<size_t>(row)], view.Label(row)) << "step " << i;
            break;
        }
        // Deletions can leave the cursor past the end; this pulls it back to a valid insert
        // position.
        cursor = std::min(cursor, model.RowCount());
        if (i == 1500)
            model.DeleteAllRows();
    }
    // Announces any waiting rows so the whole list can be compared.
    model.Publish();
    EXPECT_EQ(view.rows, Labels(model));
}
