#include "afx/ado/sqlite_engine_p.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "afx/ado/ado_failure_p.h"
#include "afx/ado/ado_trace_p.h"

namespace afx::internal {

namespace {

// How long a connection waits for another one's lock before it gives up.
// Writers hold the lock for one short transaction, so waiting this long
// means something is wrong rather than busy.
constexpr std::chrono::milliseconds kBusyTimeout(10000);
// How often a waiting connection looks again: at a random moment within
// this span, so that waiters in several processes do not keep in step.
constexpr int kLookAgainMaxMicroseconds = 1000;

} // namespace

// SqliteDatabase

std::shared_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, const std::string& displayName, bool readOnly)
{
    if (path.empty())
        AdoFail(E_FAIL, "The connection text names no data source.");
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            AdoFail(E_FAIL, "Could not find file " + Quoted(displayName) + ".");
        AdoFail(E_FAIL, "Could not open file " + Quoted(displayName) + ": " + std::strerror(errno) + ".");
    }
    if (!S_ISREG(info.st_mode))
        AdoFail(E_FAIL, "Could not open file " + Quoted(displayName) + ": it is not a file.");

    // A name that starts like a URI would be read as one where the engine
    // takes URIs; a relative path says the same file without that risk.
    std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    // A connection belongs to the thread that uses it (ado.h), so the
    // engine need not lock it at every call: a walk makes several calls a
    // row.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    std::shared_ptr<SqliteDatabase> database(new SqliteDatabase(displayName));
    int rc = sqlite3_open_v2(name.c_str(), &database->m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (!database->m_db)
            AdoFail(E_OUTOFMEMORY, "Not enough memory to open the database.");
        database->Fail(rc);
    }
    database->Configure(readOnly);
    return database;
}

void SqliteDatabase::Configure(bool readOnly)
{
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &SqliteDatabase::WaitForLock, this);
    // The file is data from outside: no schema may call functions with side
    // effects, and no statement may write the schema's pages directly.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    Execute("PRAGMA cell_size_check=ON; PRAGMA mmap_size=0");

    // Opening is lazy: the first read of the schema finds out whether the
    // file is a database at all.
    Execute("SELECT count(*) FROM sqlite_master");

    // The journal mode stays the file's own: switching it would rewrite the
    // file's header on a mere open. A file in rollback mode is whole between
    // commits, so a reader may open it from a folder it cannot write; its
    // readers and writers wait out each other's short locks through the busy
    // timeout. A file in write-ahead mode stays in that mode.
    if (readOnly || IsReadOnly())
        return;
    // Every commit reaches the disk before Update returns.
    Execute("PRAGMA synchronous=FULL");
}

int SqliteDatabase::WaitForLock(void* self, int attempt)
{
    // The engine's own timeout sleeps longer and longer, a tenth of a second
    // at a time at last. A writer that commits and begins again at once then
    // has the lock back before a sleeping waiter looks, and the waiter can
    // miss every short moment the lock is free until it gives up. Looking
    // often, at random moments, catches those moments.
    SqliteDatabase* database = static_cast<SqliteDatabase*>(self);
    auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        database->m_waitingSince = now;
    else if (now - database->m_waitingSince > kBusyTimeout)
        return 0;
    thread_local std::random_device entropy;
    std::uniform_int_distribution<int> pause(1, kLookAgainMaxMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(entropy)));
    return 1;
}

SqliteDatabase::~SqliteDatabase()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteDatabase::Fail(int rc) const
{
    std::string detail = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
        AdoFail(E_FAIL, "File is not a database: " + Quoted(m_display) + ".");
    case SQLITE_CORRUPT:
        AdoFail(E_FAIL, "The database file is damaged: " + Quoted(m_display) + " (" + detail + ").");
    case SQLITE_READONLY:
        switch (rc) {
        case SQLITE_READONLY_ROLLBACK:
            // A writer stopped in the middle of a commit; undoing what it left
            // is a write, which this connection may not make.
            AdoFail(E_FAIL, "The database " + Quoted(m_display) +
                                " holds a change that a writer left unfinished; it is undone when the file is next "
                                "opened for writing.");
        case SQLITE_READONLY_DIRECTORY:
        case SQLITE_READONLY_CANTINIT:
        case SQLITE_READONLY_CANTLOCK:
        case SQLITE_READONLY_RECOVERY:
            // A file in write-ahead mode is read through files beside it,
            // which a reader must be able to make when no writer has them.
            AdoFail(E_FAIL, "The database " + Quoted(m_display) +
                                " keeps a write-ahead log, which cannot be read without the right to write its "
                                "folder.");
        default:
            FailReadOnly();
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        FailLocked(m_display);
    case SQLITE_CANTOPEN: {
        int error = m_db ? sqlite3_system_errno(m_db) : 0;
        std::string reason = error ? std::strerror(error) : detail;
        AdoFail(E_FAIL, "Could not open file " + Quoted(m_display) + ": " + reason + ".");
    }
    case SQLITE_PERM:
    case SQLITE_AUTH:
        FailAccessDenied(m_display, detail);
    case SQLITE_FULL:
        FailDiskFull(m_display);
    case SQLITE_IOERR:
        AdoFail(E_FAIL, "Disk input/output error on " + Quoted(m_display) + " (" + detail + ").");
    case SQLITE_NOMEM:
        FailOutOfMemory();
    case SQLITE_TOOBIG:
        FailTooLarge();
    case SQLITE_MISMATCH:
        AdoFail(adErrDataConversion);
    case SQLITE_CONSTRAINT:
        FailBrokenRule(detail);
    default:
        AdoFail(E_FAIL, detail + ".");
    }
}

