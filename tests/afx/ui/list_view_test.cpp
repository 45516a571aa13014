// The list's widget driven as a person drives it: clicks, double clicks and
// keys, what it reports and in which order, and what it paints.
#include "afx/ui/list_view_p.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include <memory>
#include <sstream>
#include <string>

#include "afx/ui/image_list.h"
#include "afx/ui/image_list_p.h"
#include "afx/ui/list_view.h"
#include "afx/ui/list_view_model_p.h"
#include "tests/afx/ui/ui_test_support.h"
#include "tests/support/modal.h"

using afx::internal::ImageListData;
using afx::internal::ListHit;
using afx::internal::ListItemChange;
using afx::internal::ListModel;
using afx::internal::ListView;

namespace {

// Sets up a five-row report list with three columns, single selection and full-row selection.
// Handlers append each state change as "row:old>new" and each double click as "dbl row" to a log,
// which the tests read and empty through Reported.
class ListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        view = std::make_unique<ListView>();
        view->SetWindowStyles(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
        view->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        view->InsertColumn(0, "ID", LVCFMT_LEFT, 50, 0);
        view->InsertColumn(1, "Name", LVCFMT_LEFT, 70, 1);
        view->InsertColumn(2, "Keyword", LVCFMT_LEFT, 150, 2);
        view->resize(300, 200);
        Fill(5);
        // Installed after Fill, so only changes made during a test are logged. The states are LVIS
        // bits, 1 focused and 2 selected, so "0>3" means the row gained both.
        view->Model()->SetItemChangedHandler([this](const ListItemChange& c) {
            Log() << c.row << ":" << c.oldState << ">" << c.newState;
        });
        view->SetDoubleClickHandler([this](const ListHit& hit) { Log() << "dbl " << hit.row; });
        view->show();
        // Waiting for exposure gives visualRect and rowViewportPosition real geometry before any
        // click point is worked out from them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Row i is inserted at index i, so a later call places its rows above those already present.
    // Each row has ID text and item data 42+i, with name and keyword texts numbered i.
    void Fill(int rows)
    {
        ListModel* model = view->Model();
        for (int i = 0; i < rows; ++i) {
            model->InsertRow(i, std::to_string(42 + i).c_str(), 0, 42 + static_cast<DWORD_PTR>(i));
            model->SetText(i, 1, ("Name " + std::to_string(i)).c_str());
            model->SetText(i, 2, ("keyword " + std::to_string(i)).c_str());
        }
    }

    std::ostringstream& Log()
    {
        // A space goes in only when something is already logged, so Reported gives, for example,
        // "1:3>0 3:0>3" with no leading space.
        if (log.tellp() > 0)
            log << " ";
        return log;
    }

    // What the list reported since the last call.
    std::string Reported()
    {
        std::string text = log.str();
        // Emptying the stream this way also returns its write position to 0, so the next Log call
        // adds no separator.
        log.str("");
        return text;
    }

    QPoint RowPoint(int row, int column = 1) const
    {
        // The centre of the cell, in viewport coordinates, where Click delivers its events; the
        // default column is the Name column.
        return view->visualRect(view->Model()->index(row, column)).center();
    }

    QPoint BelowTheRows() const
    {
        const int last = view->Model()->RowCount() - 1;
        // Ten pixels below the last row's bottom edge at x 20. With five rows this lies in empty
        // viewport space.
        return QPoint(20, view->rowViewportPosition(last) + view->rowHeight(last) + 10);
    }

    void Click(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        // Sent to the viewport, because RowPoint and BelowTheRows give viewport coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, point);
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view.get(), static_cast<Qt::Key>(key), modifiers);
    }

    std::unique_ptr<ListView> view;
    std::ostringstream log;
};

} // namespace

TEST_F(ListViewTest, AClickOnAnotherRowReportsTheLosingRowFirst)
{
    Click(RowPoint(1));
    // Row 1 goes from no state to focused and selected.
    EXPECT_EQ(Reported(), "1:0>3");
    Click(RowPoint(3, 0));
    // Row 1, which loses the focus and selection, is reported before row 3, which gains them.
    // Column 0 picks the row as any column does under full-row selection.
    EXPECT_EQ(Reported(), "1:3>0 3:0>3");
    Click(RowPoint(3, 2));
    // A click in another column of the row that is already focused and selected changes no state,
    // so nothing is reported.
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(view->Model()->NextRow(-1, LVNI_SELECTED), 3);
}

