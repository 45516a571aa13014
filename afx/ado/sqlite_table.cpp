// A table of an SQLite file: its shape read from the schema, rows moved by
// the table's rowid. A move selects the values of the row's ordinary columns
// as they are, and those of the columns meant for binary data by kind and
// size with typeof() and length(), which read a stored value's header and
// never its bytes.
#include <algorithm>
#include <cctype>

#include "afx/ado/ado_failure_p.h"
#include "afx/ado/sql_table_p.h"
#include "afx/ado/sqlite_engine_p.h"

namespace afx::internal {

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool Contains(const std::string& text, const char* word)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper.find(word) != std::string::npos;
}

// The column's affinity, by the engine's rules for declared types.
DataTypeEnum TypeOfDeclared(const std::string& declared)
{
    if (Contains(declared, "INT"))
        return adInteger;
    if (Contains(declared, "CHAR") || Contains(declared, "CLOB") || Contains(declared, "TEXT"))
        return adLongVarWChar;
    if (declared.empty() || Contains(declared, "BLOB"))
        return adLongVarBinary;
    return adDouble;
}

// True when the table's primary key is kept in an index of its own.
bool HasPrimaryKeyIndex(SqliteDatabase& db, const std::string& table)
{
    Statement list(db, "PRAGMA index_list(" + QuoteName(table) + ")");
    StatementRun run(list);
    while (run.Step()) {
        if (run->ColumnText(3) == "pk")
            return true;
    }
    return false;
}

// The places a column takes in a move's select list. An ordinary column
// takes one: its value as stored, whose kind and size the engine tells
// without an expression per row (a walk's cost is mostly per-row work). A
// column meant for binary data takes three: its kind, its length, and its
// value when it is a BLOB small enough to be read with the row.
int PlacesOf(const TableColumn& column)
{
    return column.binary ? 3 : 1;
}

class SqliteTable final : public SqlTable {
public:
    SqliteTable(SqliteDatabase& db, TableShape shape, std::string quotedTable, std::string keySql)
        : SqlTable(std::move(shape), std::move(quotedTable), std::move(keySql)), m_db(db), m_statements(db)
    {
    }

    long long Insert(const std::map<int, SqlValue>& values) override
    {
        std::vector<SqlValue> params;
        std::string sql = "INSERT INTO " + QuotedTable() + InsertValues(values, params);
        WriteTransaction transaction(m_db);
        long long key;
        {
            StatementRun run(m_statements.Get(sql));
            for (const SqlValue& param : params)
                run.Bind(param);
            run.Step();
            key = m_db.LastInsertKey();
        }
        transaction.Commit();
        return key;
    }

    std::optional<long long> ActualSize(long long key, int column) override
    {
        // typeof() and length() of a stored value read its header, not its bytes.
        const std::string name = QuotedColumn(column);
        std::optional<SqlType> type;
        long long length = 0;
        if (!QueryCurrent("typeof(" + name + "), length(" + name + ")", key, [&](const Statement& row) {
                type = row.ColumnNamedType(0);
                length = row.ColumnInt64(1);
            }))
            return std::nullopt;
        switch (*type) {
        case SqlType::Null:
            return 0;
        case SqlType::Blob:
            return length;
        case SqlType::Text:
            // Its bytes as stored, in UTF-8.
            QueryCurrent("length(CAST(" + name + " AS BLOB))", key,
                         [&](const Statement& row) { length = row.ColumnInt64(0); });
            return length;
        case SqlType::Integer:
            QueryCurrent(name, key, [&](const Statement& row) {
                long long value = row.ColumnInt64(0);
                length = (value >= INT32_MIN && value <= INT32_MAX) ? 4 : 8;
            });
            return length;
        case SqlType::Real:
            return 8;
        }
        return 0;
    }

