/*
 * Shows a ListModel's rows as a Windows report-view list on a QTableView. The model holds each
 * row's states; clicks and keys become model calls (Choose, Toggle, ChooseRange, MoveFocus), and
 * the model's item-changed handler turns each state change into an LVN_ITEMCHANGED for the parent.
 * Qt's selection model is only a mirror: MirrorStates copies the model's states into it after
 * every statesChanged signal and every style or focus change, and the delegate paints from the
 * model itself. Calls that read row counts or geometry first call Publish, so that every row
 * inserted so far is announced to the view.
 */
#include "afx/ui/list_view_p.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>
#include <vector>

#include "afx/ui/image_list_p.h"
#include "afx/ui/list_view_model_p.h"
#include "afx/ui/qt_text_p.h"

namespace afx::internal {

// Paints the states the model holds, not those of Qt's selection model.
class ListItemDelegate final : public QStyledItemDelegate {
public:
    explicit ListItemDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    // Qt's own selected and focus flags are cleared, then set again from the model's state, and
    // only in the columns that ShowsSelection and ShowsFocus allow. Without LVS_EX_FULLROWSELECT,
    // that means only column 0.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const UINT state = m_view->Model()->State(m_view->Model()->RowOf(index));
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if ((state & LVIS_SELECTED) && m_view->ShowsSelection(index.column()))
            option->state |= QStyle::State_Selected;
        if ((state & LVIS_FOCUSED) && m_view->ShowsFocus(index.column()))
            option->state |= QStyle::State_HasFocus;
    }

private:
    ListView* m_view;
};

namespace {

// Room around a row's image or text, as Windows leaves it.
constexpr int kRowPadding = 2;
// A column inserted without a width fits its heading and this much more.
constexpr int kHeadingPadding = 16;

} // namespace

ListView::ListView(QWidget* parent) : QTableView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setItemDelegate(new ListItemDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false);
    setAutoScroll(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setShowGrid(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    // Rows have a fixed height, the default section size that UpdateRowHeight sets. The minimum of
    // 1 lets that height be small.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // A minimum of 0 lets SetColumnWidth(n, 0) collapse a column entirely.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(m_model, &ListModel::statesChanged, this, &ListView::MirrorStates);
    // Sets the defaults: extended selection, a visible header with clickable sections, and no
    // frame. Create replaces them with the template's styles.
    SetWindowStyles(LVS_REPORT, 0);
    UpdateRowHeight();

    // Each state change the model reports goes to the parent as LVN_ITEMCHANGED, with the row, its
    // old and new states and its item data. The empty initializer leaves iSubItem and ptAction at
    // 0.
    m_model->SetItemChangedHandler([this](const ListItemChange& change) {
        NMLISTVIEW notice{};
        notice.hdr.code = LVN_ITEMCHANGED;
        notice.iItem = change.row;
        notice.uNewState = change.newState;
        notice.uOldState = change.oldState;
        notice.uChanged = LVIF_STATE;
        notice.lParam = static_cast<LPARAM>(change.data);
        SendNotifyToParent(this, &notice.hdr);
    });
    m_onDoubleClick = [this](const ListHit& hit) {
        NMITEMACTIVATE notice{};
        notice.hdr.code = NM_DBLCLK;
        notice.iItem = hit.row;
        // columnAt gives -1 beside the last column, so iSubItem is clamped to 0 there.
        notice.iSubItem = std::max(hit.column, 0);
        notice.ptAction = POINT{hit.point.x(), hit.point.y()};
        notice.lParam = static_cast<LPARAM>(m_model->Data(hit.row));
        // Qt's modifier bits are translated into LVKF_ flags.
        notice.uKeyFlags = ((hit.modifiers & Qt::AltModifier) ? LVKF_ALT : 0) |
                           ((hit.modifiers & Qt::ControlModifier) ? LVKF_CONTROL : 0) |
                           ((hit.modifiers & Qt::ShiftModifier) ? LVKF_SHIFT : 0);
        SendNotifyToParent(this, &notice.hdr);
    };
}

QWidget* ListView::Create(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    auto* view = new ListView(pParent);
    view->SetWindowStyles(item.dwStyle, item.dwExStyle);
    return view;
}

ListView::~ListView() = default;

void ListView::SetWindowStyles(DWORD dwStyle, DWORD dwExStyle)
{
    m_style = dwStyle;
    const bool single = (dwStyle & LVS_SINGLESEL) != 0;
    m_model->SetSingleSelection(single);
    // Single selection is set in the model, which keeps the rule, and in Qt's mirror alike.
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    horizontalHeader()->setSectionsClickable(!(dwStyle & LVS_NOSORTHEADER));
    horizontalHeader()->setVisible(!(dwStyle & LVS_NOCOLUMNHEADER));
    // WS_EX_CLIENTEDGE wins over WS_BORDER: a sunken panel, else a one-pixel box, else no frame.
    if (dwExStyle & WS_EX_CLIENTEDGE) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    } else if (dwStyle & WS_BORDER) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    // LVS_SHOWSELALWAYS changes which rows ShowsSelection paints, so the mirror is rebuilt.
    MirrorStates();
    viewport()->update();
}

