// The private PostgreSQL server of a test run, and resource databases on it.
//
// CTest's PostgreSQLServer fixture starts the server before the tests that
// need one (their names say PostgreSQL) and stops it after them, also when
// they fail (scripts/postgresql-test-server). The tests find it through the
// file that the fixture writes (its path is compiled in); where there is no
// server they skip, saying why. Each ServerResourceDatabase is a database of its own on
// the server, dropped when the test is done.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrum/shareddb/res_table.h"
#include "tests/support/resource_store.h"
#include "tests/support/scratch_folder.h"

namespace testpg {

struct Server {
    std::string uri; // a superuser's connection to the postgres database
    std::string dir; // the server's folder, which holds its socket
    std::string state;
    std::string control;

    // A superuser's connection to another of the server's databases.
    std::string UriOf(const std::string& database) const
    {
        return "postgresql://postgres@/" + database + "?host=" + dir;
    }
    // Stops the server, keeping its data (down), or starts it again (up).
    // True when the script succeeded.
    bool Run(const char* what) const
    {
        const std::string command = "bash '" + control + "' " + what + " '" + state + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

// Starts the server again at the end of a scope that stops it, whatever
// happened meanwhile, for the tests after.
class ServerBackUp {
public:
    explicit ServerBackUp(const Server& server) : m_server(server) {}
    ~ServerBackUp() { m_server.Run("up"); }
    ServerBackUp(const ServerBackUp&) = delete;
    ServerBackUp& operator=(const ServerBackUp&) = delete;

private:
    const Server& m_server;
};

// The server of this run; nothing, and why in *whyNot, when there is none.
inline std::optional<Server> FindServer(std::string* whyNot)
{
#if defined(KESTRUM_TEST_POSTGRESQL_STATE) && defined(KESTRUM_TEST_POSTGRESQL_CONTROL)
    const char* state = KESTRUM_TEST_POSTGRESQL_STATE;
    const char* control = KESTRUM_TEST_POSTGRESQL_CONTROL;
#else
    const char* state = nullptr;
    const char* control = nullptr;
#endif
    if (!state || access(state, R_OK) != 0) {
        *whyNot = "no PostgreSQL server for this run: run the test through ctest, whose PostgreSQLServer fixture "
                  "starts one";
        return std::nullopt;
    }
    Server server;
    server.state = state;
    server.control = control;
    std::ifstream in(state);
    std::string line;
    while (std::getline(in, line)) {
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "uri")
            server.uri = value;
        else if (key == "dir")
            server.dir = value;
        else if (key == "unavailable")
            *whyNot = "no PostgreSQL server for this run: " + value;
    }
    if (server.uri.empty()) {
        if (whyNot->empty())
            *whyNot = std::string("no PostgreSQL server for this run: ") + state + " names none";
        return std::nullopt;
    }
    return server;
}

// Text of a query's value as libpq gives it in text form.
inline std::string ValueText(PGresult* result, int row, int column)
{
    return std::string(PQgetvalue(result, row, column), static_cast<size_t>(PQgetlength(result, row, column)));
}

// One libpq connection of the test's own.
class RawPg : public RawRows {
public:
    explicit RawPg(const std::string& uri) : m_conn(PQconnectdb(uri.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            ADD_FAILURE() << "raw connection to " << uri << " failed: " << PQerrorMessage(m_conn);
    }
    ~RawPg() override { PQfinish(m_conn); }
    RawPg(const RawPg&) = delete;
    RawPg& operator=(const RawPg&) = delete;

    void Exec(const std::string& sql) override
    {
        PGresult* result = PQexec(m_conn, sql.c_str());
        ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            ADD_FAILURE() << "raw exec failed: " << PQresultErrorMessage(result) << " in " << sql;
        PQclear(result);
    }

    std::string Text(const std::string& sql) override
    {
        PGresult* result = PQexec(m_conn, sql.c_str());
        std::string out;
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
            out = ValueText(result, 0, 0);
        else if (PQresultStatus(result) != PGRES_TUPLES_OK)
            ADD_FAILURE() << "raw query failed: " << PQresultErrorMessage(result) << " in " << sql;
        PQclear(result);
        return out;
    }

    long long Insert(const RawRow& row) override
    {
        const std::string idText = std::to_string(row.id);
        const std::string typeText = row.type ? std::to_string(*row.type) : "";
        const char* values[] = {row.id ? idText.c_str() : nullptr, row.name ? row.name->c_str() : nullptr,
                                row.type ? typeText.c_str() : nullptr, row.keyword ? row.keyword->c_str() : nullptr,
                                row.content ? reinterpret_cast<const char*>(row.content->data()) : nullptr};
        static const char kNoBytes = 0;
        if (row.content && row.content->empty())
            values[4] = &kNoBytes;
        const int lengths[] = {0, 0, 0, 0, row.content ? static_cast<int>(row.content->size()) : 0};
        const int formats[] = {0, 0, 0, 0, 1};
        // A row given its key takes the key's sequence past it, as the
        // engine does.
        const char* sql = row.id ? "WITH added AS (INSERT INTO restable (id, name, type, keyword, content) VALUES "
                                   "($1, $2, $3, $4, $5) RETURNING id) SELECT id, setval(pg_get_serial_sequence("
                                   "'restable', 'id'), GREATEST(id, (SELECT last_value FROM restable_id_seq))) FROM added"
                                 : "INSERT INTO restable (name, type, keyword, content) VALUES ($1, $2, $3, $4) "
                                   "RETURNING id";
        PGresult* result = row.id ? PQexecParams(m_conn, sql, 5, nullptr, values, lengths, formats, 0)
                                  : PQexecParams(m_conn, sql, 4, nullptr, values + 1, lengths + 1, formats + 1, 0);
        long long id = 0;
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            id = std::stoll(ValueText(result, 0, 0));
        else
            ADD_FAILURE() << "raw insert failed: " << PQresultErrorMessage(result);
        PQclear(result);
        return id;
    }

    std::optional<RawRow> Read(long long id) override
    {
        const std::string idText = std::to_string(id);
        const char* values[] = {idText.c_str()};
        // Content as bytes; the rest as text.
        PGresult* result = PQexecParams(m_conn,
                                        "SELECT id::text, name, type::text, keyword, content FROM restable WHERE id = $1",
                                        1, nullptr, values, nullptr, nullptr, 1);
        std::optional<RawRow> row;
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            ADD_FAILURE() << "raw read failed: " << PQresultErrorMessage(result);
        } else if (PQntuples(result) == 1) {
            row.emplace();
            auto text = [&](int c) -> std::optional<std::string> {
                if (PQgetisnull(result, 0, c))
                    return std::nullopt;
                return ValueText(result, 0, c);
            };
            row->id = std::stoll(*text(0));
            row->name = text(1);
            if (std::optional<std::string> type = text(2))
                row->type = std::stoll(*type);
            row->keyword = text(3);
            if (!PQgetisnull(result, 0, 4)) {
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result, 0, 4));
                row->content = std::vector<unsigned char>(bytes, bytes + PQgetlength(result, 0, 4));
            }
        }
        PQclear(result);
        return row;
    }

