// Framework-internal: the PostgreSQL engine, over libpq. This is the one
// place that calls libpq; no header of the framework includes libpq-fe.h.
//
// Every statement is prepared once per connection and then runs in one
// round trip, with its parameters as text (binary data as bytes) and its
// results as bytes. A statement outside a transaction commits on its own,
// so a connection always reads what was last committed. A connection found
// broken fails the call that found it so; the next call connects again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "afx/ado/engine_p.h"

struct pg_conn;
struct pg_result;

namespace afx::internal {

// Opens a connection to the database that the URI (postgresql://...) names,
// for reading only when readOnly. A URI that holds a password is refused.
// Raises AdoFailure.
std::shared_ptr<Engine> OpenPostgreSql(const std::string& uri, bool readOnly);

// A result of a statement, owned.
class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr);
    ~PgResult();
    PgResult(PgResult&& other) noexcept
        : m_result(other.m_result), m_types(std::move(other.m_types)), m_asBytes(std::move(other.m_asBytes))
    {
        other.m_result = nullptr;
    }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    // The value, decoded from the bytes of its type (integers, reals, text,
    // binary data; any other type is read as text).
    SqlValue Value(int row, int column) const;
    // An integer value; 0 for NULL.
    long long Integer(int row, int column) const;
    std::string Text(int row, int column) const;
    pg_result* Get() const noexcept { return m_result; }

private:
    pg_result* m_result;
    // Each column's type, and whether its values came as bytes, read once.
    std::vector<unsigned> m_types;
    std::vector<bool> m_asBytes;
};

class PgDatabase final : public Engine {
public:
    PgDatabase(pg_conn* connection, std::string uri, bool readOnly);
    ~PgDatabase() override;
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    const char* Provider() const noexcept override { return AFX_ADO_PROVIDER_POSTGRESQL; }
    bool IsReadOnly() const noexcept override { return m_readOnly; }
    long long ChangeCount() const noexcept override { return m_changes; }
    std::unique_ptr<Table> OpenTable(const std::string& name) override;
    long long Execute(const std::string& sql) override;
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;

    // Runs a statement that gives rows, prepared once on this connection.
    PgResult Query(const std::string& sql, const std::vector<SqlValue>& params);
    // Sends a statement already prepared whose rows are likely to be asked
    // for next, and returns at once: the server works on it meanwhile. The
    // next call collects its rows when it asks for exactly that statement,
    // and throws them away otherwise. Does nothing when the connection is
    // busy or broken.
    void Send(const std::string& sql, const std::vector<SqlValue>& params);
    // Runs a statement that changes rows (and may give some back too).
    PgResult Change(const std::string& sql, const std::vector<SqlValue>& params);
    // The rows a statement that changed rows changed.
    static long long RowsChanged(const PgResult& result);

private:
    // Connects again when the last call found the connection broken.
    void Reconnect();
    // The result of the statement in flight when it is the one asked for;
    // otherwise nothing, and its result is thrown away. Either way the
    // connection is free again.
    std::optional<PgResult> TakeInFlight(const std::string* sql, const std::vector<SqlValue>* params);
    // Raises the failure that a result (or, without one, the connection)
    // reports; a broken connection is marked to be connected again.
    [[noreturn]] void Fail(const pg_result* result);

    pg_conn* m_conn;
    std::string m_uri;
    bool m_readOnly;
    // The connection broke: the next call connects again.
    bool m_broken = false;
    bool m_inTransaction = false;
    long long m_changes = 0;
    // Statement names by their text, for this connection's life.
    std::unordered_map<std::string, std::string> m_prepared;
    // The statement sent ahead of time whose result is still to come.
    struct InFlight {
        std::string sql;
        std::vector<SqlValue> params;
    };
    std::optional<InFlight> m_inFlight;
};

} // namespace afx::internal
