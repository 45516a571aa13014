// CListCtrl as a dialog's code uses it: a list made in a parent window whose
// message map receives its notifications, filled and read back through the
// MFC calls and the LVM_ messages, and driven with the mouse and the keys.
#include "afx/ui/list_ctrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QWidget>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "afx/core/module.h"
#include "afx/ui/data_exchange.h"
#include "afx/ui/dialog.h"
#include "afx/ui/list_view_model_p.h"
#include "afx/ui/list_view_p.h"
#include "afx/ui/static.h"
#include "afx/ui/static_p.h"
#include "tests/afx/ui/ui_test_support.h"
#include "tests/support/modal.h"

using afx::internal::ListView;

namespace {

// The list's control ID, used by the host's message map, the template entries and the checks on
// notification headers.
constexpr int IDC_LIST_RES = 6110;
// Both bits together show as 3 in the notes, since LVIS_FOCUSED is 1 and LVIS_SELECTED is 2; a
// note of 1 means focused only, and 2 means selected only.
constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;
// The module's list: report view, single selection, selection shown without
// the focus, headings that do not sort, tab stop.
constexpr DWORD kListStyle = 0x5001800D;

// What a window's handlers saw, as "; "-separated notes.
class Notes {
public:
    // Returns the stream to write one note into, putting "; " before it only when earlier notes
    // exist.
    std::ostringstream& Note()
    {
        if (m_notes.tellp() > 0)
            m_notes << "; ";
        return m_notes;
    }
    std::string Text() const { return m_notes.str(); }
    // The notes so far, which are forgotten.
    std::string Take()
    {
        // Resetting the buffer also puts the write position back to 0, so the next Note starts
        // without a separator.
        std::string text = m_notes.str();
        m_notes.str("");
        return text;
    }

private:
    std::ostringstream m_notes;
};

// A parent window as a dialog would be: its map routes the list's
// notifications to its handlers, which note what they saw.
class CHostWnd : public CWnd, public Notes {
public:
    // Set by the fixture right after the list is made; the handlers compare the sender's handle
    // with it.
    CListCtrl* pList = nullptr;

    // Notes each change as "changed row:old>new data item-data". It also checks that the header
    // names this list, that only the state changed, and that the change is on the item itself
    // rather than a sub-item.
    void OnItemchangedListRes(NMHDR* pNMHDR, LRESULT* pResult)
    {
        auto* notice = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
        Note() << "changed " << notice->iItem << ":" << notice->uOldState << ">" << notice->uNewState << " data "
               << notice->lParam;
        EXPECT_EQ(notice->hdr.idFrom, UINT_PTR(IDC_LIST_RES));
        EXPECT_EQ(notice->hdr.hwndFrom, pList->GetSafeHwnd());
        EXPECT_EQ(notice->uChanged, UINT(LVIF_STATE));
        EXPECT_EQ(notice->iSubItem, 0);
        *pResult = 0;
    }

    // The click point arrives in list client coordinates. It must fall inside the client rectangle
    // even when it lies below the last row, where the row is -1.
    void OnDblclkListRes(NMHDR* pNMHDR, LRESULT* pResult)
    {
        auto* notice = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
        Note() << "dblclk " << notice->iItem;
        CRect client;
        pList->GetClientRect(&client);
        EXPECT_TRUE(client.PtInRect(notice->ptAction)) << notice->ptAction.x << "," << notice->ptAction.y;
        *pResult = 0;
    }

    DECLARE_MESSAGE_MAP()
};

// Both notifications reach the host only through these entries, matched on notification code and
// control ID.
BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_RES, &CHostWnd::OnItemchangedListRes)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST_RES, &CHostWnd::OnDblclkListRes)
END_MESSAGE_MAP()

class ListCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // A visible popup, so the list child can be exposed and receive real mouse input.
        ASSERT_TRUE(host.Create(nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 360, 300), nullptr, 0));
        // The list gets the module's style and the ID that the map expects.
        ASSERT_TRUE(list.Create(kListStyle, CRect(10, 10, 350, 290), &host, IDC_LIST_RES));
        host.pList = &list;
        // The Qt view behind the list, used for geometry and for direct key input.
        view = qobject_cast<ListView*>(afx::internal::WidgetOf(&list));
        ASSERT_NE(view, nullptr);
        // Waits until the window is on screen; clicks sent before that could miss the laid-out
        // rows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(afx::internal::WidgetOf(&host)));
    }

    // The columns and rows as the module fills them: IDs in the first
    // column, the ID as item data, image 0.
    void Fill(int rows, DWORD selectedID = 0)
    {
        // Each InsertColumn returns the index it used.
        EXPECT_EQ(list.InsertColumn(0, "ID", LVCFMT_LEFT, 50), 0);
        EXPECT_EQ(list.InsertColumn(1, "Name", LVCFMT_LEFT, 70), 1);
        EXPECT_EQ(list.InsertColumn(2, "Keyword", LVCFMT_LEFT, 150), 2);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        for (int i = 0; i < rows; ++i) {
            // IDs start at 42, so row i holds ID 42 + i as both text and data: row 2 is 44.
            const DWORD id = 42 + static_cast<DWORD>(i);
            CString text;
            text.Format("%d", id);
            EXPECT_EQ(list.InsertItem(i, text, 0), i);
            list.SetItemData(i, id);
            // The selection is set before the row's other texts, the order the preselected-fill
            // test depends on.
            if (id == selectedID)
                list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            list.SetItemText(i, 1, ("Name " + std::to_string(i)).c_str());
            list.SetItemText(i, 2, ("keyword " + std::to_string(i)).c_str());
        }
    }

    // Where a person sees the row, once the list has shown what was filled.
    QPoint RowPoint(int row) const
    {
        // Lets pending layout run so the rectangle reflects the filled rows; the point is the
        // middle of the Name cell.
        QCoreApplication::processEvents();
        return view->visualRect(view->Model()->index(row, 1)).center();
    }

    QPoint BelowTheRows() const
    {
        // Needs at least one row; 12 pixels below the last row's bottom edge is empty viewport.
        QCoreApplication::processEvents();
        const int last = list.GetItemCount() - 1;
        return QPoint(30, view->rowViewportPosition(last) + view->rowHeight(last) + 12);
    }

    CHostWnd host;
    CListCtrl list;
    ListView* view = nullptr;
};

} // namespace

TEST_F(ListCtrlTest, TheParentHearsOfEveryChangeLosingRowFirstThroughItsMessageMap)
{
    Fill(5);
    // Clicking row 1 selects and focuses it, 0 to 3, and reports its data, 43.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(host.Take(), "changed 1:0>3 data 43");
    // The row losing its state is reported before the row gaining it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(3));
    EXPECT_EQ(host.Take(), "changed 1:3>0 data 43; changed 3:0>3 data 45");
    // A click on empty space clears the selection but leaves the focus on row 3, 3 to 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, BelowTheRows());
    EXPECT_EQ(host.Take(), "changed 3:3>1 data 45");
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    // Up moves from the focused row 3 to row 2 and selects it; row 3 loses its focus bit as well.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(host.Take(), "changed 3:1>0 data 45; changed 2:0>3 data 44");
    // Setting the state in code notifies the same way, again with the losing row first.
    list.SetItemState(4, kBoth, kBoth);
    EXPECT_EQ(host.Take(), "changed 2:3>0 data 44; changed 4:0>3 data 46");
    // Row -1 applies the change to every row. Only row 4 had the selection, and its focus stays.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(host.Take(), "changed 4:3>1 data 46");
}

TEST_F(ListCtrlTest, ADoubleClickAnywhereInTheListReachesTheParent)
{
    Fill(3);
    // A double click first selects the row it hits; the dblclk note follows.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, RowPoint(2));
    EXPECT_EQ(host.Take(), "changed 2:0>3 data 44; dblclk 2");
    // Below the rows, the selection clears and the double click still reaches the parent, with row
    // -1.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, BelowTheRows());
    EXPECT_EQ(host.Take(), "changed 2:3>1 data 44; dblclk -1");
}

