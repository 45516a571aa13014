// The data of a list control in report view, and the rules its item states
// follow, as a Qt table model. Framework-internal.
//
// The model is the list's truth: rows (texts, image, item data, state), the
// columns, which row has the focus. Whatever changes a row's state (the
// program, a click, a key) goes through ChangeStates, which keeps one
// focused row, one selected row in a single-selection list, and reports
// every row whose state changed, the rows that lose a state before the rows
// that gain one, as Windows does.
//
// Rows are numbered as the list control numbers them. Rows inserted one
// after another are announced to the views in one go, on the next turn of
// the event loop or when a view paints, acts on input or the list changes
// otherwise (Publish): announcing each row makes a view do work for every
// row, which a fill of many rows cannot afford. Until then the views see
// the list without them.
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "afx/ui/list_view_rows_p.h"
#include "afx/win32/types.h"

namespace afx::internal {

class ImageListData;

struct ListColumn {
    std::string heading; // ANSI text
    int format = 0;      // LVCFMT_ alignment
    int subItem = 0;     // the sub-item the column shows
};

// One row's state change, as the list reports it.
struct ListItemChange {
    int row = -1;
    UINT oldState = 0;
    UINT newState = 0;
    DWORD_PTR data = 0; // the row's item data
};

class ListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // The state bits a row keeps (the focus is the list's, see FocusedRow).
    static constexpr UINT kStateBits = 0xFFFF;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // Qt's view of the model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The list's row that a view's index stands for.
    int RowOf(const QModelIndex& index) const { return ToRow(index.row()); }

    // Columns. InsertColumn places the column at nCol (after the last when
    // nCol is past it) and returns its index; -1 for a negative nCol.
    int InsertColumn(int nCol, std::string_view heading, int format, int subItem);
    bool DeleteColumn(int nCol);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Null for a column out of range.
    const ListColumn* Column(int nCol) const;

    // The small images shown in column 0 (null: none).
    void SetImages(std::shared_ptr<const ImageListData> images);
    const ImageListData* Images() const { return m_images.get(); }

    // Rows. InsertRow places the row at nRow (after the last when nRow is
    // past it), with no state, and returns its index; -1 for a negative nRow.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    bool IsRow(int nRow) const { return nRow >= 0 && nRow < RowCount(); }
    // Texts are C strings, as the list control takes them.
    int InsertRow(int nRow, const char* label, int image, DWORD_PTR data);
    // Deleting reports no state change, not even for a selected or focused
    // row: the row is gone.
    bool DeleteRow(int nRow);
    void DeleteAllRows();
    // Room for nRows rows in all.
    void Reserve(int nRows);

    std::string_view Text(int nRow, int nSubItem) const;
    bool SetText(int nRow, int nSubItem, const char* text);
    DWORD_PTR Data(int nRow) const;
    bool SetData(int nRow, DWORD_PTR data);
    int Image(int nRow) const;
    bool SetImage(int nRow, int image);

    // States: the LVIS_ bits of the row within nMask (0 for no row).
    UINT State(int nRow, UINT nMask = ~0u) const;
    int FocusedRow() const { return m_focusedRow; }
    int SelectedCount() const { return m_selectedCount; }
    // The next row after nRow (from the first when nRow is -1), or before it
    // with LVNI_ABOVE, that has every state of nFlags; -1 when none.
    int NextRow(int nRow, UINT nFlags) const;

    // Single selection: selecting a row takes the selection from the others.
    void SetSingleSelection(bool bSingle) { m_singleSelection = bSingle; }
    bool SingleSelection() const { return m_singleSelection; }

    // The program's change: the bits of nMask take their values from nState,
    // on nRow or, for -1, on every row (where only the focus can be taken,
    // not given). FALSE for a row out of range.
    bool SetState(int nRow, UINT nState, UINT nMask);
    // A person's choices (a click, a key): the row becomes the one selected
    // and the focused one; its selection flips and it takes the focus; the
    // rows from nFrom to nTo become the selected ones and nTo takes the
    // focus; the focus moves alone; every selection goes and the focus stays.
    void Choose(int nRow);
    void Toggle(int nRow);
    void ChooseRange(int nFrom, int nTo);
    void MoveFocus(int nRow);
    void ClearSelection();

    // Called for every row whose state changes, after the change.
    void SetItemChangedHandler(std::function<void(const ListItemChange&)> handler);

    // Announces the rows the views have not seen yet.
    void Publish();

signals:
    // After a batch of state changes: the views show the states again.
    void statesChanged();

private:
    struct Target {
        int row;
        UINT state; // the whole new state, LVIS_FOCUSED included
    };

    // Applies the targets (completed by the focus and single-selection
    // rules) and reports each row that changed, losing rows first.
    void ChangeStates(std::vector<Target> targets);
    void Complete(std::vector<Target>& targets) const;
    // Of the targets that would have the state, the first keeps it and the
    // others lose it; returns the first one's row (-1 for none).
    static int KeepFirst(std::vector<Target>& targets, UINT state);
    void Apply(int nRow, UINT state);
    int ToRow(int viewRow) const;
    void SchedulePublish();
    void RowsChanged(int nRow);

    // The rows' texts live in m_texts: a row that goes releases its block.
    TextPool m_texts;
    GapBuffer<ListRow> m_rows;
    std::vector<ListColumn> m_columns;
    std::shared_ptr<const ImageListData> m_images;
    int m_focusedRow = -1;
    int m_selectedCount = 0;
    bool m_singleSelection = false;
    // Rows inserted but not announced: a run of m_pendingCount rows from
    // m_pendingFirst.
    int m_pendingFirst = 0;
    int m_pendingCount = 0;
    bool m_publishQueued = false;
    // Counts inserts and deletes, so that a report whose handler changed
    // the rows can tell that the rest of its plan is stale.
    unsigned m_generation = 0;
    std::function<void(const ListItemChange&)> m_onItemChanged;
};

} // namespace afx::internal
