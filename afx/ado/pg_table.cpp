// A table on a PostgreSQL server: its shape read from the catalog, rows
// moved by its primary key (one integer column), binary data read by size
// with octet_length() until its bytes are wanted.
#include <algorithm>

#include "afx/ado/ado_failure_p.h"
#include "afx/ado/pg_engine_p.h"
#include "afx/ado/sql_table_p.h"

namespace afx::internal {

namespace {

// What a column holds, and how a query selects it to be read as such.
struct PgColumn {
    // The kind the engine reports for this column's values: stays Text unless OpenTable's catalog
    // query finds an integer, boolean (read as Integer), real or binary type.
    SqlType kind = SqlType::Text;
    // The value in the select list: the column, or the column cast to a
    // type whose bytes are read here.
    std::string select;
    // The value's bytes as GetChunk gives them (binary data, or text in
    // UTF-8); empty for numbers.
    std::string bytes;
};

// A stored value read in pieces, each piece with the row's version (xmin),
// so that a row changed between pieces fails rather than mixing two values.
// The opening read the first piece.
class PgValueReader final : public ValueReader {
public:
    // pieceSql takes the key as $1, the 1-based start as $2 and the count as $3, and gives the
    // bytes then xmin as text; version is the xmin read at opening, and first holds the bytes from
    // offset 0 that the opening already fetched.
    PgValueReader(PgDatabase& db, std::string pieceSql, long long key, long long size, std::string version,
                  SqlBlob first)
        : m_db(db), m_pieceSql(std::move(pieceSql)), m_key(key), m_size(size), m_version(std::move(version)),
          m_first(std::move(first))
    {
    }

    long long Size() const override { return m_size; }

    // A read lying wholly inside the first piece is served from memory; any other asks the server
    // for exactly that range, even if part of it is in the first piece. E.g. size 100, first piece
    // 16 bytes, Read(out, 50, 10): 10 + 50 > 16, so the query asks substring FROM 11 FOR 50.
    long long Read(BYTE* out, long long count, long long offset) override
    {
        // Clamps to the bytes left: with size 100 and offset 90, a count of 50 becomes 10; an
        // offset at or past the end reads nothing and gives 0.
        count = std::min(count, m_size - offset);
        if (count <= 0)
            return 0;
        const long long inFirst = static_cast<long long>(m_first.size());
        if (offset + count <= inFirst) {
            std::copy(m_first.begin() + offset, m_first.begin() + offset + count, out);
            return count;
        }
        // SQL substring counts from 1, so the byte offset becomes offset + 1.
        PgResult piece = m_db.Query(m_pieceSql, {m_key, offset + 1, count});
        // No row, or an xmin other than the one read at opening, means the row was deleted or
        // rewritten since, and the piece would belong to another value.
        if (piece.Rows() != 1 || piece.Text(0, 1) != m_version)
            FailRecordChanged();
        SqlValue bytes = piece.Value(0, 0);
        const SqlBlob* blob = std::get_if<SqlBlob>(&bytes);
        // A piece shorter than asked for means the value changed size since the opening read it.
        if (!blob || static_cast<long long>(blob->size()) != count)
            FailRecordChanged();
        std::copy(blob->begin(), blob->end(), out);
        return count;
    }

private:
    PgDatabase& m_db;
    std::string m_pieceSql;
    long long m_key;
    long long m_size;
    std::string m_version;
    SqlBlob m_first;
};

// Writes SqlTable's statements in PostgreSQL's dialect and runs each on the one PgDatabase it was
// opened on; it holds that database by reference, so the database must outlive it.
class PgTable final : public SqlTable {
public:
    PgTable(PgDatabase& db, TableShape shape, std::string quotedTable, std::string keySql,
            std::vector<PgColumn> columns, std::string sequence)
        : SqlTable(std::move(shape), std::move(quotedTable), std::move(keySql)),
          m_db(db),
          m_columns(std::move(columns)),
          m_sequence(std::move(sequence))
    {
    }

