// The shared library's database paths against raw SQLite on the same files.
//
// Two resource databases are made in a temporary folder for the run: one of
// 100,000 rows and one of 1,000, each row with 8 KiB of content, a short
// name and keyword, and a type from 1 to 7.
//
// - A cache miss of CSharedKestrum::GetResItem (every ID asked for is new to
//   the cache) against one prepared SELECT of the same row's five columns,
//   with the content copied out as the item copies it.
// - The same miss on the small and on the large file: its cost should
//   hardly depend on the number of rows.
// - A cache hit, best case (the most recently used item) and worst case (the
//   least recently used of 200): an absolute time, printed against its
//   target after the ratios.
// - A list fill's walk over ID, NAME and KEYWORD of one type's rows through a
//   Recordset, against one prepared SELECT of those columns. The walk must
//   not read the content: read_KiB counts the bytes the process read per
//   walk (the content of that type's rows alone would be about 112 MiB),
//   rss_growth_KiB how much the peak resident size grew while it ran, and
//   rss_peak_KiB that peak afterwards.
// - The same walk run raw one statement per row, as a cursor that asks the
//   database again at every move has to: against the one-statement walk it
//   shows what asking per row costs in itself (each statement outside a
//   transaction is a read transaction of its own, with its locking), and
//   against it the recordset shows what the objects add.
//
// The same on a PostgreSQL server (a private one this program starts, with
// scripts/postgresql-test-server, in a temporary folder), holding the large
// database's rows, reached as a host reaches it: through a data link file.
// - A cache miss against one prepared libpq query of the same row, with its
//   texts and content copied out; round_trips counts the statements sent to
//   the server per miss (target 1).
// - A list fill's walk against one prepared libpq query of ID, NAME and
//   KEYWORD of that type's rows.
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/ado/ado_trace.h"
#include "bench/ratio_reporter.h"
#include "bench/resource_file.h"
#include "kestrum/kestrum.h"
#include "kestrum/shareddb/res_table.h"

namespace {

constexpr int kLargeRows = 100000;
constexpr int kSmallRows = 1000;
constexpr int kTypes = 7;
constexpr int kContentBytes = 8 * 1024;
// Consecutive lookups land far apart in the table, and an ID comes back
// only after every other one was asked for (the stride is prime to both
// row counts), so no lookup finds the item still cached.
constexpr int kStride = 7919;
constexpr int kCacheCapacity = 200;
constexpr double kHitTargetSeconds = 1e-6;

// The run's temporary folder with the two databases.
class BenchFiles {
public:
    void Make()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-bench-db-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_dir = pattern;
        for (int rows : {kSmallRows, kLargeRows}) {
            std::filesystem::create_directories(std::filesystem::path(PathFor(rows)).parent_path());
            auto start = std::chrono::steady_clock::now();
            bench::MakeResourceFile(PathFor(rows), rows, [](int i) { return 1 + i % kTypes; }, kContentBytes);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("made %d rows of %d bytes: %.0f MiB in %.1f s\n", rows, kContentBytes,
                        static_cast<double>(std::filesystem::file_size(PathFor(rows))) / (1024.0 * 1024.0),
                        seconds);
        }
        std::fflush(stdout);
    }
    void Remove()
    {
        if (m_dir.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        m_dir.clear();
    }
    std::string PathFor(int rows) const { return m_dir + "/rows-" + std::to_string(rows) + "/Resource.mdb"; }

private:
    std::string m_dir;
};

BenchFiles g_files;

// The private server, and the large database's rows on it.
class BenchServer {
public:
    // False, and why, when no server can be had.
    bool Start(std::string* whyNot)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-bench-pg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            *whyNot = "cannot make a temporary folder";
            return false;
        }
        m_dir = pattern;
        m_state = m_dir + "/server";
        if (!Control("start") || !Read()) {
            *whyNot = m_unavailable.empty() ? "the server did not start" : m_unavailable;
            return false;
        }
        auto start = std::chrono::steady_clock::now();
        Exec(m_admin, "CREATE DATABASE kestrum_bench");
        Exec(Uri(), kCreateResTableServerSql);
        // The same rows as the files', made by the server itself; each
        // content differs from the others and does not compress.
        Exec(Uri(), "INSERT INTO restable (name, type, keyword, content) SELECT 'resource ' || i, 1 + (i - 1) % " +
                        std::to_string(kTypes) + ", 'keyword ' || (i % 49), decode(repeat(md5(i::text), " +
                        std::to_string(kContentBytes / 16) + "), 'hex') FROM generate_series(1, " +
                        std::to_string(kLargeRows) + ") AS i");
        Exec(Uri(), "VACUUM ANALYZE restable");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("made %d rows of %d bytes on the server in %.1f s\n", kLargeRows, kContentBytes, seconds);
        std::ofstream(LinkFile()) << "[oledb]\nProvider=PostgreSQL; Data Source=" << Uri() << "\n";
        return true;
    }
    void Stop()
    {
        if (m_dir.empty())
            return;
        Control("stop");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        m_dir.clear();
    }
    bool Running() const { return !m_uri.empty(); }
    // The database of the rows.
    std::string Uri() const { return "postgresql://postgres@/kestrum_bench?host=" + m_socketDir; }
    // A data link file naming it.
    std::string LinkFile() const { return m_dir + "/Resource.mdb"; }