TEST_F(ListViewTest, AClickBelowTheRowsClearsTheSelectionAndKeepsTheFocus)
{
    Click(RowPoint(2));
    Reported();
    Click(BelowTheRows());
    // Row 2 keeps the focus but drops the selection, going from 3 to 1.
    EXPECT_EQ(Reported(), "2:3>1");
    EXPECT_EQ(view->Model()->SelectedCount(), 0);
    EXPECT_EQ(view->Model()->FocusedRow(), 2);
    Click(BelowTheRows());
    // With nothing selected, a second click below the rows has nothing to change.
    EXPECT_EQ(Reported(), "");
    // Beside the rows, right of the last column, is no row either.
    Click(RowPoint(0));
    Reported();
    // The three columns take 50+70+150 = 270 pixels. This x lands right of them, yet inside the
    // 300-pixel view once both frames are taken off.
    Click(QPoint(290 - 2 * view->frameWidth() - 5, RowPoint(0).y()));
    EXPECT_EQ(Reported(), "0:3>1");
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndTheFocus)
{
    struct Step {
        int key;
        const char* reported;
    };
    // Up at row 0 and Down at the last row move nothing, so they report nothing. End and PageDown
    // both reach row 4.
    const Step steps[] = {
        {Qt::Key_Down, "0:0>3"}, // nothing had the focus: the first row
        {Qt::Key_Down, "0:3>0 1:0>3"},
        {Qt::Key_Up, "1:3>0 0:0>3"},
        {Qt::Key_Up, ""},
        {Qt::Key_End, "0:3>0 4:0>3"},
        {Qt::Key_Down, ""},
        {Qt::Key_Home, "4:3>0 0:0>3"},
        {Qt::Key_PageDown, "0:3>0 4:0>3"}, // a page holds every row
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        Key(s.key);
        EXPECT_EQ(Reported(), s.reported);
    }
    // The focused row without the selection takes it again with Space or
    // an arrow.
    Click(BelowTheRows());
    // Clicking below the rows leaves row 4 focused but no longer selected.
    EXPECT_EQ(Reported(), "4:3>1");
    Key(Qt::Key_Space);
    EXPECT_EQ(Reported(), "4:1>3");
    Click(BelowTheRows());
    Reported();
    // Down at the last row cannot move, so it selects the focused row again.
    Key(Qt::Key_Down);
    EXPECT_EQ(Reported(), "4:1>3");
}

TEST_F(ListViewTest, EnterEscapeAndTabGoOnToTheDialog)
{
    // Each key press is sent directly and must stay unaccepted, so that the enclosing dialog's
    // default and cancel buttons get Return, Enter and Escape.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_A}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
    EXPECT_EQ(Reported(), "");
    // With tab navigation off, Tab leaves the list instead of moving between cells.
    EXPECT_FALSE(view->tabKeyNavigation());
}

TEST_F(ListViewTest, ADoubleClickIsReportedAfterItsClickAlsoBelowTheLastRow)
{
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, RowPoint(2));
    // The selection from the double click's press is logged before the double click itself.
    EXPECT_EQ(Reported(), "2:0>3 dbl 2");
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, BelowTheRows());
    // Below the rows the click clears the selection first, and the double click then reports row
    // -1.
    EXPECT_EQ(Reported(), "2:3>1 dbl -1");
}

