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
