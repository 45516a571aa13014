#include "afx/ado/pg_engine_p.h"

#include <endian.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstring>

#include "afx/ado/ado_failure_p.h"
#include "afx/ado/ado_trace_p.h"
#include "afx/win32/debug_output.h"

namespace afx::internal {

namespace {

// Type identifiers of the built-in types whose bytes are read here.
enum PgType : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kXid = 28,
    kFloat4 = 700,
    kFloat8 = 701,
};

// How long a statement waits for a row that another connection has locked
// before it gives up, as long as an SQLite connection waits for a file.
constexpr const char* kLockTimeout = "-c lock_timeout=10000";
// How long connecting may take, unless the URI says otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";

// A message of libpq or the server on one line: its line breaks and the
// tabs that indent its hints become single blanks, its end is trimmed.
std::string OneLine(const char* message)
{
    std::string line;
    bool blank = false;
    for (const char* p = message ? message : ""; *p; ++p) {
        if (*p == '\n' || *p == '\r' || *p == '\t' || *p == ' ') {
            blank = true;
            continue;
        }
        if (blank && !line.empty())
            line += ' ';
        blank = false;
        line += *p;
    }
    while (!line.empty() && line.back() == '.')
        line.pop_back();
    return line;
}

// What the server says besides results (notices, warnings, the word that it
// is shutting down) goes to the debug output, never to the host's own
// standard error, where libpq would put it.
void ToDebugOutput(void*, const char* message)
{
    OutputDebugStringA(("PostgreSQL: " + OneLine(message)).c_str());
}

// The URI as it may be shown: without whatever stands between "//" and "@"
// after a ':' (a password), for URIs that libpq could not read and so
// could not be checked for one.
std::string WithoutPassword(const std::string& uri)
{
    size_t start = uri.find("://");
    if (start == std::string::npos)
        return uri;
    start += 3;
    size_t at = uri.find('@', start);
    size_t colon = uri.find(':', start);
    if (at == std::string::npos || colon == std::string::npos || colon > at)
        return uri;
    return uri.substr(0, colon) + uri.substr(at);
}

std::string Option(const PQconninfoOption* options, const char* keyword)
{
    for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (std::strcmp(o->keyword, keyword) == 0)
            return o->val ? o->val : "";
    }
    return "";
}