DWORD ListView::SetExtendedStyle(DWORD dwExStyle)
{
    const DWORD before = m_exStyle;
    // The whole extended style is replaced here; ReceiveMessage merges a masked change before
    // calling this.
    m_exStyle = dwExStyle;
    setShowGrid((dwExStyle & LVS_EX_GRIDLINES) != 0);
    // LVS_EX_FULLROWSELECT changes how many cells of a selected row the mirror holds.
    MirrorStates();
    viewport()->update();
    return before;
}

int ListView::InsertColumn(int nCol, std::string_view heading, int nFormat, int nWidth, int nSubItem)
{
    const int column = m_model->InsertColumn(nCol, heading, nFormat, nSubItem);
    if (column < 0)
        return -1;
    // Any negative width fits the heading as the model shows it, plus kHeadingPadding. For
    // example, a heading 60 pixels wide gives a column of 76.
    if (nWidth < 0) {
        const QString text = m_model->headerData(column, Qt::Horizontal).toString();
        nWidth = horizontalHeader()->fontMetrics().horizontalAdvance(text) + kHeadingPadding;
    }
    setColumnWidth(column, nWidth);
    return column;
}

int ListView::ColumnWidth(int nCol) const
{
    // A column index out of range reads as width 0 rather than as failure.
    if (nCol < 0 || nCol >= m_model->ColumnCount())
        return 0;
    return columnWidth(nCol);
}

int ListView::InsertColumn(int nCol, const LVCOLUMN& column)
{
    // A callback heading reads as empty. Without LVCF_SUBITEM, the column shows sub-item nCol, the
    // index asked for, not the index the model returns.
    const char* heading = (column.mask & LVCF_TEXT) && column.pszText != LPSTR_TEXTCALLBACK ? column.pszText : nullptr;
    return InsertColumn(nCol, heading ? heading : "", (column.mask & LVCF_FMT) ? column.fmt : LVCFMT_LEFT,
                        (column.mask & LVCF_WIDTH) ? column.cx : -1, (column.mask & LVCF_SUBITEM) ? column.iSubItem : nCol);
}

bool ListView::SetColumnWidth(int nCol, int nWidth)
{
    if (nCol < 0 || nCol >= m_model->ColumnCount())
        return false;
    // Publish comes first, so autosizing measures every row inserted so far.
    m_model->Publish();
    if (nWidth == LVSCW_AUTOSIZE || nWidth == LVSCW_AUTOSIZE_USEHEADER) {
        int fit = ContentsWidth(nCol);
        if (nWidth == LVSCW_AUTOSIZE_USEHEADER)
            fit = std::max(fit, horizontalHeader()->sectionSizeHint(nCol));
        nWidth = fit;
    }
    // Any other negative width fails. So does LVSCW_AUTOSIZE when ContentsWidth gives -1.
    if (nWidth < 0)
        return false;
    setColumnWidth(nCol, nWidth);
    return true;
}