private:
    bool Control(const char* what) const
    {
        std::string command = std::string("bash '") + KESTRUM_POSTGRESQL_CONTROL + "' " + what + " '" + m_state +
                              "' >/dev/null";
        return std::system(command.c_str()) == 0;
    }
    bool Read()
    {
        std::ifstream in(m_state);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("uri=", 0) == 0)
                m_admin = m_uri = line.substr(4);
            else if (line.rfind("dir=", 0) == 0)
                m_socketDir = line.substr(4);
            else if (line.rfind("unavailable=", 0) == 0)
                m_unavailable = line.substr(12);
        }
        return !m_uri.empty();
    }
    static void Exec(const std::string& uri, const std::string& sql)
    {
        PGconn* connection = PQconnectdb(uri.c_str());
        PGresult* result = PQexec(connection, sql.c_str());
        ExecStatusType status = PQresultStatus(result);
        std::string error = PQresultErrorMessage(result);
        PQclear(result);
        PQfinish(connection);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(sql.substr(0, 40) + "...: " + error);
    }

    std::string m_dir;
    std::string m_state;
    std::string m_uri;
    std::string m_admin;
    std::string m_socketDir;
    std::string m_unavailable;
};

BenchServer g_server;

// IDs visited in a fixed scattered order, each row once before any repeats.
class IdSequence {
public:
    explicit IdSequence(int rows) : m_rows(rows) {}
    DWORD Next()
    {
        m_at = (m_at + kStride) % m_rows;
        return static_cast<DWORD>(m_at + 1);
    }

private:
    int m_rows;
    int m_at = 0;
};

