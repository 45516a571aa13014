// A resource database of either engine, as the tests that run against both
// see it: the connection text that names it, a folder of the test's own
// beside it, and a connection of the test's own to set rows up and to check
// what was really stored, independently of the code under test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A row as the database holds it; nullopt is NULL. An id of 0 lets the
// database choose the row's key.
struct RawRow {
    long long id = 0;
    std::optional<std::string> name;
    std::optional<long long> type;
    std::optional<std::string> keyword;
    std::optional<std::vector<unsigned char>> content;
};

// A connection of the test's own. A step that fails fails the test at once
// with the engine's reason.
class RawRows {
public:
    virtual ~RawRows() = default;
    // Inserts the row; its key.
    virtual long long Insert(const RawRow& row) = 0;
    virtual std::optional<RawRow> Read(long long id) = 0;
    virtual long long Count() = 0;
    // Runs statements in the engine's own dialect.
    virtual void Exec(const std::string& sql) = 0;
    // The single text value of a query in the engine's dialect, or "" when
    // it gives no row.
    virtual std::string Text(const std::string& sql) = 0;
};

class ResourceStore {
public:
    virtual ~ResourceStore() = default;
    // The engine's name, as the tables of engines call it.
    virtual const char* Engine() const = 0;
    virtual std::string ConnectionText() const = 0;
    // A scratch folder of the test's own.
    virtual const std::string& Dir() const = 0;
    virtual std::unique_ptr<RawRows> OpenRaw() const = 0;
};
