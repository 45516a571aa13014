// Resource databases for the benchmarks: a Resource.mdb of many rows, made
// with SQLite directly in one transaction.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "kestrum/shareddb/res_table.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

[[noreturn]] inline void Fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

inline void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, sql);
}

// Fills the content of a row with bytes that differ from row to row.
inline void FillContent(std::vector<unsigned char>& content, int row)
{
    uint64_t x = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(row + 1);
    for (size_t at = 0; at < content.size(); at += sizeof x) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(content.data() + at, &x, std::min(sizeof x, content.size() - at));
    }
}

// Makes a Resource.mdb of rows rows, row i of type typeOf(i) with
// contentBytes of content, a short name ("resource <i + 1>") and a keyword
// of two words, in one transaction; then puts it in write-ahead logging as
// the tool leaves it, and waits until its bytes are on the disk so that
// write-back does not run during the measurements.
inline void MakeResourceFile(const std::string& path, int rows, const std::function<int(int)>& typeOf,
                             int contentBytes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + path);
    }
    try {
        // A new file has nothing to protect: no journal syncs while it fills.
        Exec(db, (std::string("PRAGMA synchronous=OFF; ") + kCreateResTableSql + "; BEGIN").c_str());
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db, "INSERT INTO RESTABLE (NAME, TYPE, KEYWORD, CONTENT) VALUES (?, ?, ?, ?)", -1,
                               &insert, nullptr) != SQLITE_OK)
            Fail(db, "prepare insert");
        static const char* const kWords[] = {"blue", "round", "logo", "arrow", "night", "paper", "wave"};
        std::vector<unsigned char> content(static_cast<size_t>(contentBytes));
        int rc = SQLITE_DONE;
        for (int i = 0; i < rows && rc == SQLITE_DONE; ++i) {
            FillContent(content, i);
            std::string name = "resource " + std::to_string(i + 1);
            std::string keyword = std::string(kWords[i % 7]) + " " + kWords[(i / 7) % 7];
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, typeOf(i));
            sqlite3_bind_text(insert, 3, keyword.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 4, content.data(), contentBytes, SQLITE_STATIC);
            rc = sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (rc != SQLITE_DONE)
            Fail(db, "insert");
        Exec(db, "COMMIT; PRAGMA journal_mode=WAL");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// The statement of the raw walk below.
constexpr const char* kRawWalkSql = "SELECT ID, NAME, KEYWORD FROM RESTABLE WHERE TYPE = ? ORDER BY ID";

// The lower bound of a list fill: the ID, NAME and KEYWORD of a type's rows
// in key order through one prepared statement (kRawWalkSql), the texts
// copied out. Returns the rows walked.
inline int RawWalk(sqlite3_stmt* select, int type)
{
    sqlite3_bind_int(select, 1, type);
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(select, 1);
        const unsigned char* keyword = sqlite3_column_text(select, 2);
        std::string nameText = name ? reinterpret_cast<const char*>(name) : "";
        std::string keywordText = keyword ? reinterpret_cast<const char*>(keyword) : "";
        benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
        benchmark::DoNotOptimize(nameText.data());
        benchmark::DoNotOptimize(keywordText.data());
        ++rows;
    }
    sqlite3_reset(select);
    return rows;
}

} // namespace bench