// Bytes the process has read through system calls so far.
long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class RawDatabase {
public:
    explicit RawDatabase(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            bench::Fail(m_db, "open " + path);
    }
    ~RawDatabase()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            bench::Fail(m_db, sql);
        return m_statement;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

std::string TextColumn(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// The lower bound of a miss: one prepared SELECT of the row, its texts and
// content copied into memory of their own.
void BM_RawLookup(benchmark::State& state)
{
    int rows = static_cast<int>(state.range(0));
    RawDatabase db(g_files.PathFor(rows));
    sqlite3_stmt* select = db.Prepare("SELECT ID, NAME, TYPE, KEYWORD, CONTENT FROM RESTABLE WHERE ID=?");
    IdSequence ids(rows);
    for (auto _ : state) {
        sqlite3_bind_int64(select, 1, ids.Next());
        if (sqlite3_step(select) != SQLITE_ROW) {
            state.SkipWithError("row missing");
            break;
        }
        long long id = sqlite3_column_int64(select, 0);
        std::string name = TextColumn(select, 1);
        int type = sqlite3_column_int(select, 2);
        std::string keyword = TextColumn(select, 3);
        const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(select, 4));
        std::vector<unsigned char> content(blob, blob + sqlite3_column_bytes(select, 4));
        sqlite3_reset(select);
        if (content.size() != kContentBytes) {
            state.SkipWithError("content has the wrong size");
            break;
        }
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(type);
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(keyword.data());
        benchmark::DoNotOptimize(content.data());
    }
}

// Each iteration looks up an ID new to the library's cache, whose item must
// come whole.
void LookUpNewIds(benchmark::State& state, CSharedKestrum& shared, IdSequence& ids)
{
    for (auto _ : state) {
        CZELResItem* item = shared.GetResItem(ids.Next());
        if (!item || item->GetDataSize() != kContentBytes || item->GetName().IsEmpty()) {
            state.SkipWithError("item missing or incomplete");
            break;
        }
        benchmark::DoNotOptimize(item);
    }
}

void BM_SharedMiss(benchmark::State& state)
{
    int rows = static_cast<int>(state.range(0));
    CSharedKestrum shared;
    if (!shared.ChangeDatabase(CString(g_files.PathFor(rows).c_str()))) {
        state.SkipWithError("cannot open the database");
        return;
    }
    IdSequence ids(rows);
    LookUpNewIds(state, shared, ids);
}

// Arg 1: the most recently used item, found at once. Arg 200: the least
// recently used of a full cache, found after scanning every entry.
void BM_SharedHit(benchmark::State& state)
{
    bool leastRecent = state.range(0) > 1;
    CSharedKestrum shared;
    if (!shared.ChangeDatabase(CString(g_files.PathFor(kLargeRows).c_str()))) {
        state.SkipWithError("cannot open the database");
        return;
    }
    for (DWORD id = 1; id <= kCacheCapacity; ++id) {
        if (!shared.GetResItem(id)) {
            state.SkipWithError("row missing");
            return;
        }
    }
    // Asked for in the order they came in, each item is the least recently
    // used one when its turn comes.
    DWORD next = 0;
    for (auto _ : state) {
        DWORD id = leastRecent ? next % kCacheCapacity + 1 : kCacheCapacity;
        ++next;
        CZELResItem* item = shared.GetResItem(id);
        benchmark::DoNotOptimize(item);
    }
    // The last hit must have come from the cache and be the right item.
    DWORD last = leastRecent ? (next + kCacheCapacity - 1) % kCacheCapacity + 1 : kCacheCapacity;
    CZELResItem* item = shared.GetResItem(last);
    if (!item || item->GetID() != last)
        state.SkipWithError("wrong item");
}

// What a walk read and how much the peak resident size grew, per walk.
class WalkCounters {
public:
    WalkCounters() : m_read(BytesRead()), m_peak(PeakResidentKiB()) {}
    void Report(benchmark::State& state, int rows) const
    {
        state.counters["rows"] = rows;
        state.counters["read_KiB"] =
            benchmark::Counter(static_cast<double>(BytesRead() - m_read) / 1024.0, benchmark::Counter::kAvgIterations);
        long peak = PeakResidentKiB();
        state.counters["rss_growth_KiB"] = static_cast<double>(peak - m_peak);
        state.counters["rss_peak_KiB"] = static_cast<double>(peak);
    }

private:
    long long m_read;
    long m_peak;
};

void BM_RawWalk(benchmark::State& state)
{
    RawDatabase db(g_files.PathFor(kLargeRows));
    sqlite3_stmt* select = db.Prepare("SELECT ID, NAME, KEYWORD FROM RESTABLE WHERE TYPE=3 ORDER BY ID");
    int rows = 0;
    WalkCounters counters;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            long long id = sqlite3_column_int64(select, 0);
            std::string name = TextColumn(select, 1);
            std::string keyword = TextColumn(select, 2);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(name.data());
            benchmark::DoNotOptimize(keyword.data());
            ++rows;
        }
        sqlite3_reset(select);
    }
    counters.Report(state, rows);
}

