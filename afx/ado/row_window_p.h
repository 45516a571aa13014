// Framework-internal: the values a recordset has read of its current row
// and of the rows just after it, kept so that reading columns and moving
// forward cost no query each.
//
// Every statement costs a round of file locking, or a round trip to the
// server, so a cursor reads the row it lands on in the same query that
// finds it, and a forward walk reads the next rows in one query. What was read stays usable while it
// can still be trusted:
// - it was read since the last write made through this connection (the
//   connection's count of changes tells), so the recordset always sees its
//   own writes and those of the connection's other users;
// - rows ahead of the cursor are also used for a short while only, so
//   what other connections commit shows at the latest once that time is
//   up. The current row keeps its values until the cursor moves.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "afx/ado/engine_p.h"

namespace afx::internal {

// Where a row window reads the time: the steady clock, or one a test hands
// in to decide exactly when rows read ahead grow old.
using RowWindowClock = std::function<std::chrono::steady_clock::time_point()>;

// The clock that the row windows of recordsets opened from now on read.
// Installs clock (an empty one restores the steady clock) and returns the
// previous one; recordsets already open keep theirs.
RowWindowClock SetRowWindowClock(RowWindowClock clock);

class RowWindow {
public:
    // How many rows a forward walk reads at a time at first, and how long
    // they are used. A walk that uses up all the rows it read ahead while
    // they were fresh reads twice as many the next time, up to
    // kMostRowsAhead; one that lets them grow old, or moves elsewhere,
    // starts again from kRowsAhead. So a list fill asks the database a few
    // times however long the list, and a slow walk never reads much that it
    // then throws away.
    static constexpr size_t kRowsAhead = 64;
    static constexpr size_t kMostRowsAhead = 2048;
    static constexpr std::chrono::milliseconds kFreshFor{10};

    // Reads the time from clock, or from the clock installed by
    // SetRowWindowClock when none is given.
    explicit RowWindow(const Engine& db, RowWindowClock clock = {});

    // The row the cursor stands on, as a move read it.
    void SetCurrent(std::optional<RowValues> row);
    // The current row's values when they belong to the row of that key and
    // no write happened since they were read; null otherwise.
    const RowValues* Current(long long key) const;

    // The rows from rows[first] on, which follow the row of key afterKey
    // in cursor order (the rows before first are taken already).
    void SetAhead(long long afterKey, std::vector<RowValues> rows, size_t first = 0);
    // Takes the next row ahead when the rows ahead follow the row of that
    // key and are still fresh; nothing otherwise (and the rows ahead are
    // dropped, to be read again).
    std::optional<RowValues> TakeNext(long long fromKey);

    // How many rows the next read ahead reads.
    long long RowsToReadAhead() const noexcept { return m_rowsToRead; }
    // How many the read after that reads, when the walk uses up the rows
    // read ahead now.
    long long RowsToReadAfterThese() const noexcept;
    // The next rows ahead were asked for now, ahead of time: once they come
    // (SetAhead) they count as read now.
    void AheadAskedForNow();

    void Forget() noexcept;
    void ForgetAhead() noexcept;

private:
    std::chrono::steady_clock::time_point Now() const;
    // True while the rows read ahead are younger than kFreshFor.
    bool AheadAreFresh() const;

    const Engine& m_db;
    // Empty: the steady clock.
    const RowWindowClock m_clock;
    std::optional<RowValues> m_current;
    long long m_currentChanges = 0;
    // The rows read ahead, as the query gave them, and the next one to take.
    std::vector<RowValues> m_ahead;
    size_t m_next = 0;
    long long m_aheadAfter = 0;
    long long m_aheadChanges = 0;
    std::chrono::steady_clock::time_point m_aheadRead;
    long long m_rowsToRead = kRowsAhead;
    std::optional<std::chrono::steady_clock::time_point> m_askedAt;
};

} // namespace afx::internal