template <class T>
T BigEndian(const char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Parameters of a statement in libpq's arrays: text for numbers and text,
// bytes for binary data, a null pointer for NULL.
class Parameters {
public:
    explicit Parameters(const std::vector<SqlValue>& values)
    {
        m_texts.reserve(values.size());
        for (const SqlValue& value : values) {
            const char* data = nullptr;
            int length = 0;
            int format = 0;
            if (const long long* i = std::get_if<long long>(&value)) {
                m_texts.push_back(std::to_string(*i));
                data = m_texts.back().c_str();
            } else if (const double* d = std::get_if<double>(&value)) {
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", *d);
                m_texts.emplace_back(text);
                data = m_texts.back().c_str();
            } else if (const std::string* s = std::get_if<std::string>(&value)) {
                // Text goes as text, so that the server reads it as whatever
                // the column holds; it cannot hold a NUL, which would end it.
                if (s->find('\0') != std::string::npos)
                    AdoFail(adErrDataConversion, "Text with a NUL character cannot be stored on the server.");
                data = s->c_str();
            } else if (const SqlBlob* b = std::get_if<SqlBlob>(&value)) {
                static const char kNoBytes = 0;
                data = b->empty() ? &kNoBytes : reinterpret_cast<const char*>(b->data());
                length = static_cast<int>(b->size());
                format = 1;
            }
            m_values.push_back(data);
            m_lengths.push_back(length);
            m_formats.push_back(format);
        }
    }

    int Count() const { return static_cast<int>(m_values.size()); }
    const char* const* Values() const { return m_values.data(); }
    const int* Lengths() const { return m_lengths.data(); }
    const int* Formats() const { return m_formats.data(); }

private:
    // Stable while the vector grows: reserved for every value at the start.
    std::vector<std::string> m_texts;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

} // namespace

// PgResult

PgResult::PgResult(pg_result* result) : m_result(result)
{
    const int columns = result ? PQnfields(result) : 0;
    for (int column = 0; column < columns; ++column) {
        m_types.push_back(PQftype(result, column));
        m_asBytes.push_back(PQfformat(result, column) == 1);
    }
}

PgResult::~PgResult()
{
    PQclear(m_result);
}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    if (this != &other) {
        PQclear(m_result);
        m_result = other.m_result;
        m_types = std::move(other.m_types);
        m_asBytes = std::move(other.m_asBytes);
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::Rows() const
{
    return PQntuples(m_result);
}

bool PgResult::IsNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

SqlValue PgResult::Value(int row, int column) const
{
    if (IsNull(row, column))
        return SqlNull{};
    const char* bytes = PQgetvalue(m_result, row, column);
    const int length = PQgetlength(m_result, row, column);
    const size_t at = static_cast<size_t>(column);
    if (at >= m_types.size() || !m_asBytes[at])
        return std::string(bytes, static_cast<size_t>(length));
    // The bytes of a value of a type the server sent as bytes are checked
    // for their length before they are read: a value is data from outside.
    auto sized = [&](int expected) {
        if (length != expected)
            AdoFail(adErrDataConversion, "The server sent a value of an unexpected size.");
    };
    switch (m_types[at]) {
    case kBool:
        sized(1);
        return static_cast<long long>(bytes[0] != 0);
    case kInt2:
        sized(2);
        return static_cast<long long>(static_cast<int16_t>(be16toh(BigEndian<uint16_t>(bytes))));
    case kInt4:
        sized(4);
        return static_cast<long long>(static_cast<int32_t>(be32toh(BigEndian<uint32_t>(bytes))));
    case kOid:
    case kXid:
        sized(4);
        return static_cast<long long>(be32toh(BigEndian<uint32_t>(bytes)));
    case kInt8:
        sized(8);
        return static_cast<long long>(be64toh(BigEndian<uint64_t>(bytes)));
    case kFloat4: {
        sized(4);
        uint32_t bits = be32toh(BigEndian<uint32_t>(bytes));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<double>(f);
    }
    case kFloat8: {
        sized(8);
        uint64_t bits = be64toh(BigEndian<uint64_t>(bytes));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case kBytea: {
        const BYTE* data = reinterpret_cast<const BYTE*>(bytes);
        return SqlBlob(data, data + length);
    }
    default:
        // Text of every kind; queries select other types as text.
        return std::string(bytes, static_cast<size_t>(length));
    }
}

long long PgResult::Integer(int row, int column) const
{
    SqlValue value = Value(row, column);
    if (const long long* i = std::get_if<long long>(&value))
        return *i;
    if (const std::string* text = std::get_if<std::string>(&value))
        return std::strtoll(text->c_str(), nullptr, 10);
    return 0;
}

std::string PgResult::Text(int row, int column) const
{
    SqlValue value = Value(row, column);
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    return std::string();
}

// Opening

std::shared_ptr<Engine> OpenPostgreSql(const std::string& uri, bool readOnly)
{
    if (uri.rfind("postgresql://", 0) != 0 && uri.rfind("postgres://", 0) != 0)
        AdoFail(adErrInvalidArgument, "The Data Source of a PostgreSQL connection must be a URI such as "
                                      "postgresql://user@host/database.");
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        std::string why = error ? OneLine(error) : "not enough memory";
        PQfreemem(error);
        AdoFail(adErrInvalidArgument, "The URI " + Quoted(WithoutPassword(uri)) + " cannot be read: " + why + ".");
    }
    const std::string password = Option(options, "password");
    // The server's settings for this connection: ours first, so that the
    // URI may change the lock timeout; reading only last, so that it may not.
    std::string settings = kLockTimeout;
    const std::string own = Option(options, "options");
    if (!own.empty())
        settings += " " + own;
    if (readOnly)
        settings += " -c default_transaction_read_only=on";
    PQconninfoFree(options);
    if (!password.empty())
        FailPasswordInText();

    // Keywords are taken in order, a later one overriding an earlier one:
    // what the URI may change comes before it, what it may not after it.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", "client_encoding", "options",
                              nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "kestrum", uri.c_str(), "UTF8", settings.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection)
        FailOutOfMemory();
    if (PQstatus(connection) != CONNECTION_OK) {
        std::string why = OneLine(PQerrorMessage(connection));
        bool needsPassword = PQconnectionNeedsPassword(connection) != 0;
        PQfinish(connection);
        if (needsPassword)
            FailAccessDenied(uri, "the server asks for a password, and neither ~/.pgpass nor PGPASSWORD has one "
                                  "for it");
        AdoFail(E_FAIL, "Could not connect to the database " + Quoted(uri) + ": " + why + ".");
    }
    return std::make_shared<PgDatabase>(connection, uri, readOnly);
}

// PgDatabase

PgDatabase::PgDatabase(pg_conn* connection, std::string uri, bool readOnly)
    : m_conn(connection), m_uri(std::move(uri)), m_readOnly(readOnly)
{
    // Kept by the connection across resets.
    PQsetNoticeProcessor(m_conn, &ToDebugOutput, nullptr);
}

PgDatabase::~PgDatabase()
{
    PQfinish(m_conn);
}

void PgDatabase::Reconnect()
{
    if (!m_broken)
        return;
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        AdoFail(E_FAIL, "Could not connect to the database " + Quoted(m_uri) + ": " +
                            OneLine(PQerrorMessage(m_conn)) + ".");
    m_broken = false;
    OutputDebugStringA(("Connected to the database " + Quoted(m_uri) + " again.").c_str());
}

void PgDatabase::Fail(const pg_result* result)
{
    std::string message = OneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    if (const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr)
        message = OneLine(primary);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // Prepared statements and an open transaction went with the
        // connection.
        m_broken = true;
        m_prepared.clear();
        m_inTransaction = false;
        m_inFlight.reset();
        const std::string lost = "The connection to the database " + Quoted(m_uri) + " was lost (" + message +
                                 "); the next call connects again.";
        // A host discards the failures of its lookups; the debug output
        // keeps what happened to the connection for whoever looks after it.
        OutputDebugStringA(lost.c_str());
        AdoFail(E_FAIL, lost);
    }
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = code ? code : "";
    const std::string family = state.substr(0, 2);
    if (state == "25006")
        FailReadOnly();
    if (family == "23")
        FailBrokenRule(message);
    if (state == "42501" || family == "28")
        FailAccessDenied(m_uri, message);
    if (state == "55P03" || state == "40P01" || state == "40001")
        FailLocked(m_uri);
    if (state == "53100")
        FailDiskFull(m_uri);
    if (state == "53200")
        FailOutOfMemory();
    if (state == "54000")
        FailTooLarge();
    if (family == "22" || state == "42804")
        AdoFail(adErrDataConversion, "Application uses a value of the wrong type for the current operation (" +
                                         message + ").");
    if (state == "42P01")
        AdoFail(DB_E_NOTABLE, message + ".");
    AdoFail(E_FAIL, message + ".");
}