long long SqliteDatabase::Execute(const std::string& sql)
{
    long long changes = 0;
    const char* rest = sql.c_str();
    while (*rest) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, rest, -1, &stmt, &tail);
        if (rc != SQLITE_OK)
            Fail(rc);
        rest = tail ? tail : "";
        if (!stmt)
            continue; // blanks or a comment
        if (AdoTracing())
            AdoTrace(sqlite3_sql(stmt));
        if (!sqlite3_stmt_readonly(stmt))
            SuspendReaders();
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            Fail(rc);
        }
        if (!sqlite3_stmt_readonly(stmt))
            changes += sqlite3_changes(m_db);
        sqlite3_finalize(stmt);
    }
    return changes;
}

long long SqliteDatabase::ChangeCount() const noexcept
{
    return sqlite3_total_changes64(m_db);
}

bool SqliteDatabase::IsReadOnly() const noexcept
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

long long SqliteDatabase::LastInsertKey() const noexcept
{
    return sqlite3_last_insert_rowid(m_db);
}

long long SqliteDatabase::RowsChangedByLast() const noexcept
{
    return sqlite3_changes64(m_db);
}

void SqliteDatabase::AddReader(SqliteValueReader* reader)
{
    if (std::find(m_readers.begin(), m_readers.end(), reader) == m_readers.end())
        m_readers.push_back(reader);
}

void SqliteDatabase::RemoveReader(SqliteValueReader* reader) noexcept
{
    m_readers.erase(std::remove(m_readers.begin(), m_readers.end(), reader), m_readers.end());
}

void SqliteDatabase::SuspendReaders() noexcept
{
    // Suspending takes the reader off the list.
    std::vector<SqliteValueReader*> readers;
    readers.swap(m_readers);
    for (SqliteValueReader* reader : readers)
        reader->Suspend();
}

