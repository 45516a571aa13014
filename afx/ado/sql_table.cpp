/*
 * Composes the SQL text that every SQL engine's table shares: queries of rows and of one value,
 * updates, deletes and the value list of an insert. Each method numbers its parameters from 1 in
 * the order it pushes values onto params, marks them through the engine's Parameter, and hands
 * text and params to the engine's QueryRows, QueryValue or Write. Select lists are made once for
 * each blob limit and set of columns read, and kept in m_selectLists for the table's life.
 */
#include "afx/ado/sql_table_p.h"

namespace afx::internal {

// Writes the text between two quote characters, doubling each one inside: the text a"b with quote
// '"' becomes "a""b".
std::string Quote(const std::string& text, char quote)
{
    std::string quoted(1, quote);
    for (char c : text) {
        quoted += c;
        if (c == quote)
            quoted += quote;
    }
    quoted += quote;
    return quoted;
}

SqlTable::SqlTable(TableShape shape, std::string quotedTable, std::string keySql)
    : Table(std::move(shape)), m_quotedTable(std::move(quotedTable)), m_keySql(std::move(keySql))
{
}

std::string SqlTable::QuotedColumn(int column) const
{
    return QuoteName(Shape().columns[static_cast<size_t>(column)].name);
}

const std::string& SqlTable::SelectList(const RowQuery& query)
{
    // The key pairs query.blobBytes with the flags of the columns read, so queries that differ in
    // either get their own list.
    auto made = std::make_pair(query.blobBytes, query.columns);
    auto it = m_selectLists.find(made);
    if (it == m_selectLists.end())
        it = m_selectLists.emplace(std::move(made), MakeSelectList(query)).first;
    return it->second;
}

std::vector<RowValues> SqlTable::Rows(const RowQuery& query)
{
    std::vector<SqlValue> params;
    std::string sql = RowsSql(query, params);
    return QueryRows(sql, params, query);
}

void SqlTable::RowsSoon(const RowQuery& query)
{
    std::vector<SqlValue> params;
    std::string sql = RowsSql(query, params);
    QueryRowsSoon(sql, params);
}

std::string SqlTable::RowsSql(const RowQuery& query, std::vector<SqlValue>& params)
{
    // The key is always selected first; the select list, which begins with ", ", follows it only
    // when query.values.
    std::string sql = "SELECT " + m_keySql + (query.values ? SelectList(query) : "") + " FROM " + m_quotedTable;
    for (size_t i = 0; i < query.conditions.size(); ++i) {
        const Condition& condition = query.conditions[i];
        params.push_back(condition.value);
        // Each condition's mark is params' size after its push: two conditions are marked 1 and 2,
        // and the limit then takes 3.
        sql += (i == 0 ? " WHERE (" : " AND (") + Comparison(condition, Parameter(static_cast<int>(params.size()))) + ")";
    }
    sql += " ORDER BY " + m_keySql + (query.ascending ? " ASC" : " DESC");
    // A limit of one is written out: the one-row queries are most of the
    // moves, and a fixed text serves them all.
    if (query.limit == 1) {
        sql += " LIMIT 1";
    } else {
        // Any limit other than one, zero included, is bound as a parameter, so these queries share
        // one text whatever the limit.
        params.emplace_back(std::in_place_type<long long>, query.limit);
        sql += " LIMIT " + Parameter(static_cast<int>(params.size()));
    }
    // An offset of zero writes no OFFSET clause; a positive one takes the next parameter number.
    if (query.offset > 0) {
        params.emplace_back(std::in_place_type<long long>, query.offset);
        sql += " OFFSET " + Parameter(static_cast<int>(params.size()));
    }
    return sql;
}

std::optional<SqlValue> SqlTable::Value(long long key, int column)
{
    return QueryValue("SELECT " + QuotedColumn(column) + " FROM " + m_quotedTable + " WHERE " + m_keySql + " = " +
                          Parameter(1),
                      {key});
}

long long SqlTable::Update(long long key, const std::map<int, SqlValue>& values)
{
    std::vector<SqlValue> params;
    std::string assignments;
    // The map walks columns in ascending order, so the same set of columns always gives the same
    // text.
    for (const auto& [column, value] : values) {
        params.push_back(value);
        assignments += (assignments.empty() ? "" : ", ") + QuotedColumn(column) + " = " +
                       Parameter(static_cast<int>(params.size()));
    }
    // The key's parameter comes after every assignment: values for columns 2 and 5 are marked 1
    // and 2, and the key 3.
    params.emplace_back(std::in_place_type<long long>, key);
    return Write("UPDATE " + m_quotedTable + " SET " + assignments + " WHERE " + m_keySql + " = " +
                     Parameter(static_cast<int>(params.size())),
                 params);
}

long long SqlTable::Delete(long long key)
{
    return Write("DELETE FROM " + m_quotedTable + " WHERE " + m_keySql + " = " + Parameter(1), {key});
}

std::string SqlTable::InsertValues(const std::map<int, SqlValue>& values, std::vector<SqlValue>& params) const
{
    // No columns pushes nothing onto params.
    if (values.empty())
        return " DEFAULT VALUES";
    std::string names, marks;
    for (const auto& [column, value] : values) {
        params.push_back(value);
        names += (names.empty() ? "" : ", ") + QuotedColumn(column);
        // Marks go on from params' current size, so values already in params keep their numbers.
        marks += (marks.empty() ? "" : ", ") + Parameter(static_cast<int>(params.size()));
    }
    return " (" + names + ") VALUES (" + marks + ")";
}

} // namespace afx::internal