TEST_F(ListCtrlTest, AFillWithAPreselectedRowReportsItWhileItsTextsAreStillEmpty)
{
    std::vector<std::string> namesSeen;
    // The handler reads the row while the fill is under way, as the finder's
    // OnSelectItem may.
    Fill(0);
    // Only the columns exist at this point. The handler is set on the model directly and reads
    // each row's text and data as the change arrives.
    view->Model()->SetItemChangedHandler([&](const afx::internal::ListItemChange& c) {
        namesSeen.push_back(std::string(list.GetItemText(c.row, 1)) + "|" + std::to_string(list.GetItemData(c.row)));
    });
    list.DeleteAllItems();
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, "x", 0);
        list.SetItemData(i, 100 + static_cast<DWORD>(i));
        // Row 2 is selected after its data is set but before its Name text.
        if (i == 2)
            list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemText(i, 1, "named");
    }
    // Exactly one report, from row 2's selection: inserting the rows reported nothing, the Name
    // text was still empty, and the data 102 was already set.
    EXPECT_EQ(namesSeen, std::vector<std::string>{"|102"});
    EXPECT_EQ(list.GetItemText(2, 1), "named");
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1); // the focus was not moved
    EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(ListCtrlTest, RowsHoldTheirTextsDataImagesAndStates)
{
    Fill(5, 44);
    // The preselected row gains only the selection bit, 0 to 2, with no focus.
    EXPECT_EQ(host.Take(), "changed 2:0>2 data 44");
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(0, 0), "42");
    EXPECT_EQ(list.GetItemText(4, 2), "keyword 4");
    // A column past the last one and a row past the end both read as empty text.
    EXPECT_EQ(list.GetItemText(4, 3), "");
    EXPECT_EQ(list.GetItemText(5, 0), "");
    EXPECT_EQ(list.GetItemData(3), DWORD_PTR(45));
    // A row that does not exist has data 0.
    EXPECT_EQ(list.GetItemData(9), DWORD_PTR(0));
    // The extended style that Fill set, read back as one value.
    EXPECT_EQ(list.GetExtendedStyle(), DWORD(0x21));
    // The mask limits the answer to the selection and focus bits, and only the selection bit is
    // set.
    EXPECT_EQ(list.GetItemState(2, kBoth), UINT(LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 1u);

    // A buffer takes what fits, cut at a whole character.
    char buffer[8];
    // Eight bytes hold the seven characters of "keyword" plus the terminator; the count excludes
    // the terminator.
    EXPECT_EQ(list.GetItemText(4, 2, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "keyword");
    list.SetItemText(0, 1, "na\xC3\xAFve"); // "naïve" in UTF-8
    char cut[4]; // room for "na" and half of the next character
    // Four bytes fit "na", but the two-byte character plus a terminator would need five, so the
    // text stops after "na" and 2 is returned.
    EXPECT_EQ(list.GetItemText(0, 1, cut, sizeof cut), 2);
    EXPECT_STREQ(cut, "na");

    // Asks for the text, image, data and state of row 2 in one call, with the buffer as the place
    // the text goes.
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = 2;
    item.stateMask = kBoth;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_STREQ(buffer, "44");
    EXPECT_EQ(item.iImage, 0);
    EXPECT_EQ(item.lParam, 44);
    EXPECT_EQ(item.state, UINT(LVIS_SELECTED));
    // Changes row 2's image to 3 and its data to a value with the high bit set.
    ASSERT_TRUE(list.SetItem(2, 0, LVIF_IMAGE | LVIF_PARAM, nullptr, 3, 0, 0, 0x80000000));
    // The high bit survives; the note later prints it unsigned, as 2147483648.
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(0x80000000u));
    EXPECT_FALSE(list.SetItem(2, 1, LVIF_PARAM, nullptr, 0, 0, 0, 1)); // a sub-item has no data

    // An item inserted with a state takes it as any change, reported.
    EXPECT_EQ(list.InsertItem(LVIF_TEXT | LVIF_STATE | LVIF_PARAM, 99, "last", kBoth, kBoth, 0, 7), 5);
    EXPECT_EQ(host.Take(), "changed 2:2>0 data 2147483648; changed 5:0>3 data 7");
}