    // Returns the key the row got, whether the database numbered it or it was given, through
    // RETURNING on the key column.
    long long Insert(const std::map<int, SqlValue>& values) override
    {
        std::vector<SqlValue> params;
        std::string sql = "INSERT INTO " + QuotedTable() + InsertValues(values, params) + " RETURNING " + KeySql();
        // Whether any given column is the row key; the map's keys are indexes into
        // Shape().columns.
        bool keyGiven = std::any_of(values.begin(), values.end(),
                                    [&](const auto& entry) { return Shape().columns[static_cast<size_t>(entry.first)].isRowKey; });
        if (keyGiven && !m_sequence.empty()) {
            // A row given its key takes the key sequence past it, so that
            // the rows the database numbers later do not collide with it.
            const std::string sequence = Quote(m_sequence, '\'') + "::regclass";
            // setval runs only when the given key is above the sequence's last value (0 when it
            // has none), so a lower key leaves the sequence as it is. E.g. last value 10, given
            // key 25: the sequence moves to 25, and with a step of 1 the next numbered row gets
            // 26. The key stays the first column, so the read below serves both forms.
            sql = "WITH added AS (" + sql + ") SELECT " + KeySql() + ", CASE WHEN " + KeySql() +
                  " > COALESCE(pg_catalog.pg_sequence_last_value(" + sequence + "), 0) THEN pg_catalog.setval(" +
                  sequence + ", " + KeySql() + ") END FROM added";
        }
        PgResult added = m_db.Change(sql, params);
        // One inserted row gives one returned row; anything else fails.
        if (added.Rows() != 1)
            AdoFail(E_FAIL, "The new record got no key.");
        return added.Integer(0, 0);
    }

    // Computes the size on the server so binary data and text are not fetched: integers 4 or 8 by
    // range, reals 8, anything else the length of its bytes; NULL gives 0, and no row with the key
    // gives nullopt.
    std::optional<long long> ActualSize(long long key, int column) override
    {
        const PgColumn& stored = m_columns[static_cast<size_t>(column)];
        std::string size;
        switch (stored.kind) {
        case SqlType::Integer:
            // An integer fitting 32 bits counts 4 bytes, a wider one 8; select already casts
            // booleans to int4.
            size = "CASE WHEN " + stored.select + " BETWEEN -2147483648 AND 2147483647 THEN 4 ELSE 8 END";
            break;
        case SqlType::Real:
            size = "8";
            break;
        default:
            // For text, bytes is convert_to(..., 'UTF8'), so the length counts UTF-8 bytes, not
            // characters.
            size = "octet_length(" + stored.bytes + ")";
            break;
        }
        PgResult result = m_db.Query("SELECT COALESCE(" + size + ", 0)::int8 FROM " + QuotedTable() + " WHERE " +
                                         KeySql() + " = $1",
                                     {key});
        if (result.Rows() == 0)
            return std::nullopt;
        return result.Integer(0, 0);
    }

    // Numbers have no bytes form and cannot be streamed, so for them only NULL is checked; binary
    // data and text get a reader whose first piece holds up to firstRead bytes.
    ValueOpening OpenValue(long long key, int column, long long firstRead) override
    {
        const PgColumn& stored = m_columns[static_cast<size_t>(column)];
        ValueOpening opening;
        if (stored.bytes.empty()) {
            PgResult result = m_db.Query("SELECT (" + stored.select + " IS NULL)::int4 FROM " + QuotedTable() +
                                             " WHERE " + KeySql() + " = $1",
                                         {key});
            if (result.Rows() == 0)
                AdoFail(adErrNoCurrentRecord);
            // IS NULL cast to int4 gives 1 or 0.
            opening.kind = result.Integer(0, 0) ? ValueOpening::Kind::Null : ValueOpening::Kind::NotStreamable;
            return opening;
        }
        // The size, the row's version and the first piece in one round trip.
        const std::string from = " FROM " + QuotedTable() + " WHERE " + KeySql() + " = $1";
        PgResult result = m_db.Query("SELECT octet_length(" + stored.bytes + ")::int8, xmin::text, substring(" +
                                         stored.bytes + " FROM 1 FOR $2::int4)" + from,
                                     {key, std::clamp<long long>(firstRead, 0, 0x7FFFFFFF)});
        if (result.Rows() == 0)
            AdoFail(adErrNoCurrentRecord);
        // octet_length of NULL is NULL, so a null size means the value itself is NULL.
        if (result.IsNull(0, 0)) {
            opening.kind = ValueOpening::Kind::Null;
            return opening;
        }
        SqlValue first = result.Value(0, 2);
        SqlBlob* firstBytes = std::get_if<SqlBlob>(&first);
        opening.kind = ValueOpening::Kind::Reader;
        opening.reader = std::make_unique<PgValueReader>(
            m_db, "SELECT substring(" + stored.bytes + " FROM $2::int4 FOR $3::int4), xmin::text" + from, key,
            result.Integer(0, 0), result.Text(0, 1), firstBytes ? std::move(*firstBytes) : SqlBlob());
        return opening;
    }

protected:
    // PostgreSQL's positional parameter form.
    std::string Parameter(int n) const override { return "$" + std::to_string(n); }

