// Framework-internal: the SQL that the engines write alike. A table of an
// SQL engine composes its queries here and leaves to its engine only what
// the dialects write differently: how a parameter is marked, how a column
// is compared, what a row's values are selected as, and how a text runs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "afx/ado/engine_p.h"

namespace afx::internal {

// Text between quotes, each quote inside doubled, as SQL writes names
// ('"') and strings ('\'').
std::string Quote(const std::string& text, char quote);
// Quotes a name for SQL text: "name" with inner quotes doubled.
inline std::string QuoteName(const std::string& name)
{
    return Quote(name, '"');
}

class SqlTable : public Table {
public:
    std::vector<RowValues> Rows(const RowQuery& query) override;
    void RowsSoon(const RowQuery& query) override;
    std::optional<SqlValue> Value(long long key, int column) override;
    long long Update(long long key, const std::map<int, SqlValue>& values) override;
    long long Delete(long long key) override;

protected:
    // quotedTable and keySql name the table and the row's key in SQL text.
    SqlTable(TableShape shape, std::string quotedTable, std::string keySql);

    // The n-th parameter of a statement, from 1.
    virtual std::string Parameter(int n) const = 0;
    // The condition, with its value as parameter.
    virtual std::string Comparison(const Condition& condition, const std::string& parameter) const = 0;
    // What a query selects after a row's key to read the values of the
    // columns it reads (it begins with ", "), binary data up to
    // query.blobBytes a value.
    virtual std::string MakeSelectList(const RowQuery& query) const = 0;
    // Runs a query that selects a key and, when query.values, the select
    // list for query; the rows it gives.
    virtual std::vector<RowValues> QueryRows(const std::string& sql, const std::vector<SqlValue>& params,
                                             const RowQuery& query) = 0;
    // Starts a query that QueryRows is likely to be asked to run next; by
    // default nothing.
    virtual void QueryRowsSoon(const std::string& sql, const std::vector<SqlValue>& params)
    {
        (void)sql;
        (void)params;
    }
    // Runs a query of one value; nothing when it gives no row.
    virtual std::optional<SqlValue> QueryValue(const std::string& sql, const std::vector<SqlValue>& params) = 0;
    // Runs a statement that changes rows; the rows it changed.
    virtual long long Write(const std::string& sql, const std::vector<SqlValue>& params) = 0;

    const std::string& QuotedTable() const noexcept { return m_quotedTable; }
    const std::string& KeySql() const noexcept { return m_keySql; }
    std::string QuotedColumn(int column) const;
    // "(<columns>) VALUES (<parameters>)", or " DEFAULT VALUES" for no
    // values, to follow "INSERT INTO <table>"; the values go to params.
    std::string InsertValues(const std::map<int, SqlValue>& values, std::vector<SqlValue>& params) const;

private:
    // The text of a query of rows; its parameters go to params.
    std::string RowsSql(const RowQuery& query, std::vector<SqlValue>& params);
    // Kept once made: statements are looked up by their text at every move.
    const std::string& SelectList(const RowQuery& query);

    std::string m_quotedTable;
    std::string m_keySql;
    std::map<std::pair<long long, std::vector<bool>>, std::string> m_selectLists;
};

} // namespace afx::internal