    long long Count() override { return std::stoll(Text("SELECT count(*) FROM restable")); }

private:
    PGconn* m_conn;
};

// A database of its own on the server, with an empty RESTABLE made with the
// tool's text for servers, and a scratch folder beside it. Dropped at the
// end, whoever is still connected.
class ServerResourceDatabase : public ResourceStore {
public:
    explicit ServerResourceDatabase(const Server& server) : m_server(server)
    {
        static std::atomic<int> counter{0};
        m_name = "kestrum_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        RawPg admin(server.uri);
        admin.Exec("CREATE DATABASE " + m_name);
        RawPg(Uri()).Exec(kCreateResTableServerSql);
    }
    ~ServerResourceDatabase() override { RawPg(m_server.uri).Exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)"); }
    ServerResourceDatabase(const ServerResourceDatabase&) = delete;
    ServerResourceDatabase& operator=(const ServerResourceDatabase&) = delete;

    const char* Engine() const override { return "PostgreSQL"; }
    const std::string& Name() const { return m_name; }
    std::string Uri() const { return m_server.UriOf(m_name); }
    std::string ConnectionText() const override { return "Provider=PostgreSQL; Data Source=" + Uri(); }
    const std::string& Dir() const override { return m_folder.Dir(); }
    std::unique_ptr<RawRows> OpenRaw() const override { return std::make_unique<RawPg>(Uri()); }
    RawPg Raw() const { return RawPg(Uri()); }
    // A data link file in the scratch folder that names this database; its path.
    std::string WriteLinkFile(const std::string& name = "Resource.mdb") const
    {
        return m_folder.Write(name, "[oledb]\n; Everything after this line is an OLE DB initstring\n" +
                                        ConnectionText() + "\n");
    }
    const Server& ServerOf() const { return m_server; }

private:
    Server m_server;
    std::string m_name;
    ScratchFolder m_folder;
};

// A test on a database of its own on the server; skipped, saying why, where
// there is none.
class ServerDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string whyNot;
        server = FindServer(&whyNot);
        if (!server)
            GTEST_SKIP() << whyNot;
        db = std::make_unique<ServerResourceDatabase>(*server);
    }

    std::optional<Server> server;
    std::unique_ptr<ServerResourceDatabase> db;
};

} // namespace testpg