    std::string Comparison(const Condition& condition, const std::string& parameter) const override
    {
        // The key column compares as it is, with no cast.
        if (condition.column == Condition::kKey)
            return KeySql() + " " + condition.op + " " + parameter;
        const PgColumn& column = m_columns[static_cast<size_t>(condition.column)];
        const std::string name = QuotedColumn(condition.column);
        // Text compares case-blind, with whatever the column holds read as
        // text; a number compares with a number as one.
        if (std::holds_alternative<std::string>(condition.value))
            return "lower(" + name + "::text) " + condition.op + " lower(" + parameter + "::text)";
        // Against a numeric column an integer parameter is cast to int8 and any other to float8,
        // so the server compares numbers: a condition price > 3 becomes the column > $1::int8.
        if (column.kind == SqlType::Integer || column.kind == SqlType::Real) {
            const char* type = std::holds_alternative<long long>(condition.value) ? "::int8" : "::float8";
            return name + " " + condition.op + " " + parameter + type;
        }
        // Any other pairing, such as a number against a text column, compares both sides as text.
        return name + "::text " + condition.op + " " + parameter + "::text";
    }

    // Appends the read columns, each after a comma, in column order after the key that the caller
    // puts first; QueryRows walks the result in this same order, so the two must change together.
    std::string MakeSelectList(const RowQuery& query) const override
    {
        std::string sql;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (!query.Reads(c))
                continue;
            const PgColumn& column = m_columns[c];
            if (column.kind != SqlType::Blob) {
                sql += ", " + column.select;
                continue;
            }
            // The size of binary data, and its bytes only when they are few.
            sql += ", octet_length(" + column.select + ")::int8";
            // With blobBytes 4096, a value of 3000 bytes comes with the row and one of 5000 comes
            // as NULL, left for a later read when asked for.
            if (query.blobBytes > 0)
                sql += ", CASE WHEN octet_length(" + column.select + ") <= " + std::to_string(query.blobBytes) +
                       " THEN " + column.select + " END";
        }
        return sql;
    }

    // Result column 0 is the key; the read columns follow as MakeSelectList laid them out, and at
    // tracks the result column. Binary data takes one column for its size and, when blobBytes > 0,
    // one more for its bytes.
    std::vector<RowValues> QueryRows(const std::string& sql, const std::vector<SqlValue>& params,
                                     const RowQuery& query) override
    {
        PgResult result = m_db.Query(sql, params);
        RowBatch rows(query, m_columns.size(), static_cast<size_t>(result.Rows()));
        for (int r = 0; r < result.Rows(); ++r) {
            RowRoom columns = rows.AddRow(result.Integer(r, 0));
            // A query for keys only reads no values; each row still carries its key.
            if (!query.values)
                continue;
            int at = 1;
            for (size_t c = 0; c < m_columns.size(); ++c) {
                if (!query.Reads(c))
                    continue;
                StoredColumn& stored = columns[c];
                if (m_columns[c].kind != SqlType::Blob) {
                    SqlValue value = result.Value(r, at++);
                    stored.type = std::holds_alternative<SqlNull>(value) ? SqlType::Null : m_columns[c].kind;
                    // The view is handed to rows.Keep because value is a local that ends with this
                    // iteration.
                    stored.value = rows.Keep(ViewOf(value));
                    continue;
                }
                const bool isNull = result.IsNull(r, at);
                stored.type = isNull ? SqlType::Null : SqlType::Blob;
                // The size column is NULL exactly when the value is, and Integer reads NULL as 0.
                stored.blobSize = result.Integer(r, at++);
                if (isNull)
                    stored.value = SqlNull{};
                if (query.blobBytes > 0) {
                    // NULL bytes with a non-null size mean the value was too big to come with the
                    // row: stored.value stays unset, so readers go back to the database.
                    if (!isNull && !result.IsNull(r, at))
                        stored.value = rows.Keep(ViewOf(result.Value(r, at)));
                    ++at;
                }
            }
        }
        return std::move(rows).Finish();
    }

    void QueryRowsSoon(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        // Returns without waiting; a later Query with the same text and parameters collects these
        // rows.
        m_db.Send(sql, params);
    }

    std::optional<SqlValue> QueryValue(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        // One value from the first row; nullopt when no row matched.
        PgResult result = m_db.Query(sql, params);
        if (result.Rows() == 0)
            return std::nullopt;
        return result.Value(0, 0);
    }

