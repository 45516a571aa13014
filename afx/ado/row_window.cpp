#include "afx/ado/row_window_p.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <time.h>
#include <utility>

namespace afx::internal {

namespace {

std::mutex g_clockLock;
RowWindowClock g_clock; // guarded by g_clockLock; empty: the steady clock

// Empty: the steady clock.
RowWindowClock InstalledClock()
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    return g_clock;
}

// The steady clock (CLOCK_MONOTONIC) as of its last tick: the same clock,
// behind by less than a tick, and several times cheaper to read, which
// counts when a walk asks whether its rows are fresh at every row.
std::chrono::steady_clock::time_point CoarseNow()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return std::chrono::steady_clock::now(); // never behind
    return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                                 std::chrono::nanoseconds(now.tv_nsec));
}

// How far the coarse clock may be behind, with room to spare: two ticks.
// Nothing when the system cannot say: then the precise clock decides.
const std::optional<std::chrono::nanoseconds>& CoarseLag()
{
    static const std::optional<std::chrono::nanoseconds> lag = []() -> std::optional<std::chrono::nanoseconds> {
        timespec tick{};
        if (clock_getres(CLOCK_MONOTONIC_COARSE, &tick) != 0)
            return std::nullopt;
        return 2 * (std::chrono::seconds(tick.tv_sec) + std::chrono::nanoseconds(tick.tv_nsec));
    }();
    return lag;
}

} // namespace

RowWindowClock SetRowWindowClock(RowWindowClock clock)
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    return std::exchange(g_clock, std::move(clock));
}

RowWindow::RowWindow(const Engine& db, RowWindowClock clock)
    : m_db(db), m_clock(clock ? std::move(clock) : InstalledClock())
{
}

std::chrono::steady_clock::time_point RowWindow::Now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

bool RowWindow::AheadAreFresh() const
{
    const auto staleFrom = m_aheadRead + kFreshFor;
    // Rows that are fresh even by the coarse clock plus its largest lag
    // are fresh by the precise one; only near the end of their time does
    // the precise clock decide.
    if (!m_clock && CoarseLag() && CoarseNow() + *CoarseLag() < staleFrom)
        return true;
    return Now() < staleFrom;
}

void RowWindow::SetCurrent(std::optional<RowValues> row)
{
    m_current = std::move(row);
    m_currentChanges = m_db.ChangeCount();
}

const RowValues* RowWindow::Current(long long key) const
{
    if (!m_current || m_current->key != key || m_currentChanges != m_db.ChangeCount())
        return nullptr;
    return &*m_current;
}

void RowWindow::SetAhead(long long afterKey, std::vector<RowValues> rows, size_t first)
{
    m_ahead = std::move(rows);
    m_next = std::min(first, m_ahead.size());
    m_aheadAfter = afterKey;
    m_aheadChanges = m_db.ChangeCount();
    // Rows asked for ahead of time may have been read as early as that.
    m_aheadRead = m_askedAt ? *m_askedAt : Now();
    m_askedAt.reset();
}

long long RowWindow::RowsToReadAfterThese() const noexcept
{
    return std::min<long long>(m_rowsToRead * 2, kMostRowsAhead);
}

void RowWindow::AheadAskedForNow()
{
    m_askedAt = Now();
}

std::optional<RowValues> RowWindow::TakeNext(long long fromKey)
{
    bool usable = m_next < m_ahead.size() && m_aheadAfter == fromKey && m_aheadChanges == m_db.ChangeCount() &&
                  AheadAreFresh();
    if (!usable) {
        // Rows used up leave the next read its size; rows that could not be
        // used set it back.
        if (m_next < m_ahead.size())
            ForgetAhead();
        return std::nullopt;
    }
    RowValues next = std::move(m_ahead[m_next++]);
    m_aheadAfter = next.key;
    if (m_next == m_ahead.size())
        m_rowsToRead = std::min<long long>(m_rowsToRead * 2, kMostRowsAhead);
    return next;
}

void RowWindow::Forget() noexcept
{
    m_current.reset();
    ForgetAhead();
}

void RowWindow::ForgetAhead() noexcept
{
    m_ahead.clear();
    m_next = 0;
    m_rowsToRead = kRowsAhead;
    m_askedAt.reset();
}

} // namespace afx::internal