TEST_F(ListCtrlTest, SelectedRowsAreWalkedInOrderAndDeletingReportsNothing)
{
    // Recreated without LVS_SINGLESEL so that several rows can be selected at once.
    list.DestroyWindow();
    ASSERT_TRUE(list.Create(kListStyle & ~static_cast<DWORD>(LVS_SINGLESEL), CRect(10, 10, 350, 290), &host,
                            IDC_LIST_RES));
    // The new window has a new view, so the fixture's pointer is refreshed.
    view = qobject_cast<ListView*>(afx::internal::WidgetOf(&list));
    Fill(6);
    for (int row : {1, 3, 4})
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // Drops the notes from the selections made above.
    host.Take();
    std::vector<int> selected;
    // GetNextSelectedItem returns the row at pos and advances pos, which becomes null after the
    // last selected row.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{1, 3, 4}));

    // Deleting row 3 (ID 45) moves the later rows up, leaving five rows with indexes 0 to 4.
    EXPECT_TRUE(list.DeleteItem(3));
    // So 5 is now out of range.
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(3, 0), "46");
    // Row 4's selection moved up to index 3 with the row.
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), 3);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    // Neither deletion produced a change note.
    EXPECT_EQ(host.Take(), "");
    // The columns stay.
    EXPECT_EQ(list.InsertItem(0, "again"), 0);
    EXPECT_EQ(list.GetColumnWidth(2), 150);
}

TEST_F(ListCtrlTest, ColumnsTakeTheirHeadingsWidthsAndAlignment)
{
    Fill(2);
    const int widths[] = {50, 70, 150};
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(list.GetColumnWidth(col), widths[col]);
    EXPECT_EQ(view->Model()->headerData(1, Qt::Horizontal).toString(), "Name");
    // Past the end, the column is appended at index 3.
    EXPECT_EQ(list.InsertColumn(9, "Size", LVCFMT_RIGHT, 40), 3);
    // LVCFMT_RIGHT becomes right alignment, centred vertically.
    EXPECT_EQ(view->Model()->data(view->Model()->index(0, 3), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // A negative index is refused.
    EXPECT_EQ(list.InsertColumn(-1, "bad"), -1);
    // The width fits the heading and the widest cell text, so it covers at least "Name 1".
    EXPECT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_GE(list.GetColumnWidth(1), view->fontMetrics().horizontalAdvance("Name 1"));
    EXPECT_TRUE(list.DeleteColumn(3));
    // Once deleted, column 3 no longer exists.
    EXPECT_FALSE(list.DeleteColumn(3));
}

// A long list whose texts grow longer further down, as IDs do: the column
// fits the longest, far below the rows on screen.
TEST_F(ListCtrlTest, AutosizeFitsTheLongestTextsFarDownTheList)
{
    // Enough rows that most of them lie far outside the viewport, so the widths cannot come from
    // the visible rows alone.
    constexpr int kRows = 5000;
    Fill(kRows);
    struct Case {
        const char* what;
        int col;
        int row; // the row whose text must fit
    };
    const Case cases[] = {
        {"an ID with more digits at the end", 0, kRows - 1},
        {"a long name in the middle", 1, kRows / 2},
        {"wide letters one shorter than the longest, narrow text", 2, 2 * kRows / 3},
    };
    ASSERT_TRUE(list.SetItemText(kRows - 1, 0, "4200000000"));
    ASSERT_TRUE(list.SetItemText(kRows / 2, 1, "A name far longer than the others"));
    // 32 narrow letters: longer in characters than the 31 wide ones below, yet narrower on screen,
    // so the width must come from measured text rather than character count.
    ASSERT_TRUE(list.SetItemText(kRows / 3, 2, std::string(32, 'i').c_str()));
    ASSERT_TRUE(list.SetItemText(2 * kRows / 3, 2, std::string(31, 'W').c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(list.SetColumnWidth(c.col, LVSCW_AUTOSIZE));
        // Each fitted width must be at least the view's own size hint for the cell that must fit.
        EXPECT_GE(list.GetColumnWidth(c.col), view->sizeHintForIndex(view->Model()->index(c.row, c.col)).width());
    }
}

TEST_F(ListCtrlTest, TheSmallImageListShowsBesideEachRow)
{
    Fill(3);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1));
    auto icon = ui_test::IconOf(ui_test::Filled(16, 16, qRgb(0, 128, 0)));
    ASSERT_EQ(images.Add(icon.get()), 0);
    // SetImageList returns the list that was set before, which at first is none.
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), &images);
    // An unknown image list type is refused, with null returned.
    EXPECT_EQ(list.SetImageList(&images, 7), nullptr);

    // Renders the view into an image saved under this name.
    QImage shown = ui_test::Render(view, "list_ctrl_rows_with_image");
    // Cell rectangles are in viewport coordinates; the offset moves them into the coordinates of
    // the rendered view.
    const QPoint offset = view->viewport()->mapTo(view, QPoint(0, 0));
    for (int row = 0; row < 3; ++row) {
        const QRect cell = view->visualRect(view->Model()->index(row, 0)).translated(offset);
        int green = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                green += QColor(shown.pixel(x, y)) == QColor(0, 128, 0);
        // A 16 by 16 icon is 256 pixels, so each row's first cell shows the whole green icon
        // exactly once.
        EXPECT_EQ(green, 256) << "row " << row;
    }
}

