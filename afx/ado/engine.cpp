#include "afx/ado/engine_p.h"

#include <algorithm>

#include "afx/win32/text_p.h"

namespace afx::internal {

std::optional<int> TableShape::FindColumn(const std::string& name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string& candidate = columns[i].name;
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(),
                       [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

RowBatch::RowBatch(size_t width, size_t expectedRows) : m_width(width)
{
    m_rows.reserve(expectedRows);
    m_values.reserve(expectedRows * width);
}

std::span<StoredColumn> RowBatch::AddRow(long long key)
{
    m_rows.emplace_back().key = key;
    m_values.resize(m_values.size() + m_width);
    return std::span<StoredColumn>(m_values).last(m_width);
}

std::vector<RowValues> RowBatch::Finish() &&
{
    if (m_width == 0)
        return std::move(m_rows);
    auto block = std::make_shared<const std::vector<StoredColumn>>(std::move(m_values));
    const StoredColumn* values = block->data();
    for (RowValues& row : m_rows) {
        row.columns = std::span<const StoredColumn>(values, m_width);
        row.block = block;
        values += m_width;
    }
    return std::move(m_rows);
}

std::optional<RowValues> Table::Row(long long key)
{
    RowQuery query;
    query.conditions.push_back(Condition{Condition::kKey, "=", key});
    std::vector<RowValues> rows = Rows(query);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace afx::internal