void SqliteDatabase::BeginTransaction()
{
    SuspendReaders();
    if (m_explicitTransaction || sqlite3_get_autocommit(m_db) == 0)
        FailTransactionOpen();
    // A connection that may write takes the write lock at once, as every
    // write of its own does.
    Execute(IsReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE");
    m_explicitTransaction = true;
}

void SqliteDatabase::CommitTransaction()
{
    if (!m_explicitTransaction)
        FailNoTransaction();
    Execute("COMMIT");
    m_explicitTransaction = false;
}

void SqliteDatabase::RollbackTransaction()
{
    if (!m_explicitTransaction)
        FailNoTransaction();
    m_explicitTransaction = false;
    SuspendReaders();
    if (sqlite3_get_autocommit(m_db) == 0)
        Execute("ROLLBACK");
}

// Statement

Statement::Statement(SqliteDatabase& db, std::string sql) : m_db(db), m_sql(std::move(sql))
{
    int rc = sqlite3_prepare_v3(m_db.m_db, m_sql.c_str(), static_cast<int>(m_sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_db.Fail(rc);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::Bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<SqlNull>(value)) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (const long long* i = std::get_if<long long>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    } else if (const double* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(m_stmt, index, *d);
    } else if (const std::string* text = std::get_if<std::string>(&value)) {
        rc = sqlite3_bind_text64(m_stmt, index, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (const SqlBlob* blob = std::get_if<SqlBlob>(&value)) {
        // An empty array is an empty value, not NULL.
        if (blob->empty())
            rc = sqlite3_bind_zeroblob(m_stmt, index, 0);
        else
            rc = sqlite3_bind_blob64(m_stmt, index, blob->data(), blob->size(), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        m_db.Fail(rc);
}

bool Statement::Step()
{
    if (!m_started) {
        m_started = true;
        if (AdoTracing())
            AdoTrace(m_sql.c_str());
    }
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.Fail(rc);
}

void Statement::Reset() noexcept
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_started = false;
}

long long Statement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

namespace {

SqlType TypeOfCode(int code)
{
    switch (code) {
    case SQLITE_INTEGER:
        return SqlType::Integer;
    case SQLITE_FLOAT:
        return SqlType::Real;
    case SQLITE_TEXT:
        return SqlType::Text;
    case SQLITE_BLOB:
        return SqlType::Blob;
    default:
        return SqlType::Null;
    }
}

} // namespace

SqlType Statement::ColumnType(int column) const
{
    return TypeOfCode(sqlite3_column_type(m_stmt, column));
}

SqlType Statement::ColumnNamedType(int column) const
{
    // Compared where the engine keeps it: a move asks this of every row.
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!name) {
        if (sqlite3_errcode(m_db.m_db) == SQLITE_NOMEM)
            m_db.Fail(SQLITE_NOMEM);
        return SqlType::Null;
    }
    if (std::strcmp(name, "integer") == 0)
        return SqlType::Integer;
    if (std::strcmp(name, "real") == 0)
        return SqlType::Real;
    if (std::strcmp(name, "text") == 0)
        return SqlType::Text;
    if (std::strcmp(name, "blob") == 0)
        return SqlType::Blob;
    return SqlType::Null;
}

long long Statement::ColumnBytes(int column) const
{
    return sqlite3_column_bytes(m_stmt, column);
}

std::string Statement::ColumnText(int column) const
{
    return std::string(std::get<std::string_view>(ColumnView(column, SqlType::Text)));
}

SqlValueView Statement::ColumnView(int column, SqlType type) const
{
    switch (type) {
    case SqlType::Integer:
        return static_cast<long long>(sqlite3_column_int64(m_stmt, column));
    case SqlType::Real:
        return sqlite3_column_double(m_stmt, column);
    case SqlType::Text: {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        int bytes = sqlite3_column_bytes(m_stmt, column);
        if (!text) {
            if (sqlite3_errcode(m_db.m_db) == SQLITE_NOMEM)
                m_db.Fail(SQLITE_NOMEM);
            return std::string_view();
        }
        return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    }
    case SqlType::Blob: {
        const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        int bytes = sqlite3_column_bytes(m_stmt, column);
        if (!data) {
            if (bytes > 0 || sqlite3_errcode(m_db.m_db) == SQLITE_NOMEM)
                m_db.Fail(SQLITE_NOMEM);
            return std::span<const BYTE>();
        }
        return std::span<const BYTE>(data, static_cast<size_t>(bytes));
    }
    case SqlType::Null:
        break;
    }
    return SqlNull{};
}

SqlValue Statement::ColumnValue(int column) const
{
    return ColumnValue(column, ColumnType(column));
}

SqlValue Statement::ColumnValue(int column, SqlType type) const
{
    return ValueOf(ColumnView(column, type));
}

// StatementCache

Statement& StatementCache::Get(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return *it->second;
}

// SqliteValueReader

std::unique_ptr<SqliteValueReader> SqliteValueReader::Open(SqliteDatabase& db, const std::string& table,
                                                           const std::string& column, long long key)
{
    std::unique_ptr<SqliteValueReader> reader(new SqliteValueReader(db, table, column, key));
    if (!reader->TryOpenHandle())
        return nullptr;
    return reader;
}

SqliteValueReader::~SqliteValueReader()
{
    Suspend();
}

bool SqliteValueReader::TryOpenHandle()
{
    if (AdoTracing())
        AdoTrace(("blob " + m_table + "." + m_column).c_str());
    int rc = sqlite3_blob_open(m_db.m_db, "main", m_table.c_str(), m_column.c_str(), m_key, 0, &m_blob);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        // A value of another kind, or no such row: the caller finds out which.
        if (rc == SQLITE_ERROR)
            return false;
        m_db.Fail(rc);
    }
    m_size = sqlite3_blob_bytes(m_blob);
    m_db.AddReader(this);
    return true;
}

long long SqliteValueReader::Read(BYTE* out, long long count, long long offset)
{
    if (!m_blob && !TryOpenHandle())
        FailRecordChanged();
    // The value may have changed while the handle was closed.
    count = std::min(count, m_size - offset);
    if (count <= 0) {
        Suspend();
        return 0;
    }
    int rc = sqlite3_blob_read(m_blob, out, static_cast<int>(count), static_cast<int>(offset));
    if (rc == SQLITE_ABORT)
        FailRecordChanged();
    if (rc != SQLITE_OK)
        m_db.Fail(rc);
    // A value used up holds nothing open.
    if (offset + count >= m_size)
        Suspend();
    return count;
}

void SqliteValueReader::Suspend() noexcept
{
    if (m_blob) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        m_db.RemoveReader(this);
    }
}

// WriteTransaction

WriteTransaction::WriteTransaction(SqliteDatabase& db) : m_db(db)
{
    m_db.SuspendReaders();
    if (m_db.m_explicitTransaction)
        return;
    if (sqlite3_get_autocommit(m_db.m_db) == 0)
        FailTransactionOpen();
    m_db.Execute("BEGIN IMMEDIATE");
    m_open = true;
}

WriteTransaction::~WriteTransaction()
{
    if (m_open && sqlite3_get_autocommit(m_db.m_db) == 0)
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::Commit()
{
    if (!m_open)
        return;
    m_db.Execute("COMMIT");
    m_open = false;
}

} // namespace afx::internal