// Windows measures every row. So does this, up to as many rows as Qt
// measures (the header's resize precision). A longer list would take longer
// to measure than to fill, so there only the rows that can be the widest
// are measured: those on screen and the rows whose texts are longest,
// wherever they are (IDs gain a digit further down a list). Of the longest
// texts, the rows of the two greatest lengths: in a proportional font a
// text one letter shorter may still be wider.
int ListView::ContentsWidth(int nCol) const
{
    // A negative precision means Qt measures every row itself, so sizeHintForColumn is used then.
    const int precision = verticalHeader()->resizeContentsPrecision();
    const int rows = m_model->RowCount(); // every row is announced (Publish)
    if (precision < 0 || rows <= precision)
        return sizeHintForColumn(nCol);

    // Of each of the two greatest lengths, this many rows at most.
    constexpr std::size_t kRowsOfALength = 64;
    const int subItem = m_model->Column(nCol)->subItem;
    struct Length {
        std::size_t bytes = 0;
        std::vector<int> rows;
    };
    Length longest, second;
    longest.rows.reserve(kRowsOfALength);
    second.rows.reserve(kRowsOfALength);
    // Keeps the rows of the two greatest byte lengths. For example, lengths 5, 7, 5, 6 in rows 0
    // to 3 go like this. Row 0 makes 5 the longest, holding {0}. Row 1 pushes that to second and
    // makes 7 the longest, holding {1}. Row 2 joins second, which holds {0, 2}. Row 3 replaces
    // second with 6, holding {3}. Rows 1 and 3 are then measured.
    for (int row = 0; row < rows; ++row) {
        const std::size_t bytes = m_model->Text(row, subItem).size();
        if (bytes > longest.bytes) {
            std::swap(second, longest);
            longest.bytes = bytes;
            longest.rows.clear();
        } else if (bytes < longest.bytes && bytes > second.bytes) {
            second.bytes = bytes;
            second.rows.clear();
        }
        // Lengths shorter than the second are chosen here but never pushed, because they match
        // neither length.
        Length& length = bytes == longest.bytes ? longest : second;
        if (bytes == length.bytes && length.rows.size() < kRowsOfALength)
            length.rows.push_back(row);
    }

    int width = -1;
    // sizeHintForIndex asks the delegate, so the image and padding count as well as the text.
    auto measure = [&](int row) { width = std::max(width, sizeHintForIndex(m_model->index(row, nCol)).width()); };
    for (const Length* length : {&longest, &second}) {
        for (int row : length->rows)
            measure(row);
    }
    // The rows on screen; a list not shown yet has its first rows there.
    constexpr int kMostRowsShown = 256;
    // rowAt gives -1 when no row lies at that height. The first shown row then falls back to 0,
    // and the last to the final row. For a list of 100000 rows not shown yet, the cap makes that
    // rows 0 to 255.
    const int firstShown = std::max(rowAt(0), 0);
    int lastShown = rowAt(viewport()->height() - 1);
    if (lastShown < 0)
        lastShown = rows - 1;
    lastShown = std::min(lastShown, firstShown + kMostRowsShown - 1);
    for (int row = firstShown; row <= lastShown; ++row)
        measure(row);
    // The grid line is the column's too, as Qt counts it.
    return width < 0 ? -1 : width + (showGrid() ? 1 : 0);
}

int ListView::InsertItem(const LVITEM& item)
{
    // Rows are inserted only as items; a sub-item index fails.
    if (item.iSubItem != 0)
        return -1;
    const char* text = (item.mask & LVIF_TEXT) && item.pszText != LPSTR_TEXTCALLBACK ? item.pszText : nullptr;
    const int row = m_model->InsertRow(item.iItem, text ? text : "", (item.mask & LVIF_IMAGE) ? item.iImage : 0,
                                       (item.mask & LVIF_PARAM) ? static_cast<DWORD_PTR>(item.lParam) : 0);
    // A state is applied only when some bit is set within stateMask, and only after the row
    // exists.
    if (row >= 0 && (item.mask & LVIF_STATE) && (item.state & item.stateMask))
        m_model->SetState(row, item.state, item.stateMask);
    return row;
}

