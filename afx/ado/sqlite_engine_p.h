// Framework-internal: the SQLite engine. An open database file, its
// prepared statements, write transactions and streams of stored values.
// This is the one place that calls SQLite: the objects above it speak of
// Engine and Table only (engine_p.h).
//
// Statements never stay active between calls (each run resets its
// statement when it ends), so a connection holds no read transaction
// between calls and always reads what was last committed.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "afx/ado/engine_p.h"

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

namespace afx::internal {

class SqliteValueReader;

class SqliteDatabase final : public Engine, public std::enable_shared_from_this<SqliteDatabase> {
public:
    // Opens an existing file (never creating one), checks that it is a
    // database and sets the connection up. Raises AdoFailure, whose texts
    // name the file by displayName (UTF-8).
    static std::shared_ptr<SqliteDatabase> Open(const std::string& path, const std::string& displayName,
                                                bool readOnly);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const char* Provider() const noexcept override { return AFX_ADO_PROVIDER_JET; }
    // True when the file was opened read-only, or could only be.
    bool IsReadOnly() const noexcept override;
    long long ChangeCount() const noexcept override;
    std::unique_ptr<Table> OpenTable(const std::string& name) override;
    // Runs every statement of sql; returns the rows they changed.
    long long Execute(const std::string& sql) override;
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;

    // The key the last INSERT on this connection gave its row.
    long long LastInsertKey() const noexcept;
    // The rows that the last INSERT, UPDATE or DELETE on this connection
    // changed.
    long long RowsChangedByLast() const noexcept;
    // True while BeginTransaction's transaction is open.
    bool InExplicitTransaction() const noexcept { return m_explicitTransaction; }

    // Raises the failure that the engine's result code rc stands for.
    [[noreturn]] void Fail(int rc) const;

    // Open readers of stored values. A write on this connection first closes
    // their handles (which would otherwise keep the connection reading an
    // old snapshot); they reopen where they were on their next read.
    void AddReader(SqliteValueReader* reader);
    void RemoveReader(SqliteValueReader* reader) noexcept;
    void SuspendReaders() noexcept;

private:
    friend class Statement;
    friend class SqliteValueReader;
    friend class WriteTransaction;

    explicit SqliteDatabase(std::string displayName) : m_display(std::move(displayName)) {}
    void Configure(bool readOnly);
    // The engine's busy handler: true while the connection should wait on.
    static int WaitForLock(void* self, int attempt);

    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_waitingSince;
    std::string m_display;
    std::vector<SqliteValueReader*> m_readers;
    bool m_explicitTransaction = false;
};

class Statement {
public:
    Statement(SqliteDatabase& db, std::string sql);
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
    // The same when the value's kind is known already (ColumnType).
    SqlValue ColumnValue(int column, SqlType type) const;
    // The value of that kind in place: text and binary data are the
    // engine's own bytes, valid until the statement steps or resets.
    SqlValueView ColumnView(int column, SqlType type) const;
    // The byte length of the column's value in the current row as stored
    // (BLOB) or as UTF-8 text.
    long long ColumnBytes(int column) const;
    std::string ColumnText(int column) const;

private:
    SqliteDatabase& m_db;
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
    explicit StatementCache(SqliteDatabase& db) : m_db(db) {}
    Statement& Get(const std::string& sql);

private:
    SqliteDatabase& m_db;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
};

// A stored BLOB or TEXT value, read in pieces through the engine's
// incremental handle rather than loaded whole. An open handle sees the row
// as it was when opened, and any write on the row afterwards makes further
// reads fail; so the handle is closed when the value is used up and
// whenever the connection is about to write, and reopens where it was on
// the next read.
class SqliteValueReader final : public ValueReader {
public:
    ~SqliteValueReader() override;
    // Opens on column of the row of that key; nothing when the value is
    // neither BLOB nor TEXT, or there is no such row. Raises AdoFailure for
    // the engine's other failures.
    static std::unique_ptr<SqliteValueReader> Open(SqliteDatabase& db, const std::string& table,
                                                   const std::string& column, long long key);

    long long Size() const override { return m_size; }
    long long Read(BYTE* out, long long count, long long offset) override;
    // Closes the handle, keeping the place.
    void Suspend() noexcept;

private:
    SqliteValueReader(SqliteDatabase& db, std::string table, std::string column, long long key)
        : m_db(db), m_table(std::move(table)), m_column(std::move(column)), m_key(key)
    {
    }
    // False when the value can no longer be streamed.
    bool TryOpenHandle();

    SqliteDatabase& m_db;
    std::string m_table;
    std::string m_column;
    long long m_key;
    sqlite3_blob* m_blob = nullptr;
    long long m_size = 0;
};

// BEGIN IMMEDIATE: takes the write lock at once (waiting for it as long as
// the busy timeout allows), so a write never fails half-way for a lock.
// Rolls back unless committed. Inside the connection's explicit
// transaction it joins that one.
class WriteTransaction {
public:
    explicit WriteTransaction(SqliteDatabase& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();

private:
    SqliteDatabase& m_db;
    bool m_open = false;
};

} // namespace afx::internal