// The same walk as a dynamic cursor must make it, one statement (and so one
// read transaction) per row, run raw: the least any cursor that asks the
// database again at every move can take.
void BM_RawKeyedWalk(benchmark::State& state)
{
    RawDatabase db(g_files.PathFor(kLargeRows));
    sqlite3_stmt* next = db.Prepare(
        "SELECT ID, NAME, KEYWORD FROM RESTABLE WHERE ID > ? AND TYPE=3 ORDER BY ID LIMIT 1");
    int rows = 0;
    WalkCounters counters;
    for (auto _ : state) {
        rows = 0;
        long long key = 0;
        for (;;) {
            sqlite3_bind_int64(next, 1, key);
            if (sqlite3_step(next) != SQLITE_ROW) {
                sqlite3_reset(next);
                break;
            }
            key = sqlite3_column_int64(next, 0);
            std::string name = TextColumn(next, 1);
            std::string keyword = TextColumn(next, 2);
            sqlite3_reset(next);
            benchmark::DoNotOptimize(name.data());
            benchmark::DoNotOptimize(keyword.data());
            ++rows;
        }
    }
    counters.Report(state, rows);
}

// A recordset of its own over the rows of type 3 of the database file (or
// of the data link file's database), as a list fill opens it; null, and the
// benchmark skipped, when it cannot be opened.
_RecordsetPtr OpenTypeThree(benchmark::State& state, const std::string& file)
{
    const std::string text = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + file;
    _RecordsetPtr rs;
    rs.CreateInstance(__uuidof(Recordset));
    try {
        rs->Open(_variant_t("SELECT * FROM RESTABLE WHERE [TYPE]=3"), _variant_t(text.c_str()), adOpenDynamic,
                 adLockOptimistic, adCmdText);
    } catch (_com_error&) {
        state.SkipWithError("cannot open the recordset");
        return nullptr;
    }
    return rs;
}

// A list fill's walk: ID, NAME and KEYWORD of every row; the rows walked.
int WalkIdNameAndKeyword(const _RecordsetPtr& rs)
{
    int rows = 0;
    for (rs->MoveFirst(); !rs->GetadoEOF(); rs->MoveNext()) {
        _variant_t id = rs->GetFields()->GetItem(_variant_t(0L))->GetValue();
        _variant_t name = rs->GetFields()->GetItem(_variant_t(1L))->GetValue();
        _variant_t keyword = rs->GetFields()->GetItem(_variant_t(3L))->GetValue();
        benchmark::DoNotOptimize(id.lVal);
        benchmark::DoNotOptimize(name.bstrVal);
        benchmark::DoNotOptimize(keyword.bstrVal);
        ++rows;
    }
    return rows;
}

void BM_AdoWalk(benchmark::State& state)
{
    _RecordsetPtr rs = OpenTypeThree(state, g_files.PathFor(kLargeRows));
    if (!rs)
        return;
    int rows = 0;
    WalkCounters counters;
    for (auto _ : state)
        rows = WalkIdNameAndKeyword(rs);
    counters.Report(state, rows);
}

// Counts what the ADO objects send to the engine while it lives.
class EngineEvents {
public:
    EngineEvents() : m_previous(AfxAdoSetTrace([this](const char*) { ++m_count; })) {}
    ~EngineEvents() { AfxAdoSetTrace(std::move(m_previous)); }
    long long Count() const { return m_count; }

private:
    long long m_count = 0;
    AfxAdoTrace m_previous;
};

