// The one resource-database fixture of the tests on SQLite files: a scratch
// folder holding Resource.mdb with an empty RESTABLE, made with the module's
// own schema, and direct SQLite connections to set rows up and to check
// what was really stored, independently of the code under test. The same
// on a PostgreSQL server: postgresql_server.h.
//
// A step that fails (making the file, a statement of the test's own) fails
// the test at once with SQLite's reason: a test must never go on against a
// fixture that is not what it thinks.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kestrum/shareddb/res_table.h"
#include "tests/support/resource_store.h"
#include "tests/support/scratch_folder.h"

// One SQLite connection of the test's own.
class RawDb : public RawRows {
public:
    explicit RawDb(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "raw open of " << path << " failed: " << sqlite3_errmsg(m_db);
        sqlite3_busy_timeout(m_db, 10000);
        // The test's own changes need not survive a power cut; without syncs
        // a commit into a file with a rollback journal is quick.
        sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    }
    ~RawDb() override { sqlite3_close_v2(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) override
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << "raw exec failed: " << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }

    // The single text value of a query, or "" when it gives no row.
    std::string Text(const std::string& sql) override
    {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // Inserts the row; its key.
    long long Insert(const RawRow& row) override
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO RESTABLE (ID, NAME, TYPE, KEYWORD, CONTENT) VALUES (?, ?, ?, ?, ?)", -1,
                           &stmt, nullptr);
        if (row.id != 0)
            sqlite3_bind_int64(stmt, 1, row.id);
        if (row.name)
            sqlite3_bind_text(stmt, 2, row.name->data(), static_cast<int>(row.name->size()), SQLITE_TRANSIENT);
        if (row.type)
            sqlite3_bind_int64(stmt, 3, *row.type);
        if (row.keyword)
            sqlite3_bind_text(stmt, 4, row.keyword->data(), static_cast<int>(row.keyword->size()), SQLITE_TRANSIENT);
        if (row.content) {
            if (row.content->empty())
                sqlite3_bind_zeroblob(stmt, 5, 0);
            else
                sqlite3_bind_blob(stmt, 5, row.content->data(), static_cast<int>(row.content->size()),
                                  SQLITE_TRANSIENT);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            ADD_FAILURE() << "raw insert failed: " << sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return sqlite3_last_insert_rowid(m_db);
    }

    std::optional<RawRow> Read(long long id) override
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT ID, NAME, TYPE, KEYWORD, CONTENT FROM RESTABLE WHERE ID = ?", -1, &stmt,
                           nullptr);
        sqlite3_bind_int64(stmt, 1, id);
        std::optional<RawRow> row;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            row.emplace();
            row->id = sqlite3_column_int64(stmt, 0);
            auto text = [&](int c) -> std::optional<std::string> {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                    return std::nullopt;
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                return std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
            };
            row->name = text(1);
            if (sqlite3_column_type(stmt, 2) != SQLITE_NULL)
                row->type = sqlite3_column_int64(stmt, 2);
            row->keyword = text(3);
            if (sqlite3_column_type(stmt, 4) != SQLITE_NULL) {
                const unsigned char* b = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, 4));
                row->content = std::vector<unsigned char>(b, b + sqlite3_column_bytes(stmt, 4));
            }
        }
        sqlite3_finalize(stmt);
        return row;
    }

    // One column of one row as text: "NULL" for NULL, "<n bytes>" for a
    // BLOB, "<no row>" when there is no such row.
    std::string Column(long long id, const std::string& column)
    {
        const std::string sql =
            "SELECT " + column + ", typeof(" + column + ") FROM RESTABLE WHERE ID = " + std::to_string(id);
        sqlite3_stmt* stmt = nullptr;
        std::string out = "<no row>";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "raw query failed: " << sqlite3_errmsg(m_db) << " in " << sql;
        else if (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            if (type == "null")
                out = "NULL";
            else if (type == "blob")
                out = "<" + std::to_string(sqlite3_column_bytes(stmt, 0)) + " bytes>";
            else
                out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    long long Count() override { return std::stoll(Text("SELECT count(*) FROM RESTABLE")); }

    // The keys of the rows that meet the condition (an SQL expression), in
    // key order.
    std::vector<long long> IdsWhere(const std::string& condition)
    {
        const std::string sql = "SELECT ID FROM RESTABLE WHERE " + condition + " ORDER BY ID";
        sqlite3_stmt* stmt = nullptr;
        std::vector<long long> ids;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "raw query failed: " << sqlite3_errmsg(m_db) << " in " << sql;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return ids;
    }

private:
    sqlite3* m_db = nullptr;
};

// A scratch folder holding Resource.mdb with an empty RESTABLE.
class ResourceDatabase : public ResourceStore {
public:
    // How the file keeps its journal: beside it while a change is made, as
    // a new file normally does, or in a write-ahead log.
    enum class Journal { Rollback, WriteAheadLog };

    explicit ResourceDatabase(Journal journal = Journal::Rollback) : m_path(m_folder.Path("Resource.mdb"))
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot make " << m_path << ": " << sqlite3_errmsg(db);
            sqlite3_close_v2(db);
            return;
        }
        std::string sql = kCreateResTableSql;
        if (journal == Journal::WriteAheadLog)
            sql = "PRAGMA journal_mode=WAL; " + sql;
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << "cannot make RESTABLE in " << m_path << ": " << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close_v2(db);
    }
    ResourceDatabase(const ResourceDatabase&) = delete;
    ResourceDatabase& operator=(const ResourceDatabase&) = delete;

    const char* Engine() const override { return "SQLite"; }
    const std::string& Path() const { return m_path; }
    const std::string& Dir() const override { return m_folder.Dir(); }
    std::string ConnectionText() const override { return "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + m_path; }
    // A connection of the test's own to the file.
    RawDb Raw() const { return RawDb(m_path); }
    std::unique_ptr<RawRows> OpenRaw() const override { return std::make_unique<RawDb>(m_path); }

    // Other users may read the folder and the files now in it, and write
    // nothing there.
    void LetOthersRead() const
    {
        using std::filesystem::perms;
        const perms readable = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
        for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
            if (entry.is_regular_file())
                std::filesystem::permissions(entry.path(), readable);
        }
        std::filesystem::permissions(Dir(), readable | perms::owner_exec | perms::group_exec | perms::others_exec);
    }

private:
    ScratchFolder m_folder;
    std::string m_path;
};