TEST_F(ListCtrlTest, TheTemplatesStylesMakeTheListAndTheIconStatic)
{
    QWidget* parent = afx::internal::WidgetOf(&host);
    // A template entry like the one in the picker's resource: ID, class name, text, dialog-unit
    // rectangle, style and extended style.
    const AFX_DLGITEMTEMPLATE listItem{6110, "SysListView32", "List1", 7, 7, 140, 195, kListStyle, WS_EX_CLIENTEDGE, 0};
    auto* made = qobject_cast<ListView*>(
        afx::internal::WidgetOf(afx::internal::CreateControlWindow(listItem, parent, QRect(5, 5, 200, 200))));
    ASSERT_NE(made, nullptr);
    // The template's style bits carry through to single selection, non-clickable headings, a tab
    // stop and an always-shown selection; WS_EX_CLIENTEDGE gives the sunken frame.
    EXPECT_TRUE(made->Model()->SingleSelection());
    EXPECT_EQ(made->frameShadow(), QFrame::Sunken);
    EXPECT_FALSE(made->horizontalHeader()->sectionsClickable());
    EXPECT_EQ(made->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(made->WindowStyle() & LVS_SHOWSELALWAYS);

    const AFX_DLGITEMTEMPLATE iconItem{6111, "STATIC", "", 169, 161, 20, 20, 0x50000003, 0, 0};
    QWidget* icon =
        afx::internal::WidgetOf(afx::internal::CreateControlWindow(iconItem, parent, QRect(220, 5, 30, 30)));
    // The STATIC entry with this style becomes an icon static.
    EXPECT_NE(qobject_cast<afx::internal::IconStatic*>(icon), nullptr);
    const AFX_DLGITEMTEMPLATE label{-1, "STATIC", "&Keyword:", 0, 0, 40, 8, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0};
    QWidget* text = afx::internal::WidgetOf(afx::internal::CreateControlWindow(label, parent, QRect(220, 40, 60, 14)));
    // A left-aligned text label is made as some other widget.
    EXPECT_EQ(qobject_cast<afx::internal::IconStatic*>(text), nullptr);
}

TEST(ListCtrlWithoutWindow, AnswersNothing)
{
    TestApplication();
    CListCtrl list;
    LVITEM item{};
    // With no window, every call fails or answers empty: -1 for indexes, 0 for counts, null for
    // positions and image lists.
    EXPECT_EQ(list.InsertColumn(0, "ID"), -1);
    EXPECT_EQ(list.InsertItem(0, "x"), -1);
    EXPECT_EQ(list.InsertItem(&item), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(list.SetItemState(0, kBoth, kBoth));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_ALL), -1);
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    EXPECT_EQ(list.GetItemText(0, 0), "");
    EXPECT_FALSE(list.DeleteAllItems());
    EXPECT_EQ(list.SetExtendedStyle(0x21), 0u);
    CImageList images;
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
}