TEST_F(ListViewTest, ASingleSelectionListKeepsOneRowWhateverTheModifiers)
{
    Click(RowPoint(1));
    Click(RowPoint(3), Qt::ControlModifier);
    Click(RowPoint(0), Qt::ShiftModifier);
    // Under single selection, Ctrl and Shift clicks act as plain clicks: each moves the focus and
    // the one selected row to the clicked row.
    EXPECT_EQ(Reported(), "1:0>3 1:3>0 3:0>3 3:3>0 0:0>3");
    EXPECT_EQ(view->Model()->SelectedCount(), 1);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down moves the selection to row 1; it does not extend it.
    EXPECT_EQ(Reported(), "0:3>0 1:0>3");
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(ListViewTest, CtrlAndShiftSelectSeveralRowsWhereTheStyleAllows)
{
    // Without LVS_SINGLESEL several rows may be selected.
    view->SetWindowStyles(LVS_REPORT | LVS_SHOWSELALWAYS, 0);
    Click(RowPoint(1));
    Click(RowPoint(3), Qt::ControlModifier);
    // The Ctrl click keeps row 1 selected but takes its focus (3 to 2), and row 3 gains both.
    EXPECT_EQ(Reported(), "1:0>3 1:3>2 3:0>3");
    Click(RowPoint(4), Qt::ShiftModifier);
    // The Shift click selects from row 3, the last row clicked with Ctrl, to row 4. Row 1 drops
    // out, row 3 keeps only its selection and row 4 takes the focus.
    EXPECT_EQ(Reported(), "1:2>0 3:3>2 4:0>3");
    Key(Qt::Key_Up, Qt::ControlModifier); // the focus alone
    // Ctrl+Up moves only the focus: row 4 stays selected, and row 3, already selected, gains the
    // focus.
    EXPECT_EQ(Reported(), "4:3>2 3:2>3");
    Click(RowPoint(3), Qt::ControlModifier);
    // A Ctrl click on the focused, selected row 3 deselects it and leaves it focused, so row 4 is
    // the one selected row.
    EXPECT_EQ(Reported(), "3:3>1");
    EXPECT_EQ(view->Model()->SelectedCount(), 1);
    // Qt's selection mirrors the list's, for assistive tools.
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().front().row(), 4);
    // Qt's current index follows the focused row (3), while its selection holds only row 4.
    EXPECT_EQ(view->selectionModel()->currentIndex().row(), 3);
}

