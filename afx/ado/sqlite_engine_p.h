// Framework-internal: the SQLite side of the ADO objects. An open database
// file, its prepared statements, write transactions, streams of stored
// values, and values. This is the one place that calls the engine: the
// objects above it speak of Database, Statement and SqlValue only.
//
// Statements never stay active between calls (each run resets its
// statement when it ends), so a connection holds no read transaction
// between calls and always reads what was last committed.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "afx/win32/types.h"

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

namespace afx::internal {

class ChunkStream;

struct SqlNull {};
inline bool operator==(SqlNull, SqlNull)
{
    return true;
}
using SqlBlob = std::vector<BYTE>;
// NULL, INTEGER, REAL, TEXT (UTF-8) or BLOB.
using SqlValue = std::variant<SqlNull, long long, double, std::string, SqlBlob>;
// The kind of a stored value.
enum class SqlType { Null, Integer, Real, Text, Blob };

// Quotes a name for SQL text: "name" with inner quotes doubled.
std::string QuoteName(const std::string& name);

class Database {
public:
    // Opens an existing file (never creating one), checks that it is a
    // database and sets the connection up. Raises AdoFailure, whose texts
    // name the file by displayName (UTF-8).
    static std::shared_ptr<Database> Open(const std::string& path, const std::string& displayName, bool readOnly);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // True when the file was opened read-only, or could only be.
    bool IsReadOnly() const noexcept;
    // The key the last INSERT on this connection gave its row.
    long long LastInsertKey() const noexcept;
    // The rows that the last INSERT, UPDATE or DELETE on this connection
    // changed.
    long long RowsChangedByLast() const noexcept;

    // Raises the failure that the engine's result code rc stands for.
    [[noreturn]] void Fail(int rc) const;

    // Runs every statement of sql; returns the rows they changed.
    long long Execute(const std::string& sql);

    // The rows inserted, changed or deleted through this connection so far:
    // what was read before it last grew may be out of date.
    long long ChangeCount() const noexcept;

    // Open streams of stored values. A write on this connection first closes
    // their handles (which would otherwise keep the connection reading an
    // old snapshot); they reopen where they were on their next read.
    void AddStream(ChunkStream* stream);
    void RemoveStream(ChunkStream* stream) noexcept;
    void SuspendStreams() noexcept;

private:
    friend class Statement;
    friend class BlobReader;
    friend class WriteTransaction;

    explicit Database(std::string displayName) : m_display(std::move(displayName)) {}
    void Configure(bool readOnly);
    // The engine's busy handler: true while the connection should wait on.
    static int WaitForLock(void* self, int attempt);

    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_waitingSince;
    std::string m_display;
    std::vector<ChunkStream*> m_streams;
};

class Statement {
public:
    Statement(Database& db, std::string sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, const SqlValue& value);
    // True while there is a row; false when the statement is done.
    bool Step();
    void Reset() noexcept;

    long long ColumnInt64(int column) const;
    // The kind of the column's value in the current row.
    SqlType ColumnType(int column) const;
    // The kind named by a column that selects typeof(...) of a value: asking
    // the type of a stored value reads its header, never its bytes.
    SqlType ColumnNamedType(int column) const;
    SqlValue ColumnValue(int column) const;
    std::string ColumnText(int column) const;

private:
    Database& m_db;
    std::string m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_started = false;
};

// One run of a statement: binds in order, steps, and resets the statement
// when it goes out of scope.
class StatementRun {
public:
    explicit StatementRun(Statement& statement) : m_statement(statement) {}
    ~StatementRun() { m_statement.Reset(); }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    StatementRun& Bind(const SqlValue& value)
    {
        m_statement.Bind(++m_index, value);
        return *this;
    }
    bool Step() { return m_statement.Step(); }
    Statement& operator*() { return m_statement; }
    Statement* operator->() { return &m_statement; }

private:
    Statement& m_statement;
    int m_index = 0;
};

// Prepared statements kept by their text, for one user of a connection.
class StatementCache {
public:
    explicit StatementCache(Database& db) : m_db(db) {}
    Statement& Get(const std::string& sql);

private:
    Database& m_db;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
};

// A stored BLOB or TEXT value, read in pieces through the engine's
// incremental handle rather than loaded whole. An open handle sees the row
// as it was when opened: any write on the row afterwards makes further
// reads fail.
class BlobReader {
public:
    BlobReader() = default;
    ~BlobReader() { Close(); }
    BlobReader(const BlobReader&) = delete;
    BlobReader& operator=(const BlobReader&) = delete;

    // Opens on column of row key in table; false when the value is neither
    // BLOB nor TEXT, or there is no such row. Raises AdoFailure for the
    // engine's other failures.
    bool Open(Database& db, const std::string& table, const std::string& column, long long key);
    bool IsOpen() const noexcept { return m_blob != nullptr; }
    // The value's length in bytes.
    long long Size() const noexcept;
    // count bytes from offset into out. Raises AdoFailure, saying that the
    // record changed when a write on the row made the handle stale.
    void Read(BYTE* out, long long count, long long offset);
    void Close() noexcept;

private:
    Database* m_db = nullptr;
    sqlite3_blob* m_blob = nullptr;
};

// BEGIN IMMEDIATE: takes the write lock at once (waiting for it as long as
// the busy timeout allows), so a write never fails half-way for a lock.
// Rolls back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();

private:
    Database& m_db;
    bool m_open = false;
};

} // namespace afx::internal