    ValueOpening OpenValue(long long key, int column, long long) override
    {
        ValueOpening opening;
        opening.reader = SqliteValueReader::Open(m_db, Shape().table, Shape().columns[static_cast<size_t>(column)].name,
                                                 key);
        if (opening.reader) {
            opening.kind = ValueOpening::Kind::Reader;
            return opening;
        }
        std::optional<SqlType> type;
        if (!QueryCurrent("typeof(" + QuotedColumn(column) + ")", key,
                          [&](const Statement& row) { type = row.ColumnNamedType(0); }))
            AdoFail(adErrNoCurrentRecord);
        opening.kind = *type == SqlType::Null ? ValueOpening::Kind::Null : ValueOpening::Kind::NotStreamable;
        return opening;
    }

protected:
    std::string Parameter(int n) const override { return "?" + std::to_string(n); }

    std::string Comparison(const Condition& condition, const std::string& parameter) const override
    {
        std::string column = condition.column == Condition::kKey ? KeySql() : QuotedColumn(condition.column);
        std::string sql = column + " " + condition.op + " " + parameter;
        if (std::holds_alternative<std::string>(condition.value))
            sql += " COLLATE NOCASE";
        return sql;
    }

    std::string MakeSelectList(const RowQuery& query) const override
    {
        const long long blobBytes = query.blobBytes;
        std::string sql;
        for (size_t i = 0; i < Shape().columns.size(); ++i) {
            if (!query.Reads(i))
                continue;
            const std::string name = QuotedColumn(static_cast<int>(i));
            if (!Shape().columns[i].binary) {
                sql += ", " + name;
                continue;
            }
            // typeof() and length() of a stored value read its header, never
            // its bytes, so the size of a large BLOB costs nothing. The value
            // itself is not even named unless small BLOBs are wanted:
            // whatever else such a column holds is read on demand.
            sql += ", typeof(" + name + "), length(" + name + "), ";
            sql += blobBytes > 0 ? "CASE WHEN typeof(" + name + ") = 'blob' AND length(" + name +
                                       ") <= " + std::to_string(blobBytes) + " THEN " + name + " END"
                                 : "NULL";
        }
        return sql;
    }

    std::vector<RowValues> QueryRows(const std::string& sql, const std::vector<SqlValue>& params,
                                     const RowQuery& query) override
    {
        StatementRun run(m_statements.Get(sql));
        for (const SqlValue& param : params)
            run.Bind(param);
        // A walk's read ahead gives as many rows as it asks for, but for the last.
        RowBatch rows(query, Shape().columns.size(),
                      static_cast<size_t>(std::clamp<long long>(query.limit, 1, 4096)));
        while (run.Step()) {
            RowRoom room = rows.AddRow(run->ColumnInt64(0));
            if (query.values)
                ReadValues(*run, query, room, rows);
        }
        return std::move(rows).Finish();
    }

    std::optional<SqlValue> QueryValue(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        StatementRun run(m_statements.Get(sql));
        for (const SqlValue& param : params)
            run.Bind(param);
        if (!run.Step())
            return std::nullopt;
        return run->ColumnValue(0);
    }

    long long Write(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        WriteTransaction transaction(m_db);
        {
            StatementRun run(m_statements.Get(sql));
            for (const SqlValue& param : params)
                run.Bind(param);
            run.Step();
        }
        long long changed = m_db.RowsChangedByLast();
        transaction.Commit();
        return changed;
    }

private:
    // Runs SELECT <what> on the row of that key and hands the statement
    // standing on it to read; false when the row is gone.
    template <class Read>
    bool QueryCurrent(const std::string& what, long long key, Read&& read)
    {
        StatementRun run(m_statements.Get("SELECT " + what + " FROM " + QuotedTable() + " WHERE " + KeySql() + " = ?1"));
        run.Bind(key);
        if (!run.Step())
            return false;
        read(*run);
        return true;
    }