    long long Write(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        return PgDatabase::RowsChanged(m_db.Change(sql, params));
    }

private:
    PgDatabase& m_db;
    std::vector<PgColumn> m_columns;
    std::string m_sequence;
};

} // namespace

// Resolves the name through the catalog, reads each column's type, and builds a PgTable; a table
// without a one-column integer primary key is refused, since rows are moved by that key.
std::unique_ptr<Table> PgDatabase::OpenTable(const std::string& name)
{
    // The table of that name among those the search path shows, case-blind
    // as names are everywhere else; one spelled exactly so comes first.
    PgResult found = Query("SELECT c.oid::regclass::text, c.relname::text FROM pg_catalog.pg_class c WHERE c.relkind IN "
                           "('r', 'p') AND pg_catalog.pg_table_is_visible(c.oid) AND lower(c.relname::text) = lower($1::text) "
                           "ORDER BY c.relname::text = $1::text DESC LIMIT 1",
                           {name});
    if (found.Rows() == 0)
        FailNoTable(name);
    // The oid cast to regclass gives the name as the server writes it, quoted where needed, ready
    // to put into statements.
    const std::string quotedTable = found.Text(0, 0);
    TableShape shape;
    // The table's own spelling of its name, which may differ in case from the one asked for.
    shape.table = found.Text(0, 1);

    // Its columns, what each holds, and which is the primary key when the
    // key is one column; a key the database fills in has a sequence.
    PgResult columns = Query(
        "SELECT a.attname::text, CASE "
        "WHEN a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype) THEN 'i' "
        "WHEN a.atttypid = 'bool'::regtype THEN 'o' "
        "WHEN a.atttypid IN ('float4'::regtype, 'float8'::regtype, 'numeric'::regtype) THEN 'r' "
        "WHEN a.atttypid = 'bytea'::regtype THEN 'b' "
        "WHEN a.atttypid IN ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype, 'name'::regtype) THEN 't' "
        "ELSE 'x' END, "
        "COALESCE((SELECT i.indnatts = 1 AND i.indkey[0] = a.attnum FROM pg_catalog.pg_index i "
        "WHERE i.indrelid = a.attrelid AND i.indisprimary), false)::int4, "
        "pg_catalog.pg_get_serial_sequence($1::text, a.attname::text) "
        "FROM pg_catalog.pg_attribute a WHERE a.attrelid = $1::text::regclass AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum",
        {quotedTable});
    std::vector<PgColumn> kinds;
    std::string keySql;
    std::string sequence;
    for (int r = 0; r < columns.Rows(); ++r) {
        TableColumn column;
        column.name = columns.Text(r, 0);
        const std::string quoted = QuoteName(column.name);
        PgColumn kind;
        kind.select = quoted;
        // Booleans and reals are cast in the select list so they arrive as int4 and float8; text
        // columns keep kind Text with a UTF-8 bytes form for GetChunk, and any other type is read
        // as text.
        switch (columns.Text(r, 1).front()) {
        case 'i':
            kind.kind = SqlType::Integer;
            column.type = adInteger;
            break;
        case 'o':
            kind.kind = SqlType::Integer;
            kind.select = quoted + "::int4";
            column.type = adInteger;
            break;
        case 'r':
            kind.kind = SqlType::Real;
            kind.select = quoted + "::float8";
            column.type = adDouble;
            break;
        case 'b':
            kind.kind = SqlType::Blob;
            kind.bytes = quoted;
            column.type = adLongVarBinary;
            column.binary = true;
            break;
        case 't':
            kind.bytes = "convert_to(" + quoted + ", 'UTF8')";
            column.type = adLongVarWChar;
            break;
        default:
            kind.select = quoted + "::text";
            kind.bytes = "convert_to(" + quoted + "::text, 'UTF8')";
            column.type = adLongVarWChar;
            break;
        }
        // Only a one-column primary key of an integer type becomes the row key; a boolean key or
        // one over several columns leaves keySql empty and the table refused below. Insert moves
        // the sequence only when it is non-empty.
        if (columns.Integer(r, 2) && columns.Text(r, 1) == "i") {
            column.isRowKey = true;
            keySql = quoted;
            sequence = columns.Text(r, 3);
        }
        shape.columns.push_back(std::move(column));
        kinds.push_back(std::move(kind));
    }
    // A table with no columns is refused as if not found.
    if (shape.columns.empty())
        FailNoTable(name);
    if (keySql.empty())
        FailNoRowKeys(shape.table);
    return std::make_unique<PgTable>(*this, std::move(shape), quotedTable, std::move(keySql), std::move(kinds),
                                     std::move(sequence));
}

} // namespace afx::internal