namespace {

// A picker as the module's finder is made: a list of one selection that
// shows its selection without the focus, an icon static, a keyword box and
// Query as the default button.
constexpr UINT IDD_PICKER = 9300;
constexpr int IDC_EDIT_KEYWORD = 6108;
constexpr int IDC_BTN_QUERY = 6106;
constexpr int IDC_STATIC_ICON = 6111;

// Style shared by the visible child controls.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The picker's controls in dialog units; BS_DEFPUSHBUTTON makes Query the default button, so Enter
// presses it.
const AFX_DLGITEMTEMPLATE kPickerItems[] = {
    {IDC_LIST_RES, "SysListView32", "List1", 7, 7, 157, 120, kListStyle, WS_EX_CLIENTEDGE, 0},
    {IDC_EDIT_KEYWORD, "EDIT", "", 7, 133, 100, 12, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0},
    {IDC_BTN_QUERY, "BUTTON", "&Query", 114, 132, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {IDC_STATIC_ICON, "STATIC", "", 174, 7, 20, 20, kChild | SS_ICON, 0, 0},
    {IDOK, "BUTTON", "OK", 174, 113, 50, 14, kChild | WS_TABSTOP, 0, 0},
    {IDCANCEL, "BUTTON", "Cancel", 174, 132, 50, 14, kChild | WS_TABSTOP, 0, 0},
};
// The dialog itself, with its caption, system menu and font, listing the items above with their
// count.
const AFX_DLGTEMPLATE kPicker = {FALSE, "Find resource", 0, 0, 231, 153,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0,
                                 "MS Sans Serif", 8, 0, 0, 1, kPickerItems,
                                 sizeof kPickerItems / sizeof kPickerItems[0]};
// Registered under IDD_PICKER for the picker tests only.
const AFX_RESOURCE kPickerResources[] = {{RT_DIALOG, IDD_PICKER, &kPicker, sizeof kPicker}};

class CPickerDialog : public CDialog, public Notes {
public:
    // Takes the ID of the row to select once the list is filled.
    explicit CPickerDialog(DWORD dwSelectedID) : CDialog(IDD_PICKER), m_dwSelectedID(dwSelectedID) {}
    // The window is gone by now: the icon it showed last is freed here.
    ~CPickerDialog() override { DestroyIcon(m_hShown); }

    // Bound to the template's controls by DoDataExchange.
    CStatic m_staticIcon;
    CListCtrl m_listRes;
    // Owned by the dialog and lent to the list as its small image list.
    CImageList m_imageList;
    // Every change notice overwrites this with the data of the row that changed.
    DWORD m_dwSelectedID;
    // The icon handed to the static most recently; each change destroys the static's previous
    // icon, and the destructor destroys this one.
    HICON m_hShown = nullptr;

    QWidget* Control(int nID) const { return afx::internal::WidgetOf(GetDlgItem(nID)); }

    BOOL OnInitDialog() override
    {
        // Base first, so the controls are bound before m_listRes is used.
        CDialog::OnInitDialog();
        m_imageList.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1);
        auto icon = ui_test::IconOf(ui_test::Filled(16, 16, qRgb(0, 128, 0)));
        m_imageList.Add(icon.get());
        // The image list goes in before any rows are added, so every row can show image 0.
        m_listRes.SetImageList(&m_imageList, LVSIL_SMALL);
        m_listRes.InsertColumn(0, "ID", LVCFMT_LEFT, 50);
        m_listRes.InsertColumn(1, "Name", LVCFMT_LEFT, 70);
        m_listRes.InsertColumn(2, "Keyword", LVCFMT_LEFT, 150);
        m_listRes.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        // Filling selects the row holding m_dwSelectedID, which produces the first "select" note.
        Fill();
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_STATIC_ICON, m_staticIcon);
        DDX_Control(pDX, IDC_LIST_RES, m_listRes);
    }

    // Shared by OnInitDialog and Query; as in the module, the selection is set before the row's
    // texts.
    void Fill()
    {
        for (int i = 0; i < 5; ++i) {
            const DWORD id = 42 + static_cast<DWORD>(i);
            CString text;
            text.Format("%d", id);
            m_listRes.InsertItem(i, text, 0);
            m_listRes.SetItemData(i, id);
            if (id == m_dwSelectedID)
                m_listRes.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            m_listRes.SetItemText(i, 1, "Name");
            m_listRes.SetItemText(i, 2, "keyword");
        }
    }

