// The recordset against raw SQLite on the same file.
//
// A lookup by ID as the shared library makes it (MoveFirst, Find "ID=n", the
// five fields with the content streamed) against one prepared SELECT of the
// row, and a list fill's walk over ID, NAME and KEYWORD of one type against
// one prepared SELECT of those columns. A dynamic cursor asks the database
// once per move and once per field, and each statement outside a
// transaction costs the engine its file locking, so these ratios are large
// by design. The nearest lower bounds are therefore the same keyed
// statements run raw: those ratios measure what the objects add.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "afx/ado/ado.h"
#include "bench/ratio_reporter.h"
#include "bench/resource_file.h"
#include "kestrum/shareddb/res_table.h"

namespace {

constexpr int kRows = 2000;
constexpr int kTypes = 7;
constexpr int kContentBytes = 16 * 1024;

class BenchDatabase {
public:
    BenchDatabase()
    {
        // mkdtemp replaces the trailing X's in place, which is why the writable buffer of pattern
        // is passed rather than a copy.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-ado-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
        m_path = m_dir + "/Resource.mdb";
        sqlite3* db = nullptr;
        sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The table is created and a transaction opened in one call, so all 2000 inserts commit
        // together and the file is synced once at COMMIT rather than once per row.
        sqlite3_exec(db, (std::string(kCreateResTableSql) + "; BEGIN").c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO RESTABLE (NAME, TYPE, KEYWORD, CONTENT) VALUES (?, ?, ?, ?)", -1, &insert,
                           nullptr);
        // One buffer is refilled for every row; SQLITE_STATIC on it is enough because each row is
        // stepped before the buffer is overwritten.
        std::vector<unsigned char> content(kContentBytes);
        for (int i = 0; i < kRows; ++i) {
            // Each row's content differs: byte b of row i is (b * 31 + i) truncated to a byte, so
            // row 1 byte 2 holds 63.
            for (int b = 0; b < kContentBytes; ++b)
                content[static_cast<size_t>(b)] = static_cast<unsigned char>(b * 31 + i);
            std::string name = "resource " + std::to_string(i);
            // The name changes every row and dies at the end of the loop body, so SQLite must take
            // its own copy (SQLITE_TRANSIENT); the keyword literal lives for the whole program.
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, 1 + i % kTypes);
            sqlite3_bind_text(insert, 3, "some keywords", -1, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 4, content.data(), kContentBytes, SQLITE_STATIC);
            sqlite3_step(insert);
            // Reset lets the one prepared statement take the next row's bindings instead of being
            // prepared 2000 times.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // WAL is switched on only after COMMIT, since the journal mode cannot be changed into WAL
        // while a transaction is open. The mode is stored in the file, so the later read-only
        // connections open it in WAL too.
        sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Passing an error_code makes remove_all report failure there instead of throwing from a
    // destructor.
    ~BenchDatabase()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    const std::string& Path() const { return m_path; }
    // Points the ADO objects at the same SQLite file, so both sides of each ratio read identical
    // rows.
    std::string ConnectionText() const { return "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + m_path; }

private:
    std::string m_dir;
    std::string m_path;
};

BenchDatabase& Database()
{
    // A function-local static is built at its first call, so the file is made once by whichever
    // benchmark runs first, shared by the rest and removed at exit.
    static BenchDatabase db;
    return db;
}

// IDs visited in a fixed scattered order.
int NextId(int& at)
{
    // The stride 617 shares no factor with 2000, so every ID comes once in 2000 calls. From at = 0
    // the IDs are 618, 1235, 1852, then (1851 + 617) % 2000 + 1 = 469.
    at = (at + 617) % kRows;
    return at + 1;
}

// The plain lower bound: one prepared SELECT of the whole row per lookup, with its texts and
// content copied out.
void BM_RawLookup(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Database().Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME, TYPE, KEYWORD, CONTENT FROM RESTABLE WHERE ID = ?", -1, &select, nullptr);
    int at = 0;
    std::vector<unsigned char> content;
    for (auto _ : state) {
        sqlite3_bind_int(select, 1, NextId(at));
        if (sqlite3_step(select) != SQLITE_ROW) {
            state.SkipWithError("row missing");
            break;
        }
        // Column pointers are valid only until the statement is reset, so the texts and blob are
        // copied before the reset at the end of the loop.
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        std::string keyword = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
        const unsigned char* blob = static_cast<const unsigned char*>(sqlite3_column_blob(select, 4));
        content.assign(blob, blob + sqlite3_column_bytes(select, 4));
        benchmark::DoNotOptimize(sqlite3_column_int(select, 2));
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(keyword.data());
        benchmark::DoNotOptimize(content.data());
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db); // closes once the statements are finalized
}

// One dynamic recordset over the whole table is opened once. Each iteration does what a lookup by
// ID does: it rewinds, finds "ID=n" and reads the five fields.
void BM_AdoLookup(benchmark::State& state)
{
    _ConnectionPtr connection;
    connection.CreateInstance(__uuidof(Connection));
    connection->PutMode(adModeRead);
    connection->Open(Database().ConnectionText().c_str(), "", "", adConnectUnspecified);
    _RecordsetPtr rs;
    rs.CreateInstance(__uuidof(Recordset));
    // The connection goes in as an IDispatch variant with AddRef, so the recordset shares the
    // opened connection instead of opening its own.
    rs->Open("SELECT * FROM RESTABLE", _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true),
             adOpenDynamic, adLockOptimistic, adCmdText);
    int at = 0;
    for (auto _ : state) {
        rs->MoveFirst();
        rs->Find(_bstr_t(("ID=" + std::to_string(NextId(at))).c_str()), 0, adSearchForward);
        // Find leaves the recordset at EOF when no row matches.
        if (rs->GetadoEOF()) {
            state.SkipWithError("row missing");
            break;
        }
        _variant_t id = rs->GetFields()->GetItem(0L)->GetValue();
        _bstr_t name = rs->GetFields()->GetItem(1L)->GetValue();
        _variant_t type = rs->GetFields()->GetItem(2L)->GetValue();
        _bstr_t keyword = rs->GetFields()->GetItem(3L)->GetValue();
        // The content is read whole: its actual size first, then one GetChunk of exactly that many
        // bytes.
        long size = rs->GetFields()->GetItem(4L)->GetActualSize();
        _variant_t content = rs->GetFields()->GetItem(4L)->GetChunk(size);
        benchmark::DoNotOptimize(static_cast<const char*>(name));
        benchmark::DoNotOptimize(static_cast<const char*>(keyword));
        benchmark::DoNotOptimize(content.parray);
    }
}

void BM_RawWalk(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Database().Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, bench::kRawWalkSql, -1, &select, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::RawWalk(select, 3));
    sqlite3_finalize(select);
    sqlite3_close_v2(db); // closes once the statements are finalized
}

// The statements a dynamic cursor runs, prepared and run directly: per row
// the next key, then one statement per field.
struct KeyedStatements {
    explicit KeyedStatements(sqlite3* db)
    {
        // A cursor's move: the first rowid after the current one that has the wanted type.
        sqlite3_prepare_v2(db, "SELECT rowid FROM RESTABLE WHERE rowid > ? AND TYPE = ? ORDER BY rowid LIMIT 1", -1,
                           &next, nullptr);
        // The row a Find lands on: scanning from a start rowid for the first row whose ID matches.
        sqlite3_prepare_v2(db, "SELECT rowid FROM RESTABLE WHERE rowid >= ? AND ID = ? ORDER BY rowid LIMIT 1", -1,
                           &find, nullptr);
        // One statement per field, as a dynamic cursor fetches each field separately. For CONTENT
        // only its length is selected; the bytes are read through the blob API.
        const char* columns[] = {"ID", "NAME", "TYPE", "KEYWORD", "length(CONTENT)"};
        for (int c = 0; c < 5; ++c)
            sqlite3_prepare_v2(db, (std::string("SELECT ") + columns[c] + " FROM RESTABLE WHERE rowid = ?").c_str(), -1,
                               &column[c], nullptr);
    }
    // In the benchmarks this runs after sqlite3_close_v2, which defers the close until these
    // statements are finalized.
    ~KeyedStatements()
    {
        sqlite3_finalize(next);
        sqlite3_finalize(find);
        for (sqlite3_stmt* s : column)
            sqlite3_finalize(s);
    }
    // Runs a one-row statement; false when it gives no row.
    static bool One(sqlite3_stmt* s, std::string* text = nullptr, long long* value = nullptr)
    {
        // Only column 0 is read. The text is copied before the reset, because the reset
        // invalidates SQLite's pointer.
        bool row = sqlite3_step(s) == SQLITE_ROW;
        if (row && text)
            *text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (row && value)
            *value = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        return row;
    }

