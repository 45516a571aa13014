// The widget of a list control in report view: a Qt table view over the
// list's model that behaves as the Windows list view does for a person.
// Framework-internal.
//
// The view keeps no state of its own: a click or a key becomes a change of
// the model's states (which reports it), and the view paints the states the
// model holds. Qt's selection model only mirrors what the list shows (for
// assistive tools, which read it).
//
//  - A click on a row selects it alone and gives it the focus; a click below
//    the rows (or beside them) clears the selection and leaves the focus.
//    With Ctrl a click flips the row's selection, with Shift (several may be
//    selected) it selects the rows from the last clicked one. The right
//    button selects as the left one does, unless the row is selected.
//  - Up, Down, Home, End, Page Up and Page Down select the row they reach
//    alone, give it the focus and bring it into view; Space selects the
//    focused row (Ctrl+Space flips it). Every other key, Enter and Escape
//    among them, goes on to the dialog.
//  - A double click anywhere in the list, below the last row too, is
//    reported with the row it hit (-1 for none) after the click's own
//    selection.
//  - Setting a row's state never scrolls.
//
// As a window, the view tells its parent of every state change
// (LVN_ITEMCHANGED) and double click (NM_DBLCLK) through WM_NOTIFY, and
// answers the LVM_ messages.
#pragma once

#include <QPoint>
#include <QTableView>

#include <functional>
#include <memory>
#include <string_view>

#include "afx/ui/list_view.h"
#include "afx/ui/wnd_p.h"
#include "afx/win32/types.h"

namespace afx::internal {

class ImageListData;
class ListModel;

// Where a double click landed: the row and column (-1 for none) and the
// point in the list's client coordinates (the header included).
struct ListHit {
    int row = -1;
    int column = -1;
    QPoint point;
    Qt::KeyboardModifiers modifiers;
};

class ListView final : public QTableView, public MessageReceiver {
    Q_OBJECT

public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // The control the dialog builder and CWnd::Create make for
    // SysListView32.
    static QWidget* Create(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent);

    ListModel* Model() const { return m_model; }

    // The window's styles: of the LVS_ ones, LVS_SINGLESEL,
    // LVS_SHOWSELALWAYS, LVS_NOSORTHEADER and LVS_NOCOLUMNHEADER count (the
    // view is always the report view); WS_EX_CLIENTEDGE gives a sunken
    // frame, WS_BORDER a flat one.
    void SetWindowStyles(DWORD dwStyle, DWORD dwExStyle);
    DWORD WindowStyle() const { return m_style; }
    // LVS_EX_GRIDLINES and LVS_EX_FULLROWSELECT count; the others are kept.
    // Returns the styles before.
    DWORD SetExtendedStyle(DWORD dwExStyle);
    DWORD ExtendedStyle() const { return m_exStyle; }

    // A column of nWidth pixels (-1: as wide as its heading needs); see
    // ListModel::InsertColumn. As LVCOLUMN describes it: the members its
    // mask names (the heading's width, left aligned, and sub-item nCol
    // when not).
    int InsertColumn(int nCol, std::string_view heading, int nFormat, int nWidth, int nSubItem);
    int InsertColumn(int nCol, const LVCOLUMN& column);
    int ColumnWidth(int nCol) const;
    // nWidth may be LVSCW_AUTOSIZE (the texts' width) or
    // LVSCW_AUTOSIZE_USEHEADER (the texts' or the heading's, the wider).
    bool SetColumnWidth(int nCol, int nWidth);

    // An item as LVITEM describes it: the members its mask names. A new item
    // takes its state after it is in the list, so the change is reported as
    // any other; -1 when it cannot be inserted.
    int InsertItem(const LVITEM& item);
    bool SetItem(const LVITEM& item);
    // Fills the members the mask names; the text is copied into pszText
    // (cchTextMax bytes), cut at a whole character.
    bool GetItem(LVITEM* pItem) const;
    int CopyItemText(int nRow, int nSubItem, LPSTR lpszBuffer, int nBufferSize) const;

    void SetSmallImages(std::shared_ptr<const ImageListData> images);

    // Scrolls the row into view unless it is (partly, with bPartialOK)
    // visible already.
    bool EnsureVisible(int nRow, bool bPartialOK);
    // The first visible row (0 when empty).
    int TopRow() const;

    // By default a double click is sent to the parent as NM_DBLCLK, and a
    // state change (ListModel::SetItemChangedHandler) as LVN_ITEMCHANGED.
    void SetDoubleClickHandler(std::function<void(const ListHit&)> handler);

    BOOL ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ListItemDelegate;

    // Whether the cell shows its row's selection and focus now.
    bool ShowsSelection(int column) const;
    bool ShowsFocus(int column) const;
    int RowAt(QPoint viewportPoint) const;
    int RowsPerPage() const;
    // The width a column's texts need, as LVSCW_AUTOSIZE makes it.
    int ContentsWidth(int nCol) const;
    void Click(QMouseEvent* event);
    void MirrorStates();
    void UpdateRowHeight();

    ListModel* m_model;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    int m_anchor = -1;
    std::function<void(const ListHit&)> m_onDoubleClick;
};

} // namespace afx::internal
