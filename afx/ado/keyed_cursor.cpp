/*
 * Carries out the moves and searches of KeyedCursor by building RowQuery values and sending them,
 * with the recordset's filter added, to the table. The values are key comparisons, order, limit,
 * offset and which columns to read. A row found becomes current through LandOn or Arrive; no row
 * leaves the cursor at BOF or EOF on the side it was heading. A pending deferred MoveFirst runs
 * before the current position is used, and any move or search clears it.
 */
#include "afx/ado/keyed_cursor_p.h"

#include "afx/ado/ado_failure_p.h"

namespace afx::internal {

namespace {

Condition KeyCondition(const char* op, long long key)
{
    // Compares the row key rather than a column with the operator.
    return Condition{Condition::kKey, op, key};
}

} // namespace

Condition MakeCondition(const TableShape& shape, const Comparison& comparison)
{
    std::optional<int> column = shape.FindColumn(comparison.column);
    if (!column)
        AdoFail(adErrInvalidArgument, "The table " + Quoted(shape.table) + " has no column " +
                                          Quoted(comparison.column) + ".");
    // The condition refers to the column by its index in the shape, not by name.
    return Condition{*column, comparison.op, comparison.value};
}

RowQuery KeyedCursor::Filtered(RowQuery query) const
{
    // The filter is added to every query here, reads ahead included, so no move lands on a row
    // outside the filtered set.
    if (m_filter)
        query.conditions.push_back(*m_filter);
    return query;
}

std::vector<RowValues> KeyedCursor::Rows(RowQuery query)
{
    return m_table.Rows(Filtered(std::move(query)));
}

std::optional<RowValues> KeyedCursor::FirstRow(RowQuery query)
{
    // Only one row is needed, so the database is asked for no more.
    query.limit = 1;
    std::vector<RowValues> rows = Rows(std::move(query));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<RowValues> KeyedCursor::Arrive(std::optional<RowValues> row, bool forward)
{
    // A missing row leaves the old key in place; only the flags say EOF (forward) or BOF
    // (backward).
    if (row) {
        LandOn(row->key);
    } else if (forward) {
        m_at = Position{false, true, false, m_at.key};
    } else {
        m_at = Position{true, false, false, m_at.key};
    }
    return row;
}

std::optional<RowValues> KeyedCursor::MoveToEnd(bool first)
{
    m_firstPending = false;
    RowQuery query;
    query.ascending = first;
    std::optional<RowValues> row = FirstRow(std::move(query));
    if (row)
        LandOn(row->key);
    else
        m_at = Position{};
    return row;
}

std::optional<RowValues> KeyedCursor::MoveFirst()
{
    return MoveToEnd(true);
}

std::optional<RowValues> KeyedCursor::MoveLast()
{
    return MoveToEnd(false);
}

std::optional<RowValues> KeyedCursor::RunDeferredMoveFirst()
{
    if (!m_firstPending)
        return std::nullopt;
    return MoveFirst();
}

std::vector<RowValues> KeyedCursor::MoveNextReadingAhead(long long count, const std::vector<bool>& columns)
{
    if (m_firstPending)
        RunDeferredMoveFirst();
    if (m_at.eof)
        AdoFail(adErrNoCurrentRecord);
    // From BOF the next row is the first, and only that one row is returned, not count rows.
    if (m_at.bof) {
        std::optional<RowValues> first = MoveFirst();
        if (!first)
            return {};
        return {std::move(*first)};
    }
    // For example, at key 7 with count 3 the query asks for up to three keys above 7, such as 9,
    // 12 and 15; the cursor lands on 9.
    std::vector<RowValues> rows = Rows(RowsAfter(m_at.key, count, columns));
    if (rows.empty())
        Arrive(std::nullopt, true);
    else
        LandOn(rows.front().key);
    return rows;
}

RowQuery KeyedCursor::RowsAfter(long long key, long long count, const std::vector<bool>& columns)
{
    RowQuery query;
    query.conditions.push_back(KeyCondition(">", key));
    query.limit = count;
    query.columns = columns;
    return query;
}

void KeyedCursor::RowsAfterSoon(long long key, long long count, const std::vector<bool>& columns)
{
    m_table.RowsSoon(Filtered(RowsAfter(key, count, columns)));
}

std::optional<RowValues> KeyedCursor::MovePrevious()
{
    if (m_firstPending)
        RunDeferredMoveFirst();
    if (m_at.bof)
        AdoFail(adErrNoCurrentRecord);
    // From EOF the previous row is the last one.
    if (m_at.eof)
        return MoveLast();
    RowQuery query;
    // The largest key below the current one: descending with a limit of one.
    query.conditions.push_back(KeyCondition("<", m_at.key));
    query.ascending = false;
    return Arrive(FirstRow(std::move(query)), false);
}

std::optional<RowValues> KeyedCursor::Find(const Condition& criterion, long long skip, bool forward)
{
    if (m_firstPending) {
        m_firstPending = false;
        // Searching forward from the first row is searching from before
        // it; backward, the first row must be known.
        if (forward)
            m_at = Position{true, false, false, 0};
        else
            MoveFirst();
    }
    // Nothing lies beyond the end in the direction of the search.
    if ((forward && m_at.eof) || (!forward && m_at.bof))
        return Arrive(std::nullopt, forward);
    // From an edge the search covers the whole set; from a row it starts at that row.
    bool fromEdge = forward ? m_at.bof : m_at.eof;
    std::optional<long long> start;
    if (skip > 0) {
        RowQuery skipping;
        if (!fromEdge)
            skipping.conditions.push_back(KeyCondition(forward ? ">" : "<", m_at.key));
        skipping.ascending = forward;
        // From a row, the current row counts as the first skipped. For example, forward from key
        // 10 with skip 2 gives offset 1 among keys above 10, say 11 and 14, so the search starts
        // at 14.
        skipping.offset = fromEdge ? skip : skip - 1;
        // Only the key of the skipped-to row is needed.
        skipping.values = false;
        std::optional<RowValues> skipped = FirstRow(std::move(skipping));
        if (!skipped)
            return Arrive(std::nullopt, forward);
        start = skipped->key;
    } else if (!fromEdge) {
        // With no skip the current row itself may match, hence >= or <= below.
        start = m_at.key;
    }
    RowQuery query;
    if (start)
        query.conditions.push_back(KeyCondition(forward ? ">=" : "<=", *start));
    query.conditions.push_back(criterion);
    query.ascending = forward;
    query.blobBytes = kFoundBlobBytes;
    return Arrive(FirstRow(std::move(query)), forward);
}

} // namespace afx::internal
