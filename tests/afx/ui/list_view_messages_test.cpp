// The LVM_ messages: a list made as a dialog's control answers them through
// SendMessage with the same effects as CListCtrl's calls.
#include "afx/ui/list_view_p.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <sstream>
#include <string>

#include "afx/ui/list_view_model_p.h"
#include "tests/support/modal.h"

using afx::internal::ListItemChange;
using afx::internal::ListView;

namespace {

// Windows gives LVIS_FOCUSED the value 1 and LVIS_SELECTED the value 2, so a row holding both
// shows as 3 in the reported changes.
constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;

// Builds the list from the same item template a dialog uses, then drives it only through
// SendMessage. Each item change the model reports is appended to changes as "row:old>new " with a
// trailing space, which is why the expected strings end in a space.
class ListViewMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        parent = std::make_unique<QWidget>();
        const AFX_DLGITEMTEMPLATE item{6110, WC_LISTVIEW, "List1", 0, 0, 0, 0, 0x5001800D, WS_EX_CLIENTEDGE, 0};
        // The list's place and size come from this rectangle, not from the template's zero
        // coordinates.
        hList = afx::internal::CreateControlWindow(item, parent.get(), QRect(0, 0, 300, 200));
        view = qobject_cast<ListView*>(afx::internal::WidgetOf(hList));
        // qobject_cast gives null when the window is not a ListView; the ASSERT ends SetUp there,
        // so no test dereferences a null view.
        ASSERT_NE(view, nullptr);
        view->Model()->SetItemChangedHandler([this](const ListItemChange& c) {
            changes << c.row << ":" << c.oldState << ">" << c.newState << " ";
        });
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(hList, message, wParam, lParam); }

    // Lets a test pass a structure pointer without casting it to LPARAM each time. A null pointer
    // must be given a type, as the tests do with static_cast<LVITEM*>, because a bare nullptr
    // cannot deduce T.
    template <typename T>
    LRESULT Send(UINT message, WPARAM wParam, T* pointer)
    {
        return Send(message, wParam, reinterpret_cast<LPARAM>(pointer));
    }

    std::unique_ptr<QWidget> parent;
    HWND hList = nullptr;
    ListView* view = nullptr;
    std::ostringstream changes;
};

} // namespace

TEST_F(ListViewMessagesTest, ColumnsAndItemsGoInAndComeBack)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPSTR>("ID");
    column.cx = 50;
    EXPECT_EQ(Send(LVM_INSERTCOLUMN, 0, &column), 0);
    column.pszText = const_cast<LPSTR>("Name");
    column.cx = 70;
    EXPECT_EQ(Send(LVM_INSERTCOLUMN, 1, &column), 1);
    // Neither column set LVCF_SUBITEM, so column 1 shows sub-item 1.
    EXPECT_EQ(view->Model()->Column(1)->subItem, 1); // without LVCF_SUBITEM: the column's own number
    EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 1), 70);
    // For LVM_SETCOLUMNWIDTH the width travels in lParam, here 80, and the column number in
    // wParam.
    EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 0, 80));
    EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 0), 80);

    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // text is destroyed at the end of each pass, so reading "43" back later shows that the list
    // keeps its own copy of the string.
    for (int i = 0; i < 3; ++i) {
        const std::string text = std::to_string(42 + i);
        item.iItem = i;
        item.pszText = const_cast<LPSTR>(text.c_str());
        item.lParam = 42 + i;
        EXPECT_EQ(Send(LVM_INSERTITEM, 0, &item), i);
    }
    EXPECT_EQ(Send(LVM_GETITEMCOUNT), 3);
    item.iSubItem = 1;
    item.pszText = const_cast<LPSTR>("Name");
    // The row comes from wParam (2) and the sub-item from item.iSubItem (1).
    EXPECT_TRUE(Send(LVM_SETITEMTEXT, 2, &item));

    char text[16];
    LVITEM read{};
    read.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    read.iItem = 2;
    read.iSubItem = 1;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    EXPECT_TRUE(Send(LVM_GETITEM, 0, &read));
    EXPECT_STREQ(text, "Name");
    EXPECT_EQ(read.lParam, 44);
    // No image was ever set, so the row reads back image 0.
    EXPECT_EQ(read.iImage, 0);
    read.iSubItem = 0;
    // LVM_GETITEMTEXT returns the number of characters copied: "43" gives 2.
    EXPECT_EQ(Send(LVM_GETITEMTEXT, 1, &read), 2);
    EXPECT_STREQ(text, "43");
    // An item that is not there, and a missing structure.
    read.iItem = 3;
    // Three rows were inserted, numbered 0 to 2, so row 3 does not exist.
    EXPECT_FALSE(Send(LVM_GETITEM, 0, &read));
    EXPECT_EQ(Send(LVM_INSERTITEM, 0, static_cast<LVITEM*>(nullptr)), -1);
    EXPECT_FALSE(Send(LVM_SETITEMTEXT, 0, static_cast<LVITEM*>(nullptr)));
    // A message that is no list's goes to the window's own handling.
    EXPECT_EQ(Send(LVM_FIRST + 200), 0);
}