bool ListView::SetItem(const LVITEM& item)
{
    if (!m_model->IsRow(item.iItem))
        return false;
    if (item.mask & LVIF_TEXT) {
        const char* text = item.pszText != LPSTR_TEXTCALLBACK ? item.pszText : nullptr;
        // The text is set for any sub-item. A sub-item call that also asks for image, data or
        // state then returns false, with the text already changed.
        if (!m_model->SetText(item.iItem, item.iSubItem, text ? text : ""))
            return false;
    }
    // Image, data and state are the item's, not a sub-item's.
    if (item.iSubItem != 0)
        return !(item.mask & (LVIF_IMAGE | LVIF_PARAM | LVIF_STATE));
    if (item.mask & LVIF_IMAGE)
        m_model->SetImage(item.iItem, item.iImage);
    if (item.mask & LVIF_PARAM)
        m_model->SetData(item.iItem, static_cast<DWORD_PTR>(item.lParam));
    if (item.mask & LVIF_STATE)
        m_model->SetState(item.iItem, item.state, item.stateMask);
    return true;
}

bool ListView::GetItem(LVITEM* pItem) const
{
    if (!pItem || !m_model->IsRow(pItem->iItem))
        return false;
    // CopyItemText's length is not returned; the buffer alone carries the text.
    if (pItem->mask & LVIF_TEXT)
        CopyItemText(pItem->iItem, pItem->iSubItem, pItem->pszText, pItem->cchTextMax);
    if (pItem->mask & LVIF_IMAGE)
        pItem->iImage = m_model->Image(pItem->iItem);
    if (pItem->mask & LVIF_PARAM)
        pItem->lParam = static_cast<LPARAM>(m_model->Data(pItem->iItem));
    // Only the bits within stateMask are read back.
    if (pItem->mask & LVIF_STATE)
        pItem->state = m_model->State(pItem->iItem, pItem->stateMask);
    return true;
}

int ListView::CopyItemText(int nRow, int nSubItem, LPSTR lpszBuffer, int nBufferSize) const
{
    // A null, empty or callback buffer copies nothing and gives length 0.
    if (!lpszBuffer || nBufferSize <= 0 || lpszBuffer == LPSTR_TEXTCALLBACK)
        return 0;
    const std::string_view text = m_model->Text(nRow, nSubItem);
    // A text that fits with its terminator is copied byte for byte. For example, "abc" into 4
    // bytes gives 3. Into 3 bytes, the same text takes the slower path, which hands the cut to
    // CopyAnsiText.
    if (text.size() < static_cast<std::size_t>(nBufferSize)) {
        std::memcpy(lpszBuffer, text.data(), text.size());
        lpszBuffer[text.size()] = '\0';
        return static_cast<int>(text.size());
    }
    return CopyAnsiText(FromAnsi(text), lpszBuffer, nBufferSize);
}

void ListView::SetSmallImages(std::shared_ptr<const ImageListData> images)
{
    // A null list keeps the icon size already set.
    if (images)
        setIconSize(images->ImageSize());
    m_model->SetImages(std::move(images));
    // Row height depends on the icon size, so it is updated after setIconSize.
    UpdateRowHeight();
}

bool ListView::EnsureVisible(int nRow, bool bPartialOK)
{
    m_model->Publish();
    if (!m_model->IsRow(nRow))
        return false;
    // Positions are relative to the viewport. For example, with a viewport 200 high, a row
    // spanning 190 to 208 is partly visible: with bPartialOK nothing scrolls.
    const int top = rowViewportPosition(nRow);
    const int bottom = top + rowHeight(nRow);
    const int height = viewport()->height();
    const bool whole = top >= 0 && bottom <= height;
    const bool part = bottom > 0 && top < height;
    if (!(whole || (bPartialOK && part))) {
        // Scrolling to the leftmost visible column keeps the horizontal position.
        const int column = std::max(0, columnAt(0));
        scrollTo(m_model->index(nRow, column), QAbstractItemView::EnsureVisible);
    }
    return true;
}