    void OnItemchangedListRes(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // Reads the data of whichever row changed, so a row losing its selection is noted as well
        // as the one gaining it.
        const DWORD id = static_cast<DWORD>(m_listRes.GetItemData(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem));
        Note() << "select " << id;
        // The icon page's preview: the new icon in, the one before out.
        m_hShown = ui_test::IconOf(ui_test::Filled(16, 16, qRgb(0, 0, 40 + id))).release();
        // SetIcon returns the icon shown before, which is destroyed here; m_hShown keeps the new
        // one until the next change or the destructor.
        DestroyIcon(m_staticIcon.SetIcon(m_hShown));
        m_dwSelectedID = id;
        *pResult = 0;
    }

    void OnDblclkListRes(NMHDR*, LRESULT* pResult)
    {
        Note() << "dblclk";
        // Ends DoModal with IDOK.
        OnOK();
        *pResult = 0;
    }

    void OnBtnQuery()
    {
        Note() << "query";
        // Clearing reports nothing; the refill selects m_dwSelectedID again, which is now the ID
        // of the last changed row.
        m_listRes.DeleteAllItems();
        Fill();
    }

    DECLARE_MESSAGE_MAP()
};

// The list's notifications and Query's click reach the dialog only through these entries.
BEGIN_MESSAGE_MAP(CPickerDialog, CDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST_RES, &CPickerDialog::OnDblclkListRes)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_RES, &CPickerDialog::OnItemchangedListRes)
    ON_BN_CLICKED(IDC_BTN_QUERY, &CPickerDialog::OnBtnQuery)
END_MESSAGE_MAP()

class PickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // Makes the template findable by its ID when DoModal runs.
        AfxRegisterResources(AfxGetResourceHandle(), kPickerResources, 1);
    }
    // Unregistered after each test, so the template stays out of the other tests.
    void TearDown() override { AfxUnregisterResources(AfxGetResourceHandle()); }
};

} // namespace

TEST_F(PickerTest, APersonPicksARowInADialogMadeFromItsTemplate)
{
    CPickerDialog dlg(44);
    std::string afterInit, afterClick, afterEnter;
    bool iconShown = false;
    bool bound = false;
    ModalScript script;
    // Runs once the dialog is shown, with its top-level widget.
    script.Then([&](QWidget* shown) {
        // DDX_Control bound the member to the template's list.
        bound = dlg.m_listRes.m_hWnd == dlg.GetDlgItem(IDC_LIST_RES)->m_hWnd;
        auto* list = qobject_cast<ListView*>(dlg.Control(IDC_LIST_RES));
        afterInit = dlg.Text();
        QCoreApplication::processEvents();
        // Clicking row 1 while row 2 is selected: row 2 loses its selection (select 44), then row
        // 1 gains it (select 43).
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->Model()->index(1, 1)).center());
        afterClick = dlg.Text();
        // The static holds an icon and draws it in a non-empty rectangle.
        iconShown = dlg.m_staticIcon.GetIcon() != nullptr &&
                    !qobject_cast<afx::internal::IconStatic*>(dlg.Control(IDC_STATIC_ICON))->PictureRect().isEmpty();
        // Enter in the list presses the default button: Query, not OK.
        list->setFocus();
        // Query clears the list and refills it, which selects ID 43 again.
        QTest::keyClick(list, Qt::Key_Return);
        afterEnter = dlg.Text();
        // Saves a picture of the open dialog under this name.
        ui_test::Render(shown, "list_ctrl_picker");
        // A double click below the last row ends the dialog with OK.
        QCoreApplication::processEvents();
        const int last = list->Model()->RowCount() - 1;
        // Below the last row, the selection clears (select 43 again) and the double click then
        // calls OnOK.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           QPoint(30, list->rowViewportPosition(last) + list->rowHeight(last) + 10));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(bound);
    // Filling at init selected ID 44 before any input.
    EXPECT_EQ(afterInit, "select 44");
    EXPECT_EQ(afterClick, "select 44; select 44; select 43");
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(afterEnter, "select 44; select 44; select 43; query; select 43");
    EXPECT_EQ(dlg.Text(), "select 44; select 44; select 43; query; select 43; select 43; dblclk");
    // The last change noted was row 1's, ID 43.
    EXPECT_EQ(dlg.m_dwSelectedID, 43u);
}