    void ReadValues(const Statement& statement, const RowQuery& query, RowRoom room, RowBatch& rows) const
    {
        const long long blobBytes = query.blobBytes;
        int at = 1;
        for (size_t i = 0; i < Shape().columns.size(); ++i) {
            if (!query.Reads(i))
                continue;
            const TableColumn& shape = Shape().columns[i];
            StoredColumn& column = room[i];
            if (shape.binary) {
                column.type = statement.ColumnNamedType(at);
                if (column.type == SqlType::Blob)
                    column.blobSize = statement.ColumnInt64(at + 1);
                if (column.type == SqlType::Null)
                    column.value = SqlNull{};
                else if (statement.ColumnType(at + 2) == SqlType::Blob)
                    column.value = rows.Keep(statement.ColumnView(at + 2, SqlType::Blob));
            } else {
                column.type = statement.ColumnType(at);
                if (column.type == SqlType::Blob) {
                    // Binary data where text or numbers belong: kept with the
                    // row only as far as the query wants BLOBs read, as in a
                    // column meant for them; otherwise read again on demand.
                    column.blobSize = statement.ColumnBytes(at);
                    if (blobBytes > 0 && column.blobSize <= blobBytes)
                        column.value = rows.Keep(statement.ColumnView(at, SqlType::Blob));
                } else {
                    column.value = rows.Keep(statement.ColumnView(at, column.type));
                }
            }
            at += PlacesOf(shape);
        }
    }

    SqliteDatabase& m_db;
    StatementCache m_statements;
};

} // namespace

std::unique_ptr<Table> SqliteDatabase::OpenTable(const std::string& name)
{
    TableShape shape;
    if (SameName(name, "sqlite_master") || SameName(name, "sqlite_schema")) {
        // The catalog lists every table but not itself.
        shape.table = "sqlite_master";
    } else {
        Statement find(*this, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        StatementRun run(find);
        run.Bind(name);
        if (!run.Step())
            FailNoTable(name);
        shape.table = run->ColumnText(0);
    }

    int keyColumns = 0;
    int integerKey = -1;
    {
        Statement info(*this, "PRAGMA table_info(" + QuoteName(shape.table) + ")");
        StatementRun run(info);
        while (run.Step()) {
            TableColumn column;
            column.name = run->ColumnText(1);
            const std::string declared = run->ColumnText(2);
            column.type = TypeOfDeclared(declared);
            // A column declared BLOB (or with no type) is meant for binary
            // data: the engine gives it no affinity, so what it usually holds
            // is a BLOB.
            column.binary = column.type == adLongVarBinary;
            if (run->ColumnInt64(5) > 0) {
                ++keyColumns;
                if (SameName(declared, "INTEGER"))
                    integerKey = static_cast<int>(shape.columns.size());
            }
            shape.columns.push_back(std::move(column));
        }
    }

    // The key is the table's rowid under a name that no column hides.
    std::string keySql;
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        if (!shape.FindColumn(candidate)) {
            keySql = candidate;
            break;
        }
    }
    if (keySql.empty())
        AdoFail(adErrFeatureNotAvailable, "The table " + Quoted(shape.table) + " hides its row keys.");
    try {
        Statement probe(*this, "SELECT " + keySql + " FROM " + QuoteName(shape.table) + " LIMIT 0");
    } catch (const AdoFailure&) {
        FailNoRowKeys(shape.table);
    }

    // A lone INTEGER PRIMARY KEY is the rowid under another name, unless
    // the engine keeps it as a column of its own with an index to make it
    // unique (as it does for "INTEGER PRIMARY KEY DESC"): then the rowid
    // and the column's values differ.
    if (keyColumns == 1 && integerKey >= 0 && !HasPrimaryKeyIndex(*this, shape.table))
        shape.columns[static_cast<size_t>(integerKey)].isRowKey = true;
    if (shape.columns.empty())
        FailNoTable(name);
    std::string quotedTable = QuoteName(shape.table);
    return std::make_unique<SqliteTable>(*this, std::move(shape), std::move(quotedTable), std::move(keySql));
}

} // namespace afx::internal
