#include "afx/ado/row_window_p.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace afx::internal {

namespace {

std::mutex g_clockLock;
RowWindowClock g_clock; // guarded by g_clockLock; empty: the steady clock

RowWindowClock InstalledClock()
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    if (g_clock)
        return g_clock;
    return [] { return std::chrono::steady_clock::now(); };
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

void RowWindow::SetAhead(long long afterKey, std::vector<RowValues> rows)
{
    m_ahead = std::move(rows);
    m_next = 0;
    m_aheadAfter = afterKey;
    m_aheadChanges = m_db.ChangeCount();
    // Rows asked for ahead of time may have been read as early as that.
    m_aheadRead = m_askedAt ? *m_askedAt : m_clock();
    m_askedAt.reset();
}

long long RowWindow::RowsToReadAfterThese() const noexcept
{
    return std::min<long long>(m_rowsToRead * 2, kMostRowsAhead);
}

void RowWindow::AheadAskedForNow()
{
    m_askedAt = m_clock();
}

std::optional<RowValues> RowWindow::TakeNext(long long fromKey)
{
    bool usable = m_next < m_ahead.size() && m_aheadAfter == fromKey && m_aheadChanges == m_db.ChangeCount() &&
                  m_clock() - m_aheadRead < kFreshFor;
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
