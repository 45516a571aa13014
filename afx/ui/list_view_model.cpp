/*
 * Holds a report-view list's rows, columns, item states and focused row, and shows them to Qt
 * views as a table model. Inserted rows collect in one unannounced run that rowCount and ToRow
 * hide from the views. Publish announces that run, either from a queued call or before any column
 * change, delete, state change or repaint of a row the views already know. Every state change goes
 * through ChangeStates: Complete adds the rows the focus and single-selection rules imply, then
 * each changed row is applied, repainted and reported, with the rows that lose a state first. Row
 * texts live in one TextPool shared by all rows' PackedTexts.
 */
#include "afx/ui/list_view_model_p.h"

#include <QPointer>

#include <algorithm>
#include <limits>

#include "afx/ui/image_list_p.h"
#include "afx/ui/list_view.h"
#include "afx/ui/qt_text_p.h"

namespace afx::internal {

namespace {

Qt::Alignment AlignmentOf(int format)
{
    // Only the justify bits count, and every value other than right or center gives left; each
    // alignment is vertically centred.
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A cell shows at most this many characters, as on Windows: a row read from
// a database may hold a text of megabytes, and painting must not convert
// all of it every time.
constexpr qsizetype kShownCharacters = 259;
// No character takes more bytes than this in any code page.
constexpr std::size_t kMaxCharacterBytes = 4;

QString Shown(std::string_view text)
{
    // (259 + 1) * 4 = 1040 bytes; only a longer text is cut. The spare character's bytes let the
    // cut split a character beyond the first 259 rather than within them, e.g. a 2000-byte text
    // converts its first 1040 bytes and keeps 259 of the result.
    const std::size_t room = static_cast<std::size_t>(kShownCharacters + 1) * kMaxCharacterBytes;
    if (text.size() <= room)
        return FromAnsi(text);
    // The first kShownCharacters characters are whole within room bytes.
    QString shown = FromAnsi(text.substr(0, room)).left(kShownCharacters);
    // left() counts UTF-16 units and may end on the first half of a surrogate pair, which alone
    // would show as a broken character.
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    return shown;
}

bool Loses(UINT oldState, UINT newState)
{
    // True when any bit set in the old state is clear in the new one, e.g. SELECTED|CUT to
    // SELECTED; ChangeStates sorts by it.
    return (oldState & ~newState) != 0;
}

} // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

// Qt's view ---------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const
{
    // Unannounced rows are hidden: with 10 rows of which 3 are pending, the views see 7.
    return parent.isValid() ? 0 : RowCount() - m_pendingCount;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

int ListModel::ToRow(int viewRow) const
{
    // Skips the pending run: with the run at 4 and 3 rows long, view row 4 is list row 7, view row
    // 3 stays 3.
    return viewRow < m_pendingFirst ? viewRow : viewRow + m_pendingCount;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount())
        return QVariant();
    const int row = ToRow(index.row());
    const ListColumn& column = m_columns[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // The column's sub-item, not its position, picks the text.
        return Shown(Text(row, column.subItem));
    case Qt::DecorationRole:
        // Only the item's own column shows its image, as in report view.
        if (column.subItem == 0 && m_images) {
            // A null pixmap, such as for an image index the list has no picture for, gives no
            // decoration.
            QPixmap pixmap = m_images->Pixmap(Image(row));
            if (!pixmap.isNull())
                return pixmap;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // The first column is always left aligned, whatever its format.
        return static_cast<int>(index.column() == 0 ? AlignmentOf(LVCFMT_LEFT) : AlignmentOf(column.format));
    default:
        return QVariant();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn& column = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return FromAnsi(column.heading);
    case Qt::TextAlignmentRole:
        return static_cast<int>(section == 0 ? AlignmentOf(LVCFMT_LEFT) : AlignmentOf(column.format));
    default:
        return QVariant();
    }
}

// Columns -----------------------------------------------------------------

int ListModel::InsertColumn(int nCol, std::string_view heading, int format, int subItem)
{
    // A row stores texts only for sub-items below kMaxSubItems, so a column cannot show a higher
    // one.
    if (nCol < 0 || subItem < 0 || subItem >= PackedTexts::kMaxSubItems)
        return -1;
    // The pending rows are announced first, so the views' row count is settled before the column
    // change begins; the other structural changes below do the same.
    Publish();
    // Past the end appends: nCol 9 with 3 columns becomes 3.
    nCol = std::min(nCol, ColumnCount());
    beginInsertColumns(QModelIndex(), nCol, nCol);
    m_columns.insert(m_columns.begin() + nCol, ListColumn{std::string(heading), format, subItem});
    endInsertColumns();
    return nCol;
}

bool ListModel::DeleteColumn(int nCol)
{
    if (nCol < 0 || nCol >= ColumnCount())
        return false;
    Publish();
    beginRemoveColumns(QModelIndex(), nCol, nCol);
    m_columns.erase(m_columns.begin() + nCol);
    endRemoveColumns();
    return true;
}

const ListColumn* ListModel::Column(int nCol) const
{
    if (nCol < 0 || nCol >= ColumnCount())
        return nullptr;
    return &m_columns[static_cast<std::size_t>(nCol)];
}

void ListModel::SetImages(std::shared_ptr<const ImageListData> images)
{
    m_images = std::move(images);
    // rowCount() excludes pending rows: they show the new images once announced.
    if (rowCount() > 0 && ColumnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

// Rows --------------------------------------------------------------------

int ListModel::InsertRow(int nRow, const char* label, int image, DWORD_PTR data)
{
    // The int limit keeps RowCount and every row index within int.
    if (nRow < 0 || RowCount() == std::numeric_limits<int>::max())
        return -1;
    nRow = std::min(nRow, RowCount());
    // A row next to the unannounced run joins it; any other is announced
    // with it first.
    const bool joinsRun =
        m_pendingCount > 0 && nRow >= m_pendingFirst && nRow <= m_pendingFirst + m_pendingCount;
    if (m_pendingCount > 0 && !joinsRun)
        Publish();

    ListRow row;
    row.data = data;
    row.image = image;
    // The label is sub-item 0's text.
    row.texts.Set(0, label, m_texts);
    try {
        m_rows.insert(static_cast<std::size_t>(nRow), row);
    } catch (...) {
        // Returns the row's text block to the pool when the insert throws, so no block is left
        // without a row.
        row.texts.Release(m_texts);
        throw;
    }
    // Makes a running ChangeStates stop using its row numbers.
    ++m_generation;
    // Rows from nRow on move down by one; -1 (no focus) is never at or past nRow.
    if (m_focusedRow >= nRow)
        ++m_focusedRow;

    if (m_pendingCount == 0)
        m_pendingFirst = nRow;
    ++m_pendingCount;
    // Repeated inserts share one queued Publish.
    SchedulePublish();
    return nRow;
}

bool ListModel::DeleteRow(int nRow)
{
    if (!IsRow(nRow))
        return false;
    // With no pending run, nRow means the same row to the list and to the views.
    Publish();
    beginRemoveRows(QModelIndex(), nRow, nRow);
    ListRow& row = m_rows[static_cast<std::size_t>(nRow)];
    if (row.state & LVIS_SELECTED)
        --m_selectedCount;
    row.texts.Release(m_texts);
    m_rows.erase(static_cast<std::size_t>(nRow));
    if (m_rows.empty())
        m_texts.Clear(); // the pages go, not only the blocks
    ++m_generation;
    if (m_focusedRow == nRow)
        m_focusedRow = -1;
    else if (m_focusedRow > nRow)
        --m_focusedRow;
    endRemoveRows();
    emit statesChanged();
    return true;
}

void ListModel::DeleteAllRows()
{
    // The reset covers the pending run too, so no Publish is needed before it.
    beginResetModel();
    m_rows.clear();
    m_texts.Clear();
    ++m_generation;
    m_focusedRow = -1;
    m_selectedCount = 0;
    m_pendingFirst = 0;
    m_pendingCount = 0;
    endResetModel();
    emit statesChanged();
}

void ListModel::Reserve(int nRows)
{
    if (nRows > 0)
        m_rows.reserve(static_cast<std::size_t>(nRows));
}

std::string_view ListModel::Text(int nRow, int nSubItem) const
{
    if (!IsRow(nRow))
        return {};
    // Sub-items past the row's stored texts read as empty; the view points into the row's pool
    // block.
    return m_rows[static_cast<std::size_t>(nRow)].texts.Get(nSubItem);
}

bool ListModel::SetText(int nRow, int nSubItem, const char* text)
{
    if (!IsRow(nRow) || !m_rows[static_cast<std::size_t>(nRow)].texts.Set(nSubItem, text, m_texts))
        return false;
    RowsChanged(nRow);
    return true;
}

DWORD_PTR ListModel::Data(int nRow) const
{
    return IsRow(nRow) ? m_rows[static_cast<std::size_t>(nRow)].data : 0;
}

bool ListModel::SetData(int nRow, DWORD_PTR data)
{
    if (!IsRow(nRow))
        return false;
    // Item data is not shown, so no repaint.
    m_rows[static_cast<std::size_t>(nRow)].data = data;
    return true;
}

int ListModel::Image(int nRow) const
{
    return IsRow(nRow) ? m_rows[static_cast<std::size_t>(nRow)].image : -1;
}

bool ListModel::SetImage(int nRow, int image)
{
    if (!IsRow(nRow))
        return false;
    m_rows[static_cast<std::size_t>(nRow)].image = image;
    RowsChanged(nRow);
    return true;
}

// A row the views have seen repaints; an unannounced one shows as it is
// when it is announced.
void ListModel::RowsChanged(int nRow)
{
    // A row in the pending run needs no repaint; the views have not seen it.
    if (m_pendingCount > 0 && nRow >= m_pendingFirst && nRow < m_pendingFirst + m_pendingCount)
        return;
    // After Publish, nRow is also the view's row number, as index() needs.
    Publish();
    if (ColumnCount() > 0)
        emit dataChanged(index(nRow, 0), index(nRow, ColumnCount() - 1));
}

// States ------------------------------------------------------------------

UINT ListModel::State(int nRow, UINT nMask) const
{
    if (!IsRow(nRow))
        return 0;
    UINT state = m_rows[static_cast<std::size_t>(nRow)].state;
    // The focus is not kept in the row: it comes from m_focusedRow.
    if (nRow == m_focusedRow)
        state |= LVIS_FOCUSED;
    return state & nMask;
}

int ListModel::NextRow(int nRow, UINT nFlags) const
{
    // Only these four states are matched; LVNI_ABOVE sets the direction and every other flag is
    // ignored.
    const UINT wanted = nFlags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    const int step = (nFlags & LVNI_ABOVE) ? -1 : 1;
    // -1 starts at the first row (the last with LVNI_ABOVE); otherwise the search starts next to
    // nRow, e.g. 3 going above starts at 2.
    int row = nRow < 0 ? (step > 0 ? 0 : RowCount() - 1) : nRow + step;
    if (wanted & LVNI_FOCUSED) {
        // One row at most has the focus: no need to walk.
        const bool ahead = step > 0 ? m_focusedRow >= row : m_focusedRow <= row;
        return m_focusedRow >= 0 && ahead && State(m_focusedRow, wanted) == wanted ? m_focusedRow : -1;
    }
    if ((wanted & LVNI_SELECTED) && m_selectedCount == 0)
        return -1;
    for (; row >= 0 && row < RowCount(); row += step)
        if (State(row, wanted) == wanted)
            return row;
    return -1;
}

bool ListModel::SetState(int nRow, UINT nState, UINT nMask)
{
    // The state bits a row keeps (kStateBits) are the only ones the mask can touch.
    nMask &= kStateBits;
    if (nRow == -1) {
        // Every row. One row at most has the focus: it can be taken from
        // them all but not given to them all.
        if (nState & LVIS_FOCUSED)
            nMask &= ~static_cast<UINT>(LVIS_FOCUSED);
        std::vector<Target> targets;
        for (int row = 0; row < RowCount(); ++row) {
            // State includes the focus, so each target is the row's whole new state.
            const UINT old = State(row);
            const UINT state = (old & ~nMask) | (nState & nMask);
            if (state != old)
                targets.push_back({row, state});
        }
        ChangeStates(std::move(targets));
        return true;
    }
    if (!IsRow(nRow))
        return false;
    const UINT old = State(nRow);
    ChangeStates({{nRow, (old & ~nMask) | (nState & nMask)}});
    return true;
}

void ListModel::Choose(int nRow)
{
    if (!IsRow(nRow))
        return;
    // The other selected rows lose the selection; Complete takes the focus from the row that had
    // it.
    std::vector<Target> targets{{nRow, State(nRow) | LVIS_SELECTED | LVIS_FOCUSED}};
    for (int row = NextRow(-1, LVNI_SELECTED); row >= 0; row = NextRow(row, LVNI_SELECTED))
        if (row != nRow)
            targets.push_back({row, State(row) & ~static_cast<UINT>(LVIS_SELECTED)});
    ChangeStates(std::move(targets));
}

void ListModel::Toggle(int nRow)
{
    if (!IsRow(nRow))
        return;
    // In a single-selection list, Complete takes the selection from the other rows when this one
    // gains it.
    ChangeStates({{nRow, (State(nRow) ^ LVIS_SELECTED) | LVIS_FOCUSED}});
}

void ListModel::ChooseRange(int nFrom, int nTo)
{
    // A bad nFrom or single selection makes it a plain Choose(nTo), which does nothing when nTo is
    // no row either.
    if (!IsRow(nFrom) || !IsRow(nTo) || m_singleSelection) {
        Choose(nTo);
        return;
    }
    const int first = std::min(nFrom, nTo);
    const int last = std::max(nFrom, nTo);
    std::vector<Target> targets;
    for (int row = NextRow(-1, LVNI_SELECTED); row >= 0; row = NextRow(row, LVNI_SELECTED))
        if (row < first || row > last)
            targets.push_back({row, State(row) & ~static_cast<UINT>(LVIS_SELECTED)});
    for (int row = first; row <= last; ++row) {
        const UINT kept = State(row) & ~static_cast<UINT>(LVIS_FOCUSED);
        // From 2 to 5: rows 2 to 5 are selected and 5 alone keeps the focus; selected rows outside
        // 2 to 5 lose the selection.
        targets.push_back({row, kept | LVIS_SELECTED | (row == nTo ? LVIS_FOCUSED : 0u)});
    }
    ChangeStates(std::move(targets));
}

void ListModel::MoveFocus(int nRow)
{
    // The selection stays; Complete moves the focus off the row that had it.
    if (IsRow(nRow))
        ChangeStates({{nRow, State(nRow) | LVIS_FOCUSED}});
}

void ListModel::ClearSelection()
{
    // Uses the every-row path of SetState with only the selection in the mask.
    SetState(-1, 0, LVIS_SELECTED);
}

void ListModel::SetItemChangedHandler(std::function<void(const ListItemChange&)> handler)
{
    m_onItemChanged = std::move(handler);
}

// Adds what the rules imply: the row that had the focus loses it when
// another takes it; in a single-selection list the rows selected before
// lose the selection when another gains it, and of several targets only
// the first keeps it.
void ListModel::Complete(std::vector<Target>& targets) const
{
    auto isTarget = [&targets](int row) {
        return std::any_of(targets.begin(), targets.end(), [row](const Target& t) { return t.row == row; });
    };

    const int focusTo = KeepFirst(targets, LVIS_FOCUSED);
    // A focused row that is itself a target keeps its own target, which KeepFirst may already have
    // stripped of the focus.
    if (focusTo >= 0 && m_focusedRow >= 0 && m_focusedRow != focusTo && !isTarget(m_focusedRow))
        targets.push_back({m_focusedRow, State(m_focusedRow) & ~static_cast<UINT>(LVIS_FOCUSED)});

    if (!m_singleSelection)
        return;
    const int selectTo = KeepFirst(targets, LVIS_SELECTED);
    if (selectTo < 0)
        return;
    // NextRow reads the states before any target is applied.
    for (int row = NextRow(-1, LVNI_SELECTED); row >= 0; row = NextRow(row, LVNI_SELECTED))
        if (row != selectTo && !isTarget(row))
            targets.push_back({row, State(row) & ~static_cast<UINT>(LVIS_SELECTED)});
}

int ListModel::KeepFirst(std::vector<Target>& targets, UINT state)
{
    int keeper = -1;
    for (Target& t : targets) {
        if (!(t.state & state))
            continue;
        if (keeper < 0)
            keeper = t.row;
        else
            t.state &= ~state;
    }
    return keeper;
}

void ListModel::Apply(int nRow, UINT state)
{
    ListRow& row = m_rows[static_cast<std::size_t>(nRow)];
    const bool wasSelected = (row.state & LVIS_SELECTED) != 0;
    const bool isSelected = (state & LVIS_SELECTED) != 0;
    // Keeps the count in step with the bit: losing the selection gives -1, gaining it +1, keeping
    // it 0.
    m_selectedCount += static_cast<int>(isSelected) - static_cast<int>(wasSelected);
    // The focus bit is never stored in the row: m_focusedRow holds it.
    row.state = state & kStateBits & ~static_cast<UINT>(LVIS_FOCUSED);
    if (state & LVIS_FOCUSED)
        m_focusedRow = nRow;
    else if (m_focusedRow == nRow)
        m_focusedRow = -1;
}

void ListModel::ChangeStates(std::vector<Target> targets)
{
    // Complete runs before the comparison, so implied rows are reported like the others.
    Complete(targets);
    struct Change {
        int row;
        UINT oldState;
        UINT newState;
    };
    std::vector<Change> changes;
    for (const Target& t : targets) {
        const UINT old = State(t.row);
        if (t.state != old)
            changes.push_back({t.row, old, t.state});
    }
    if (changes.empty())
        return;
    // Losing changes come first, then by row: focus moving from row 7 to row 2 reports row 7
    // before row 2.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        const bool aLoses = Loses(a.oldState, a.newState);
        const bool bLoses = Loses(b.oldState, b.newState);
        if (aLoses != bLoses)
            return aLoses;
        return a.row < b.row;
    });

    // The views must know every row before they show its state.
    Publish();
    // Becomes null if a handler deletes the model during the loop.
    QPointer<ListModel> alive(this);
    const unsigned generation = m_generation;
    const int lastColumn = ColumnCount() - 1;
    for (const Change& change : changes) {
        // A handler may have inserted or deleted rows: the plan's row
        // numbers mean nothing any more.
        if (!alive || m_generation != generation)
            break;
        // Or changed this row's state itself.
        const UINT old = State(change.row);
        if (old == change.newState)
            continue;
        Apply(change.row, change.newState);
        if (lastColumn >= 0)
            emit dataChanged(index(change.row, 0), index(change.row, lastColumn));
        // The handler runs after the row is applied and repainted.
        if (m_onItemChanged)
            m_onItemChanged(ListItemChange{change.row, old, change.newState, Data(change.row)});
    }
    // Emitted even when a handler cut the loop short, unless the model is gone.
    if (alive)
        emit statesChanged();
}

// Announcing rows ---------------------------------------------------------

void ListModel::SchedulePublish()
{
    // At most one queued Publish is scheduled at a time.
    if (m_publishQueued)
        return;
    m_publishQueued = true;
    QMetaObject::invokeMethod(this, &ListModel::Publish, Qt::QueuedConnection);
}

void ListModel::Publish()
{
    // Cleared even when called directly, so the next insert schedules a new call.
    m_publishQueued = false;
    if (m_pendingCount == 0)
        return;
    const int first = m_pendingFirst;
    const int last = m_pendingFirst + m_pendingCount - 1;
    // beginInsertRows sees the old count and endInsertRows the new, so the pending count must drop
    // between them; the run's list positions are also its view positions, since the rows before it
    // are the same for both.
    beginInsertRows(QModelIndex(), first, last);
    m_pendingCount = 0;
    m_pendingFirst = 0;
    endInsertRows();
}

} // namespace afx::internal
