// Framework-internal: what the ADO objects ask of a database engine.
//
// The connection, the recordset, its cursor and its fields speak only of
// what is here: an Engine is one open connection to a data source, a Table
// one table read and written through it, values are SqlValues and rows
// RowValues. Each engine (SQLite over a file, PostgreSQL over libpq) keeps
// its own SQL and its own way of reaching the data behind this seam, so the
// code above it reads the same for both.
//
// Every failure is raised as an AdoFailure (ado_failure_p.h) whose
// description uses the same words for the same cause in every engine.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "afx/ado/ado.h"

namespace afx::internal {

struct SqlNull {};
inline bool operator==(SqlNull, SqlNull)
{
    return true;
}
using SqlBlob = std::vector<BYTE>;
// NULL, an integer, a real, text (UTF-8) or binary data.
using SqlValue = std::variant<SqlNull, long long, double, std::string, SqlBlob>;
// The same seen in place: text and binary data are views of bytes that
// someone else keeps (a row read with its query, an edit's value).
using SqlValueView = std::variant<SqlNull, long long, double, std::string_view, std::span<const BYTE>>;
SqlValueView ViewOf(const SqlValue& value);
// A value of its own with the same contents.
SqlValue ValueOf(const SqlValueView& value);
// The kind of a stored value.
enum class SqlType { Null, Integer, Real, Text, Blob };

struct TableColumn {
    std::string name;
    // What Field::GetType says of the column.
    DataTypeEnum type = adLongVarBinary;
    // Meant for binary data: a move reads its kind and size, and its bytes
    // only when asked (a list fill never reads a resource's content).
    bool binary = false;
    // The row's key itself, which the database assigns to a new row: its
    // value is the cursor's key, and only a new row may be given one.
    bool isRowKey = false;
};

// What a recordset needs to know of its table.
struct TableShape {
    // As the database spells it.
    std::string table;
    std::vector<TableColumn> columns;

    // The column of that name, case-blind; nothing when there is none.
    std::optional<int> FindColumn(const std::string& name) const;
};

// A stored value as a query read it. A column that the query left out keeps
// these defaults: no value, so that it is read on demand.
struct StoredColumn {
    SqlType type = SqlType::Null;
    // The byte length of stored binary data (whether or not its bytes were read).
    long long blobSize = 0;
    // Nothing when the query left the value in the database. Text and
    // binary data point into the bytes of the row's block (RowBlock).
    std::optional<SqlValueView> value;
};

// What the rows one query read keep: their values side by side, and the
// bytes of their texts and binary data in a few large pieces. A walk reads
// up to thousands of rows at a time; a block of its own for each row, or a
// string for each text, would cost an allocation and a free apiece.
struct RowBlock {
    // Where a row keeps the value of each column of the table's shape
    // among its slots; -1 for a column the query did not read. A walk
    // reads two or three columns of a wider table, and room for the others
    // in every row would cost more than the values themselves.
    std::vector<int> slotOf;
    // Each row's slots, one row after another.
    std::vector<StoredColumn> values;
    std::vector<std::unique_ptr<BYTE[]>> bytes;
};

// Shares a RowBlock among the rows read with it. The count is not atomic:
// rows, like the objects that read them, belong to one thread, and a walk
// hands a row on at every move.
class RowBlockRef {
public:
    RowBlockRef() noexcept = default;
    explicit RowBlockRef(RowBlock block);
    RowBlockRef(const RowBlockRef& other) noexcept : m_shared(other.m_shared) { Hold(); }
    RowBlockRef(RowBlockRef&& other) noexcept : m_shared(std::exchange(other.m_shared, nullptr)) {}
    RowBlockRef& operator=(RowBlockRef other) noexcept
    {
        std::swap(m_shared, other.m_shared);
        return *this;
    }
    ~RowBlockRef() { Release(); }

    const RowBlock* get() const noexcept { return m_shared ? &m_shared->block : nullptr; }

private:
    struct Shared {
        RowBlock block;
        long count = 1;
    };
    void Hold() noexcept
    {
        if (m_shared)
            ++m_shared->count;
    }
    void Release() noexcept
    {
        if (m_shared && --m_shared->count == 0)
            delete m_shared;
    }

    Shared* m_shared = nullptr;
};

// What a column that a query did not read holds: no value.
inline const StoredColumn kUnreadColumn{};

// The values of one row, read together with its key, so that reading the
// row's columns afterwards asks the database nothing more. The rows one
// query read share one block (see RowBatch).
struct RowValues {
    long long key = 0;
    // The row's slots in block; null when the query read the key only.
    const StoredColumn* values = nullptr;
    RowBlockRef block;