// One libpq connection with one prepared statement, results as bytes.
class RawServer {
public:
    RawServer(const std::string& uri, const char* sql) : m_connection(PQconnectdb(uri.c_str()))
    {
        PGresult* prepared = PQprepare(m_connection, "bench", sql, 0, nullptr);
        m_ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
    }
    ~RawServer() { PQfinish(m_connection); }
    bool Ok() const { return m_ok; }
    PGresult* Run(const char* parameter)
    {
        const char* values[] = {parameter};
        return PQexecPrepared(m_connection, "bench", parameter ? 1 : 0, values, nullptr, nullptr, 1);
    }

private:
    PGconn* m_connection;
    bool m_ok = false;
};

std::string ServerText(PGresult* result, int row, int column)
{
    return std::string(PQgetvalue(result, row, column), static_cast<size_t>(PQgetlength(result, row, column)));
}

// The lower bound of a miss on the server: one prepared query of the row,
// its texts and content copied into memory of their own.
void BM_ServerRawLookup(benchmark::State& state)
{
    if (!g_server.Running()) {
        state.SkipWithError("no server");
        return;
    }
    RawServer raw(g_server.Uri(), "SELECT ID, NAME, TYPE, KEYWORD, CONTENT FROM RESTABLE WHERE ID = $1");
    IdSequence ids(kLargeRows);
    for (auto _ : state) {
        const std::string id = std::to_string(ids.Next());
        PGresult* result = raw.Run(id.c_str());
        if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1) {
            PQclear(result);
            state.SkipWithError("row missing");
            break;
        }
        std::string name = ServerText(result, 0, 1);
        std::string keyword = ServerText(result, 0, 3);
        const auto* blob = reinterpret_cast<const unsigned char*>(PQgetvalue(result, 0, 4));
        std::vector<unsigned char> content(blob, blob + PQgetlength(result, 0, 4));
        PQclear(result);
        if (content.size() != kContentBytes) {
            state.SkipWithError("content has the wrong size");
            break;
        }
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(keyword.data());
        benchmark::DoNotOptimize(content.data());
    }
}

void BM_ServerSharedMiss(benchmark::State& state)
{
    if (!g_server.Running()) {
        state.SkipWithError("no server");
        return;
    }
    CSharedKestrum shared;
    if (!shared.ChangeDatabase(CString(g_server.LinkFile().c_str()))) {
        state.SkipWithError("cannot open the database");
        return;
    }
    IdSequence ids(kLargeRows);
    // The statements are prepared at the first lookup.
    shared.GetResItem(ids.Next());
    EngineEvents events;
    LookUpNewIds(state, shared, ids);
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(events.Count()), benchmark::Counter::kAvgIterations);
}

void BM_ServerRawWalk(benchmark::State& state)
{
    if (!g_server.Running()) {
        state.SkipWithError("no server");
        return;
    }
    RawServer raw(g_server.Uri(), "SELECT ID, NAME, KEYWORD FROM RESTABLE WHERE TYPE = 3 ORDER BY ID");
    int rows = 0;
    for (auto _ : state) {
        PGresult* result = raw.Run(nullptr);
        rows = PQntuples(result);
        for (int r = 0; r < rows; ++r) {
            std::string name = ServerText(result, r, 1);
            std::string keyword = ServerText(result, r, 2);
            benchmark::DoNotOptimize(PQgetvalue(result, r, 0));
            benchmark::DoNotOptimize(name.data());
            benchmark::DoNotOptimize(keyword.data());
        }
        PQclear(result);
    }
    state.counters["rows"] = rows;
}