std::optional<PgResult> PgDatabase::TakeInFlight(const std::string* sql, const std::vector<SqlValue>* params)
{
    if (!m_inFlight)
        return std::nullopt;
    const bool wanted = sql && *sql == m_inFlight->sql && *params == m_inFlight->params;
    m_inFlight.reset();
    // One result, then the end of them.
    std::optional<PgResult> result;
    while (PGresult* next = PQgetResult(m_conn)) {
        if (!result)
            result.emplace(next);
        else
            PQclear(next);
    }
    if (!wanted)
        return std::nullopt;
    return result;
}

void PgDatabase::Send(const std::string& sql, const std::vector<SqlValue>& params)
{
    auto prepared = m_prepared.find(sql);
    if (m_broken || m_inFlight || prepared == m_prepared.end() || PQstatus(m_conn) != CONNECTION_OK)
        return;
    Parameters parameters(params);
    if (AdoTracing())
        AdoTrace(sql.c_str());
    if (PQsendQueryPrepared(m_conn, prepared->second.c_str(), parameters.Count(), parameters.Values(),
                            parameters.Lengths(), parameters.Formats(), 1))
        m_inFlight = InFlight{sql, params};
}

PgResult PgDatabase::Query(const std::string& sql, const std::vector<SqlValue>& params)
{
    Reconnect();
    if (std::optional<PgResult> sent = TakeInFlight(&sql, &params)) {
        ExecStatusType status = PQresultStatus(sent->Get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            Fail(sent->Get());
        return std::move(*sent);
    }
    Parameters parameters(params);
    auto prepared = m_prepared.find(sql);
    if (prepared == m_prepared.end()) {
        std::string name = "kestrum_" + std::to_string(m_prepared.size() + 1);
        if (AdoTracing())
            AdoTrace(("prepare " + sql).c_str());
        PgResult made(PQprepare(m_conn, name.c_str(), sql.c_str(), parameters.Count(), nullptr));
        if (PQresultStatus(made.Get()) != PGRES_COMMAND_OK)
            Fail(made.Get());
        prepared = m_prepared.emplace(sql, std::move(name)).first;
    }
    if (AdoTracing())
        AdoTrace(sql.c_str());
    PgResult result(PQexecPrepared(m_conn, prepared->second.c_str(), parameters.Count(), parameters.Values(),
                                   parameters.Lengths(), parameters.Formats(), 1));
    ExecStatusType status = PQresultStatus(result.Get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        Fail(result.Get());
    return result;
}

PgResult PgDatabase::Change(const std::string& sql, const std::vector<SqlValue>& params)
{
    PgResult result = Query(sql, params);
    m_changes += RowsChanged(result);
    return result;
}

long long PgDatabase::RowsChanged(const PgResult& result)
{
    const char* rows = PQcmdTuples(result.Get());
    return rows && *rows ? std::strtoll(rows, nullptr, 10) : 0;
}

long long PgDatabase::Execute(const std::string& sql)
{
    Reconnect();
    TakeInFlight(nullptr, nullptr);
    if (AdoTracing())
        AdoTrace(sql.c_str());
    if (!PQsendQuery(m_conn, sql.c_str()))
        Fail(nullptr);
    // Every statement of the text gives a result; the first failure is the
    // one to report, once the rest have been read.
    long long changed = 0;
    PgResult failed;
    bool failure = false;
    while (PGresult* next = PQgetResult(m_conn)) {
        PgResult result(next);
        ExecStatusType status = PQresultStatus(next);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            changed += RowsChanged(result);
        } else if (!failure) {
            failure = true;
            failed = std::move(result);
        }
    }
    if (failure || PQstatus(m_conn) != CONNECTION_OK)
        Fail(failed.Get());
    // Whatever the text did may change what was read: it counts as a change.
    m_changes += changed + 1;
    return changed;
}

void PgDatabase::BeginTransaction()
{
    if (m_inTransaction)
        FailTransactionOpen();
    Execute("BEGIN");
    m_inTransaction = true;
}

void PgDatabase::CommitTransaction()
{
    if (!m_inTransaction)
        FailNoTransaction();
    // A commit that fails (a lost connection) leaves no transaction behind.
    m_inTransaction = false;
    Execute("COMMIT");
}

void PgDatabase::RollbackTransaction()
{
    if (!m_inTransaction)
        FailNoTransaction();
    m_inTransaction = false;
    Execute("ROLLBACK");
}

} // namespace afx::internal