    // The value of a column of the table's shape, by position, as the
    // query read it (kUnreadColumn for one it did not).
    const StoredColumn& Column(size_t column) const
    {
        const RowBlock* shared = block.get();
        const int slot = shared ? shared->slotOf[column] : -1;
        return slot < 0 ? kUnreadColumn : values[slot];
    }
};

// Where AddRow's caller puts the values of a row: the slot of a column the
// query reads, by the column's position in the table's shape.
class RowRoom {
public:
    RowRoom(StoredColumn* values, const int* slotOf) : m_values(values), m_slotOf(slotOf) {}
    StoredColumn& operator[](size_t column) const { return m_values[m_slotOf[column]]; }

private:
    StoredColumn* m_values;
    const int* m_slotOf;
};

// A comparison of a column (or of the row's key) with a value. A text value
// compares case-blind.
struct Condition {
    static constexpr int kKey = -1;
    int column = kKey; // a position in the table's shape, or kKey
    std::string op;    // = <> < > <= >=
    SqlValue value;
};

// Rows in key order that meet every condition.
struct RowQuery {
    std::vector<Condition> conditions;
    bool ascending = true;
    long long limit = 1;
    long long offset = 0;
    // The values of the rows besides their keys.
    bool values = true;
    // Bytes of binary data read with a row, up to this many a value (0:
    // none). A larger value, or any value of a column meant for binary data
    // when this is 0, is read by kind and size only.
    long long blobBytes = 0;
    // The columns whose values are read, by position in the shape; empty:
    // every column.
    std::vector<bool> columns;

    bool Reads(size_t column) const { return columns.empty() || columns[column]; }
};

// Gathers the rows of one query: the values of each row go to the end of
// one block, which the rows share once Finish hands them out.
class RowBatch {
public:
    // The rows of query on a table of shapeColumns columns: a row keeps the
    // values of the columns the query reads (none when it reads keys
    // only). expectedRows: how many rows the query is likely to give, for
    // which room is made at once.
    RowBatch(const RowQuery& query, size_t shapeColumns, size_t expectedRows);

    // A row of that key; the room for the values of the columns the query
    // reads, each left as a query leaves a column it did not read, for the
    // caller to fill. The room stays valid until the next AddRow.
    RowRoom AddRow(long long key);
    // The value kept with the rows: text and binary data copied into the
    // block's bytes, where they stay as long as the rows do.
    SqlValueView Keep(const SqlValueView& value);
    // The rows added, in order.
    std::vector<RowValues> Finish() &&;

private:
    const BYTE* KeepBytes(const void* data, size_t size);

    bool m_values;
    size_t m_width = 0; // slots a row
    std::vector<RowValues> m_rows;
    RowBlock m_block;
    // The room left in the last piece of m_block.bytes.
    BYTE* m_free = nullptr;
    size_t m_left = 0;
    size_t m_nextPiece;
};

// A stored value of binary data or text, read in pieces.
class ValueReader {
public:
    virtual ~ValueReader() = default;
    // The value's length in bytes, as the reader last saw it.
    virtual long long Size() const = 0;
    // Up to count bytes from offset into out; how many it gave (0: none are
    // left). Raises the record-changed failure when the row changed or went
    // while it was being read.
    virtual long long Read(BYTE* out, long long count, long long offset) = 0;
};

// The outcome of opening a stored value for reading.
struct ValueOpening {
    enum class Kind { Reader, Null, NotStreamable } kind = Kind::Null;
    std::unique_ptr<ValueReader> reader;
};

// One table of an open database, as one recordset reads and writes it.
class Table {
public:
    virtual ~Table() = default;
    const TableShape& Shape() const noexcept { return m_shape; }

    virtual std::vector<RowValues> Rows(const RowQuery& query) = 0;
    // Says that Rows(query) is likely to be asked for next, so that an
    // engine that can may have the database work on it meanwhile; what it
    // reads so is read no later than now.
    virtual void RowsSoon(const RowQuery& query) { (void)query; }
    // The whole stored value of a column; nothing when the row is gone.
    virtual std::optional<SqlValue> Value(long long key, int column) = 0;
    // The byte length of a stored value (GetChunk's bytes for binary data and
    // text, 4 or 8 for numbers, 0 for NULL); nothing when the row is gone.
    virtual std::optional<long long> ActualSize(long long key, int column) = 0;
    // Stores a new row; its key. A value for the key column gives the row
    // that key; otherwise the database assigns one.
    virtual long long Insert(const std::map<int, SqlValue>& values) = 0;
    // Stores values (at least one) into the row; the rows changed (0 when
    // the row is gone).
    virtual long long Update(long long key, const std::map<int, SqlValue>& values) = 0;
    // The rows deleted (0 when the row is gone).
    virtual long long Delete(long long key) = 0;
    // Opens a stored value for reading in pieces; the engine may read up to
    // firstRead bytes with the opening. Raises adErrNoCurrentRecord when the
    // row is gone.
    virtual ValueOpening OpenValue(long long key, int column, long long firstRead) = 0;

    // The row of that key read as a move reads it; nothing when it is gone.
    std::optional<RowValues> Row(long long key);

protected:
    explicit Table(TableShape shape) : m_shape(std::move(shape)) {}

private:
    const TableShape m_shape;
};

// One open connection to a data source.
class Engine {
public:
    virtual ~Engine() = default;

    // The provider named in the connection text that reached this engine.
    virtual const char* Provider() const noexcept = 0;
    // True when the connection may only read.
    virtual bool IsReadOnly() const noexcept = 0;
    // The rows inserted, changed or deleted through this connection so far:
    // what was read before it last grew may be out of date.
    virtual long long ChangeCount() const noexcept = 0;

    // The table named (case-blind) by name. Raises DB_E_NOTABLE when there
    // is none.
    virtual std::unique_ptr<Table> OpenTable(const std::string& name) = 0;
    // Runs SQL statements that return no rows, in the engine's own dialect;
    // the rows they changed.
    virtual long long Execute(const std::string& sql) = 0;

    // An explicit transaction: writes join it until Commit or Rollback. One
    // at a time.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
};

} // namespace afx::internal
