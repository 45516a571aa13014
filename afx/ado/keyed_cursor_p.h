// Framework-internal: the position of a dynamic cursor. It holds the key of
// the current row; each move asks the database for the next key in key
// order among the rows that meet the recordset's filter, so it sees every
// change committed meanwhile. The query that finds a row also reads the
// row's values, which the move hands back: the caller keeps them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "afx/ado/engine_p.h"
#include "afx/ado/source_text_p.h"

namespace afx::internal {

// The condition of a comparison on one of the shape's columns. Raises
// AdoFailure for a column the table lacks.
Condition MakeCondition(const TableShape& shape, const Comparison& comparison);

class KeyedCursor {
public:
    struct Position {
        bool bof = true;
        bool eof = true;
        bool deleted = false;
        long long key = 0;
    };

    // The bytes of binary data a Find reads with the row it finds: a row
    // looked up by value is usually wanted whole, and a small value read
    // now saves opening it later. Larger values stay in the database.
    static constexpr long long kFoundBlobBytes = 64 * 1024;

    KeyedCursor(Table& table, std::optional<Condition> filter) : m_table(table), m_filter(std::move(filter)) {}

    bool Bof() const noexcept { return m_at.bof; }
    bool Eof() const noexcept { return m_at.eof; }
    // On a row that was not deleted through this cursor.
    bool OnRow() const noexcept { return !m_at.bof && !m_at.eof && !m_at.deleted; }
    long long Key() const noexcept { return m_at.key; }

    // Each move returns the values of the row it lands on (binary data by
    // kind and size only), or nothing when it lands on no row.
    // On an empty set both BOF and EOF become true.
    std::optional<RowValues> MoveFirst();
    std::optional<RowValues> MoveLast();
    // Raises adErrNoCurrentRecord at BOF.
    std::optional<RowValues> MovePrevious();
    // From the current row (included) after skipping skip rows; EOF (BOF
    // going backward) when no row meets the criterion. Binary data comes
    // up to kFoundBlobBytes.
    std::optional<RowValues> Find(const Condition& criterion, long long skip, bool forward);

    // A MoveFirst that runs only when the position is needed
    // (RunDeferredMoveFirst): a forward Find straight after it searches from
    // the start itself, which lands where it would have from the first row,
    // one query sooner. Until it has run, the position (Bof, Eof, Key...) is
    // not meaningful.
    void DeferMoveFirst() noexcept { m_firstPending = true; }
    bool HasDeferredMoveFirst() const noexcept { return m_firstPending; }
    // Runs the deferred MoveFirst, returning what it returns.
    std::optional<RowValues> RunDeferredMoveFirst();

    // MoveNext, which also reads the rows after the one it lands on: up to
    // count rows in key order, the first being the one it lands on, with
    // the values of those columns (RowQuery::columns); none at the end.
    // Raises adErrNoCurrentRecord at EOF.
    std::vector<RowValues> MoveNextReadingAhead(long long count, const std::vector<bool>& columns);
    // Tells the table that a walk forward will soon read the count rows
    // after the row of that key, with the values of those columns.
    void RowsAfterSoon(long long key, long long count, const std::vector<bool>& columns);

    void LandOn(long long key) noexcept
    {
        m_firstPending = false;
        m_at = Position{false, false, false, key};
    }
    void MarkDeleted() noexcept { m_at.deleted = true; }
    Position Save() const noexcept { return m_at; }
    void Restore(const Position& at) noexcept
    {
        m_firstPending = false;
        m_at = at;
    }

private:
    // MoveFirst (first) or MoveLast.
    std::optional<RowValues> MoveToEnd(bool first);
    // The query with the recordset's filter among its conditions.
    RowQuery Filtered(RowQuery query) const;
    // The rows in the order and reading the query asks for, among those
    // that meet its conditions and the filter.
    std::vector<RowValues> Rows(RowQuery query);
    // The query of up to count rows after the row of that key.
    static RowQuery RowsAfter(long long key, long long count, const std::vector<bool>& columns);
    // The first of them; nothing when there is none.
    std::optional<RowValues> FirstRow(RowQuery query);
    std::optional<RowValues> Arrive(std::optional<RowValues> row, bool forward);

    Table& m_table;
    std::optional<Condition> m_filter;
    Position m_at;
    bool m_firstPending = false;
};

} // namespace afx::internal