int ListView::TopRow() const
{
    m_model->Publish();
    // An empty list, where rowAt gives -1, reports top row 0.
    return std::max(0, rowAt(0));
}

void ListView::SetDoubleClickHandler(std::function<void(const ListHit&)> handler)
{
    m_onDoubleClick = std::move(handler);
}

bool ListView::ShowsSelection(int column) const
{
    if (column != 0 && !(m_exStyle & LVS_EX_FULLROWSELECT))
        return false;
    // The selection is painted only while the list has the focus, or with LVS_SHOWSELALWAYS.
    return hasFocus() || (m_style & LVS_SHOWSELALWAYS);
}

bool ListView::ShowsFocus(int column) const
{
    return hasFocus() && (column == 0 || (m_exStyle & LVS_EX_FULLROWSELECT));
}

int ListView::RowAt(QPoint viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? m_model->RowOf(index) : -1;
}

int ListView::RowsPerPage() const
{
    const int height = std::max(1, verticalHeader()->defaultSectionSize());
    // Counts whole rows only, and never fewer than 1. For example, a viewport 170 high with rows
    // 17 high gives 10.
    return std::max(1, viewport()->height() / height);
}

bool ListView::viewportEvent(QEvent* event)
{
    // A synchronous render must show every row inserted so far.
    if (event->type() == QEvent::Paint)
        m_model->Publish();
    return QTableView::viewportEvent(event);
}

void ListView::Click(QMouseEvent* event)
{
    // Publish comes first, so the hit test sees every inserted row.
    m_model->Publish();
    const int row = RowAt(event->position().toPoint());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A click below the rows clears the selection; with Ctrl it changes nothing.
    if (row < 0) {
        if (!ctrl)
            m_model->ClearSelection();
        return;
    }
    // A right click on a selected row only moves the focus, so a multiple selection survives.
    if (event->button() == Qt::RightButton && m_model->State(row, LVIS_SELECTED)) {
        m_model->MoveFocus(row);
        return;
    }
    // Shift extends from the anchor only while the anchor is still a row; the anchor itself stays
    // put.
    if (shift && !m_model->SingleSelection() && m_model->IsRow(m_anchor)) {
        m_model->ChooseRange(m_anchor, row);
        return;
    }
    m_anchor = row;
    if (ctrl)
        m_model->Toggle(row);
    else
        m_model->Choose(row);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored and so go on to the parent widget.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    Click(event);
}