    sqlite3_stmt* next = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* column[5] = {};
};

void BM_RawKeyedLookup(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Database().Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    KeyedStatements s(db);
    int at = 0;
    std::vector<unsigned char> content;
    for (auto _ : state) {
        long long first = 0, key = 0, size = 0;
        // MoveFirst in raw form: the first row of type 1 after rowid 0.
        sqlite3_bind_int64(s.next, 1, 0);
        sqlite3_bind_int(s.next, 2, 1);
        KeyedStatements::One(s.next, nullptr, &first);
        sqlite3_bind_int64(s.find, 1, 0);
        sqlite3_bind_int(s.find, 2, NextId(at));
        if (!KeyedStatements::One(s.find, nullptr, &key)) {
            state.SkipWithError("row missing");
            break;
        }
        std::string texts[4];
        for (int c = 0; c < 4; ++c) {
            sqlite3_bind_int64(s.column[c], 1, key);
            KeyedStatements::One(s.column[c], &texts[c]);
        }
        sqlite3_bind_int64(s.column[4], 1, key);
        KeyedStatements::One(s.column[4], nullptr, &size);
        sqlite3_blob* blob = nullptr;
        // Flags 0 open the blob read-only on the row Find returned. The buffer was sized
        // beforehand from length(CONTENT).
        sqlite3_blob_open(db, "main", "RESTABLE", "CONTENT", key, 0, &blob);
        content.resize(static_cast<size_t>(size));
        sqlite3_blob_read(blob, content.data(), static_cast<int>(size), 0);
        sqlite3_blob_close(blob);
        benchmark::DoNotOptimize(content.data());
        benchmark::DoNotOptimize(first);
    }
    sqlite3_close_v2(db); // closes once the statements are finalized
}

// The keyed form of the ADO walk. With rows of type 1 + i % 7, type 3 holds the 286 rows where i %
// 7 == 2. One walk therefore runs 287 move statements (the last finds no row) plus 3 × 286 = 858
// field statements.
void BM_RawKeyedWalk(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Database().Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    KeyedStatements s(db);
    for (auto _ : state) {
        long long key = 0;
        int rows = 0;
        for (;;) {
            sqlite3_bind_int64(s.next, 1, key);
            sqlite3_bind_int(s.next, 2, 3);
            if (!KeyedStatements::One(s.next, nullptr, &key))
                break;
            std::string texts[3];
            // Indexes into column[] for ID, NAME and KEYWORD; TYPE and the content length are
            // skipped, as the ADO walk skips them.
            const int wanted[] = {0, 1, 3};
            for (int i = 0; i < 3; ++i) {
                sqlite3_bind_int64(s.column[wanted[i]], 1, key);
                KeyedStatements::One(s.column[wanted[i]], &texts[i]);
            }
            benchmark::DoNotOptimize(texts[1].data());
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close_v2(db); // closes once the statements are finalized
}

// This recordset opens its own connection from the connection text. The type filter is part of the
// query, and MoveFirst rewinds it each iteration.
void BM_AdoWalk(benchmark::State& state)
{
    _RecordsetPtr rs;
    rs.CreateInstance(__uuidof(Recordset));
    rs->Open("SELECT * FROM RESTABLE WHERE [TYPE]=3", _variant_t(Database().ConnectionText().c_str()), adOpenDynamic,
             adLockOptimistic, adCmdText);
    for (auto _ : state) {
        int rows = 0;
        for (rs->MoveFirst(); !rs->GetadoEOF(); rs->MoveNext()) {
            _variant_t id = rs->GetFields()->GetItem(0L)->GetValue();
            _bstr_t name = rs->GetFields()->GetItem(1L)->GetValue();
            _bstr_t keyword = rs->GetFields()->GetItem(3L)->GetValue();
            benchmark::DoNotOptimize(static_cast<const char*>(name));
            benchmark::DoNotOptimize(static_cast<const char*>(keyword));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}

// Times are wall-clock, so waits inside the database engine count. UseRealTime also appends the
// "/real_time" suffix that the names in main refer to.
BENCHMARK(BM_RawLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawKeyedLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AdoLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawKeyedWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AdoWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Each entry names a run and the baseline it is compared with, as Google Benchmark names them,
    // plus a number for that pair. The keyed baselines get small numbers and the one-statement
    // baselines large ones.
    return bench::RunWithRatios(argc, argv,
                                {{"BM_AdoLookup/real_time", "BM_RawKeyedLookup/real_time", 1.5},
                                 {"BM_AdoWalk/real_time", "BM_RawKeyedWalk/real_time", 1.5},
                                 {"BM_AdoLookup/real_time", "BM_RawLookup/real_time", 6.0},
                                 {"BM_AdoWalk/real_time", "BM_RawWalk/real_time", 100.0}});
}
