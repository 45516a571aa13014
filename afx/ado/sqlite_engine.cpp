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
#include "afx/ado/chunk_stream_p.h"

namespace afx::internal {

namespace {

// How long a connection waits for another one's lock before it gives up.
// Writers hold the lock for one short transaction, so waiting this long
// means something is wrong rather than busy.
constexpr std::chrono::milliseconds kBusyTimeout(10000);
// How often a waiting connection looks again: at a random moment within
// this span, so that waiters in several processes do not keep in step.
constexpr int kLookAgainMaxMicroseconds = 1000;

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

std::string QuoteName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

// Database

std::shared_ptr<Database> Database::Open(const std::string& path, const std::string& displayName, bool readOnly)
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
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    std::shared_ptr<Database> database(new Database(displayName));
    int rc = sqlite3_open_v2(name.c_str(), &database->m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (!database->m_db)
            AdoFail(E_OUTOFMEMORY, "Not enough memory to open the database.");
        database->Fail(rc);
    }
    database->Configure(readOnly);
    return database;
}

void Database::Configure(bool readOnly)
{
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &Database::WaitForLock, this);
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

int Database::WaitForLock(void* self, int attempt)
{
    // The engine's own timeout sleeps longer and longer, a tenth of a second
    // at a time at last. A writer that commits and begins again at once then
    // has the lock back before a sleeping waiter looks, and the waiter can
    // miss every short moment the lock is free until it gives up. Looking
    // often, at random moments, catches those moments.
    Database* database = static_cast<Database*>(self);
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

Database::~Database()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Database::Fail(int rc) const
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
            AdoFail(E_FAIL, "Cannot update. Database or object is read-only.");
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        AdoFail(E_FAIL, "The database " + Quoted(m_display) + " stayed locked by another connection; try again later.");
    case SQLITE_CANTOPEN: {
        int error = m_db ? sqlite3_system_errno(m_db) : 0;
        std::string reason = error ? std::strerror(error) : detail;
        AdoFail(E_FAIL, "Could not open file " + Quoted(m_display) + ": " + reason + ".");
    }
    case SQLITE_PERM:
    case SQLITE_AUTH:
        AdoFail(E_ACCESSDENIED, "Access to the database " + Quoted(m_display) + " is denied (" + detail + ").");
    case SQLITE_FULL:
        AdoFail(E_FAIL, "The disk is full: could not write to " + Quoted(m_display) + ".");
    case SQLITE_IOERR:
        AdoFail(E_FAIL, "Disk input/output error on " + Quoted(m_display) + " (" + detail + ").");
    case SQLITE_NOMEM:
        AdoFail(E_OUTOFMEMORY, "Not enough memory to complete the operation.");
    case SQLITE_TOOBIG:
        AdoFail(E_FAIL, "The value is too large to be stored.");
    case SQLITE_MISMATCH:
        AdoFail(adErrDataConversion);
    case SQLITE_CONSTRAINT:
        AdoFail(E_FAIL, "The change breaks a rule of the table: " + detail + ".");
    default:
        AdoFail(E_FAIL, detail + ".");
    }
}

long long Database::Execute(const std::string& sql)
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
            SuspendStreams();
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

long long Database::ChangeCount() const noexcept
{
    return sqlite3_total_changes64(m_db);
}

bool Database::IsReadOnly() const noexcept
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

long long Database::LastInsertKey() const noexcept
{
    return sqlite3_last_insert_rowid(m_db);
}

long long Database::RowsChangedByLast() const noexcept
{
    return sqlite3_changes64(m_db);
}

void Database::AddStream(ChunkStream* stream)
{
    if (std::find(m_streams.begin(), m_streams.end(), stream) == m_streams.end())
        m_streams.push_back(stream);
}

void Database::RemoveStream(ChunkStream* stream) noexcept
{
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}

void Database::SuspendStreams() noexcept
{
    // Suspending removes the stream from the list.
    std::vector<ChunkStream*> streams;
    streams.swap(m_streams);
    for (ChunkStream* stream : streams)
        stream->Suspend();
}

// Statement

Statement::Statement(Database& db, std::string sql) : m_db(db), m_sql(std::move(sql))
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
    const std::string name = ColumnText(column);
    if (name == "integer")
        return SqlType::Integer;
    if (name == "real")
        return SqlType::Real;
    if (name == "text")
        return SqlType::Text;
    if (name == "blob")
        return SqlType::Blob;
    return SqlType::Null;
}

std::string Statement::ColumnText(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    int bytes = sqlite3_column_bytes(m_stmt, column);
    if (!text) {
        if (sqlite3_errcode(m_db.m_db) == SQLITE_NOMEM)
            m_db.Fail(SQLITE_NOMEM);
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

SqlValue Statement::ColumnValue(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return ColumnText(column);
    case SQLITE_BLOB: {
        const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        int bytes = sqlite3_column_bytes(m_stmt, column);
        if (!data) {
            if (bytes > 0 || sqlite3_errcode(m_db.m_db) == SQLITE_NOMEM)
                m_db.Fail(SQLITE_NOMEM);
            return SqlBlob();
        }
        return SqlBlob(data, data + bytes);
    }
    default:
        return SqlNull{};
    }
}

// StatementCache

Statement& StatementCache::Get(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return *it->second;
}

// BlobReader

bool BlobReader::Open(Database& db, const std::string& table, const std::string& column, long long key)
{
    Close();
    if (AdoTracing())
        AdoTrace(("blob " + table + "." + column).c_str());
    int rc = sqlite3_blob_open(db.m_db, "main", table.c_str(), column.c_str(), key, 0, &m_blob);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        // A value of another kind, or no such row: the caller finds out which.
        if (rc == SQLITE_ERROR)
            return false;
        db.Fail(rc);
    }
    m_db = &db;
    return true;
}

long long BlobReader::Size() const noexcept
{
    return m_blob ? sqlite3_blob_bytes(m_blob) : 0;
}

void BlobReader::Read(BYTE* out, long long count, long long offset)
{
    int rc = sqlite3_blob_read(m_blob, out, static_cast<int>(count), static_cast<int>(offset));
    if (rc == SQLITE_OK)
        return;
    if (rc == SQLITE_ABORT)
        AdoFail(E_FAIL, "The record changed while its data was being read.");
    m_db->Fail(rc);
}

void BlobReader::Close() noexcept
{
    if (m_blob) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
    }
}

// WriteTransaction

WriteTransaction::WriteTransaction(Database& db) : m_db(db)
{
    m_db.SuspendStreams();
    if (sqlite3_get_autocommit(m_db.m_db) == 0)
        AdoFail(adErrIllegalOperation, "A transaction is already open on this connection.");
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
    m_db.Execute("COMMIT");
    m_open = false;
}

} // namespace afx::internal