// A list fill over the server: a recordset of its own on the link file, as
// the finder and the pages open theirs.
void BM_ServerAdoWalk(benchmark::State& state)
{
    if (!g_server.Running()) {
        state.SkipWithError("no server");
        return;
    }
    _RecordsetPtr rs = OpenTypeThree(state, g_server.LinkFile());
    if (!rs)
        return;
    int rows = 0;
    EngineEvents events;
    for (auto _ : state)
        rows = WalkIdNameAndKeyword(rs);
    state.counters["rows"] = rows;
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(events.Count()), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_RawLookup)->Arg(kSmallRows)->Arg(kLargeRows)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SharedMiss)->Arg(kSmallRows)->Arg(kLargeRows)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SharedHit)->Arg(1)->Arg(kCacheCapacity)->Unit(benchmark::kNanosecond)->UseRealTime();
BENCHMARK(BM_RawWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_RawKeyedWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_AdoWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerRawLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ServerSharedMiss)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ServerRawWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServerAdoWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The ratio table, and the cache hits against their absolute target.
class DbReporter : public bench::RatioReporter {
public:
    // Colours only on a terminal, so that saved runs compare as text.
    DbReporter()
    {
        if (!isatty(fileno(stdout)))
            output_options_ = OO_Tabular;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions, the median stands for them, as for the times.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            auto trips = run.counters.find("round_trips");
            if (!run.error_occurred && trips != run.counters.end())
                m_roundTrips[run.run_name.str()] = trips->second.value;
        }
        RatioReporter::ReportRuns(runs);
    }

    // Prints the statements sent to the server per miss against the target.
    void PrintRoundTrips() const
    {
        auto miss = m_roundTrips.find("BM_ServerSharedMiss/real_time");
        if (miss == m_roundTrips.end())
            return;
        std::printf("\n%-44s %12.2f %12d %s\n", "round trips per miss on the server", miss->second, 1,
                    miss->second <= 1.0 ? "met" : "MISSED");
    }

    // Prints each cache hit's time against its absolute target.
    void PrintHitTimes() const
    {
        std::printf("\n%-44s %12s %12s\n", "cache hit", "time", "target");
        for (const char* name : {"BM_SharedHit/1/real_time", "BM_SharedHit/200/real_time"}) {
            double seconds = Seconds(name);
            if (seconds <= 0)
                continue;
            std::printf("%-44s %9.1f ns %9.0f ns %s\n", name, seconds * 1e9, kHitTargetSeconds * 1e9,
                        seconds < kHitTargetSeconds ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> m_roundTrips;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    InitKestrumDLL();
    try {
        g_files.Make();
        std::string whyNot;
        if (!g_server.Start(&whyNot))
            std::printf("no PostgreSQL server, so no benchmarks on one: %s\n", whyNot.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make the databases: %s\n", e.what());
        g_files.Remove();
        g_server.Stop();
        return 1;
    }
    DbReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"BM_SharedMiss/100000/real_time", "BM_RawLookup/100000/real_time", 1.5},
        {"BM_SharedMiss/1000/real_time", "BM_RawLookup/1000/real_time", 1.5},
        {"BM_SharedMiss/100000/real_time", "BM_SharedMiss/1000/real_time", 2.0},
        {"BM_RawLookup/100000/real_time", "BM_RawLookup/1000/real_time", 2.0},
        {"BM_AdoWalk/min_time:1.000/real_time", "BM_RawWalk/min_time:1.000/real_time", 2.0},
        {"BM_RawKeyedWalk/min_time:1.000/real_time", "BM_RawWalk/min_time:1.000/real_time", 2.0},
        {"BM_AdoWalk/min_time:1.000/real_time", "BM_RawKeyedWalk/min_time:1.000/real_time", 1.5},
        {"BM_ServerSharedMiss/real_time", "BM_ServerRawLookup/real_time", 1.5},
        {"BM_ServerAdoWalk/min_time:1.000/real_time", "BM_ServerRawWalk/min_time:1.000/real_time", 2.0},
    });
    reporter.PrintHitTimes();
    reporter.PrintRoundTrips();
    benchmark::Shutdown();
    g_files.Remove();
    g_server.Stop();
    return 0;
}