TEST_F(ListViewMessagesTest, StatesSearchesAndDeletions)
{
    // Rows are added straight through the model, skipping the messages, so only the state messages
    // below are under test.
    for (int i = 0; i < 4; ++i)
        view->Model()->InsertRow(i, "row", 0, static_cast<DWORD_PTR>(i));
    LVITEM item{};
    item.state = kBoth;
    item.stateMask = kBoth;
    EXPECT_TRUE(Send(LVM_SETITEMSTATE, 1, &item));
    EXPECT_TRUE(Send(LVM_SETITEMSTATE, 3, &item));
    // Selecting row 3 first clears row 1 (3>0) and only then sets row 3 (0>3).
    EXPECT_EQ(changes.str(), "1:0>3 1:3>0 3:0>3 "); // single selection
    EXPECT_EQ(Send(LVM_GETITEMSTATE, 3, LVIS_SELECTED), LVIS_SELECTED);
    // A start of -1 searches from the first row, and row 3 now holds the focus.
    EXPECT_EQ(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
    // LVNI_ALL ignores state and simply gives the row after the start: 1 gives 2.
    EXPECT_EQ(Send(LVM_GETNEXTITEM, 1, LVNI_ALL), 2);
    EXPECT_EQ(Send(LVM_GETSELECTEDCOUNT), 1);
    item.state = 0;
    item.stateMask = LVIS_SELECTED;
    // A row of -1 applies the state to every row; the mask covers only selection, so row 3 keeps
    // its focus.
    EXPECT_TRUE(Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), &item));
    EXPECT_EQ(Send(LVM_GETSELECTEDCOUNT), 0);

    EXPECT_TRUE(Send(LVM_ENSUREVISIBLE, 3, FALSE));
    EXPECT_EQ(Send(LVM_GETTOPINDEX), 0);
    EXPECT_TRUE(Send(LVM_DELETEITEM, 1));
    EXPECT_FALSE(Send(LVM_DELETEITEM, 7));
    EXPECT_TRUE(Send(LVM_DELETEALLITEMS));
    EXPECT_EQ(Send(LVM_GETITEMCOUNT), 0);
    // Only the message's success is checked; the row count is not read back.
    EXPECT_TRUE(Send(LVM_SETITEMCOUNT, 1000));
}

TEST_F(ListViewMessagesTest, ExtendedStylesChangeWithinTheirMask)
{
    // A mask of 0 lets every bit change; the reply is the previous styles, 0 on a new list.
    EXPECT_EQ(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), 0);
    // The mask names only the grid lines, so lParam 0 clears them and leaves full-row select. The
    // reply is both styles, as they stood before.
    EXPECT_EQ(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(Send(LVM_GETEXTENDEDLISTVIEWSTYLE), LVS_EX_FULLROWSELECT);
    // Clearing LVS_EX_GRIDLINES turns off the widget's grid.
    EXPECT_FALSE(view->showGrid());
}