void ListView::mouseMoveEvent(QMouseEvent* event)
{
    // No dragging out a selection: rows change with clicks.
    event->accept();
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Other buttons' double clicks count as a single press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click is a click as well.
    QPointer<ListView> alive(this);
    Click(event);
    if (!alive || !m_onDoubleClick)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    ListHit hit;
    hit.row = index.isValid() ? m_model->RowOf(index) : -1;
    hit.column = columnAt(point.x());
    // Moves the point from viewport coordinates to the widget's, measured from inside the frame.
    hit.point = viewport()->mapTo(this, point) - contentsRect().topLeft();
    hit.modifiers = event->modifiers();
    m_onDoubleClick(hit);
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    m_model->Publish();
    const int count = m_model->RowCount();
    const int focus = m_model->FocusedRow();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    int target;
    switch (event->key()) {
    case Qt::Key_Up:
        // With no focused row, Up, Down and the page keys all go to row 0.
        target = focus < 0 ? 0 : focus - 1;
        break;
    case Qt::Key_Down:
        target = focus < 0 ? 0 : focus + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_PageUp:
        target = focus < 0 ? 0 : focus - (RowsPerPage() - 1);
        break;
    case Qt::Key_PageDown:
        // A page step is one row less than a page. For example, focus 50 with 10 rows a page goes
        // to 59.
        target = focus < 0 ? 0 : focus + (RowsPerPage() - 1);
        break;
    case Qt::Key_Space:
        // Space selects the focused row, or toggles it with Ctrl, and does not scroll.
        if (focus >= 0) {
            if (ctrl)
                m_model->Toggle(focus);
            else
                m_model->Choose(focus);
        }
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar* bar = horizontalScrollBar();
        // Left and Right scroll sideways by one step; the focus stays where it is.
        bar->setValue(bar->value() + (event->key() == Qt::Key_Left ? -1 : 1) * bar->singleStep());
        event->accept();
        return;
    }
    default:
        // Enter, Escape, Tab and the rest belong to the dialog.
        event->ignore();
        return;
    }
    event->accept();
    if (count == 0)
        return;
    // The clamp also catches End's -1 target, but only on lists that have rows.
    target = std::clamp(target, 0, count - 1);
    QPointer<ListView> alive(this);
    // Ctrl with an arrow moves only the focus, leaving the selection.
    if (ctrl && !m_model->SingleSelection()) {
        m_model->MoveFocus(target);
    } else if (shift && !m_model->SingleSelection() && m_model->IsRow(m_anchor)) {
        m_model->ChooseRange(m_anchor, target);
    } else {
        m_anchor = target;
        m_model->Choose(target);
    }
    // Choosing notifies the parent, which may destroy the view, so scrolling waits on the
    // QPointer.
    if (alive)
        EnsureVisible(target, false);
}

void ListView::focusInEvent(QFocusEvent* event)
{
    // Qt's item views make a row current when they get the focus; a list
    // view leaves the focus where it was.
    QAbstractScrollArea::focusInEvent(event);
    // ShowsSelection and ShowsFocus depend on hasFocus, so the mirror is rebuilt.
    MirrorStates();
    viewport()->update();
}

void ListView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Without LVS_SHOWSELALWAYS, losing the focus empties the mirror.
    MirrorStates();
}

void ListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // A new font or style changes the text height the rows are sized to.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateRowHeight();
}

void ListView::MirrorStates()
{
    m_model->Publish();
    QItemSelectionModel* mirror = selectionModel();
    if (!mirror || m_model->ColumnCount() == 0)
        return;
    // Qt paints what its selection holds as well, so it holds what the
    // list shows: the selected rows' cells that show the selection now.
    const int lastColumn = (m_exStyle & LVS_EX_FULLROWSELECT) ? m_model->ColumnCount() - 1 : 0;
    QItemSelection selection;
    // When the selection is not shown, the loop never runs, and ClearAndSelect empties Qt's
    // selection.
    int row = ShowsSelection(0) ? m_model->NextRow(-1, LVNI_SELECTED) : -1;
    while (row >= 0) {
        int last = row;
        int next = m_model->NextRow(row, LVNI_SELECTED);
        // Consecutive selected rows join into a single range. For example, rows 2, 3, 4 and 7 give
        // two ranges: 2 to 4, and 7.
        while (next == last + 1) {
            last = next;
            next = m_model->NextRow(next, LVNI_SELECTED);
        }
        selection.select(m_model->index(row, 0), m_model->index(last, lastColumn));
        row = next;
    }
    mirror->select(selection, QItemSelectionModel::ClearAndSelect);
    const int focused = m_model->FocusedRow();
    // NoUpdate moves Qt's current index to the focused row without touching the selection.
    mirror->setCurrentIndex(focused >= 0 ? m_model->index(focused, 0) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ListView::UpdateRowHeight()
{
    // For example, a font 13 high and icons 16 high give rows of 18.
    const int height = std::max(fontMetrics().height(), iconSize().height()) + kRowPadding;
    verticalHeader()->setDefaultSectionSize(height);
}

} // namespace afx::internal