TEST_F(ListViewTest, KeysBringTheirRowIntoViewButSettingAStateScrollsNothing)
{
    // 200 rows go in above the first five, making 205 rows.
    Fill(200); // above the first five
    ListModel* model = view->Model();
    // Setting the focus and selection on row 150 through the model leaves the top row at 0.
    model->SetState(150, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(view->TopRow(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(model->FocusedRow(), 151);
    EXPECT_LE(view->TopRow(), 151);
    // The Down key moves the focus to 151 and scrolls just enough to show it, so the top row ends
    // above 151 but past 100.
    EXPECT_GT(view->TopRow(), 100);
    Key(Qt::Key_End);
    const int last = model->RowCount() - 1;
    // After End, the last row's bottom edge fits inside the viewport.
    EXPECT_LE(view->rowViewportPosition(last) + view->rowHeight(last), view->viewport()->height());
    EXPECT_TRUE(view->EnsureVisible(0, false));
    EXPECT_EQ(view->TopRow(), 0);
    // EnsureVisible scrolls back to row 0 and returns true; for a row past the end it returns
    // false.
    EXPECT_FALSE(view->EnsureVisible(last + 1, false));
}

namespace {

// The share of the cell's pixels that have the colour.
double ShareOf(const QImage& image, QRect cell, QColor colour)
{
    int hits = 0;
    int all = 0;
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x, ++all)
            hits += QColor(image.pixel(x, y)) == colour;
    // An empty cell gives a share of 0 instead of dividing by zero.
    return all ? double(hits) / all : 0;
}

} // namespace

TEST_F(ListViewTest, PaintsEachRowsImageAndTheSelectedRow)
{
    // A red square with a transparent corner.
    QImage picture = ui_test::Filled(16, 16, qRgb(220, 0, 0));
    // Pixel value 0 fills the 4 by 4 top-left corner; the corner is meant to show as transparent.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, 0);
    auto images = std::make_shared<ImageListData>(16, 16, ILC_COLOR8 | ILC_MASK);
    // The picture's index is 0, the image number Fill gives every row.
    ASSERT_EQ(images->Add(picture), 0);
    view->SetSmallImages(images);
    view->Model()->SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    // With the focus cleared the list paints its inactive selection. Only LVS_SHOWSELALWAYS keeps
    // row 1 highlighted.
    view->clearFocus();

    QImage shown = ui_test::Render(view.get(), "list_view_rows");
    const QPoint offset = view->viewport()->mapTo(view.get(), QPoint(0, 0));
    // (The selected row's image is drawn blended with the highlight.)
    for (int row : {0, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const QRect cell = view->visualRect(view->Model()->index(row, 0)).translated(offset);
        // The image sits at the left of the first column, centred on the row.
        int red = 0;
        QPoint firstRed;
        // Scans the leftmost 24 pixels of the row's first cell, row by row, so firstRed is the
        // image's top row at its fifth pixel, just right of the corner.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + 24; ++x)
                if (QColor(shown.pixel(x, y)) == QColor(220, 0, 0) && red++ == 0)
                    firstRed = QPoint(x, y);
        // 16*16 pixels less the 16 of the corner leaves 240 red pixels.
        EXPECT_EQ(red, 16 * 16 - 4 * 4);
        // The corner is transparent: what is there is the row's background.
        EXPECT_NE(QColor(shown.pixel(firstRed - QPoint(1, 0))), QColor(220, 0, 0));
    }
    // The selected row is highlighted across the row, the others are not;
    // the list has no focus, and shows the selection all the same.
    ASSERT_FALSE(view->hasFocus());
    const QColor highlight = view->palette().color(QPalette::Inactive, QPalette::Highlight);
    // Either highlight colour is accepted, whichever state the style paints in.
    const QColor active = view->palette().color(QPalette::Active, QPalette::Highlight);
    // A cell counts as highlighted when over 40% of its pixels have a highlight colour, a share
    // the text and image alone cannot reach.
    auto highlighted = [&](const QImage& image, int row, int column) {
        const QRect cell = view->visualRect(view->Model()->index(row, column)).translated(offset);
        // Text and image cover less than half of a cell.
        return std::max(ShareOf(image, cell, highlight), ShareOf(image, cell, active)) > 0.4;
    };
    // Under full-row selection every column of row 1 is highlighted and no column of rows 0 and 2
    // is.
    for (int column = 0; column < 3; ++column) {
        EXPECT_TRUE(highlighted(shown, 1, column)) << column;
        EXPECT_FALSE(highlighted(shown, 0, column)) << column;
        EXPECT_FALSE(highlighted(shown, 2, column)) << column;
    }

    // Without full-row selection only the first column shows it; without
    // LVS_SHOWSELALWAYS a list without the focus shows none.
    view->SetExtendedStyle(LVS_EX_GRIDLINES);
    shown = ui_test::Render(view.get(), "list_view_label_selection");
    EXPECT_TRUE(highlighted(shown, 1, 0));
    EXPECT_FALSE(highlighted(shown, 1, 1));
    // These styles drop LVS_SHOWSELALWAYS, so without the focus row 1 shows no highlight at all.
    view->SetWindowStyles(LVS_REPORT | LVS_SINGLESEL, WS_EX_CLIENTEDGE);
    shown = ui_test::Render(view.get(), "list_view_no_focus");
    EXPECT_FALSE(highlighted(shown, 1, 0));
}

TEST_F(ListViewTest, RowsInsertedJustNowShowInASynchronousRender)
{
    ListModel* model = view->Model();
    model->DeleteAllRows();
    for (int i = 0; i < 3; ++i)
        model->InsertRow(i, "row", 0, 0);
    // Qt's rowCount still shows 0 for the three rows just inserted.
    EXPECT_EQ(model->rowCount(), 0); // not announced yet
    ui_test::Render(view.get(), "list_view_fresh_rows");
    // The synchronous render makes the model report the pending rows, so Qt now counts all three.
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(ListViewTest, TheWindowStylesShapeTheHeaderAndTheFrame)
{
    // From SetUp's styles: gridlines on, the client edge as a sunken frame and a clickable header.
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(view->horizontalHeader()->sectionsClickable());
    // LVS_NOSORTHEADER makes the header sections unclickable, and WS_BORDER gives a plain box
    // frame.
    view->SetWindowStyles(LVS_REPORT | LVS_NOSORTHEADER | WS_BORDER, 0);
    EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());
    EXPECT_EQ(view->frameShape(), QFrame::Box);
    view->SetWindowStyles(LVS_REPORT | LVS_NOCOLUMNHEADER, 0);
    EXPECT_TRUE(view->horizontalHeader()->isHidden());
    // LVS_NOCOLUMNHEADER hides the header. With neither a border style nor the client edge, the
    // view has no frame.
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    // SetExtendedStyle returns the styles it replaces.
    EXPECT_EQ(view->SetExtendedStyle(0), DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    EXPECT_FALSE(view->showGrid());

    EXPECT_EQ(view->ColumnWidth(2), 150);
    EXPECT_TRUE(view->SetColumnWidth(2, 90));
    EXPECT_EQ(view->ColumnWidth(2), 90);
    // There is no column 3 yet, so its width cannot be set.
    EXPECT_FALSE(view->SetColumnWidth(3, 90));
    // A column without a width fits its heading.
    const int column = view->InsertColumn(3, "A rather long heading", LVCFMT_RIGHT, -1, 3);
    EXPECT_GT(view->ColumnWidth(column), view->fontMetrics().horizontalAdvance("A rather long heading"));
}
