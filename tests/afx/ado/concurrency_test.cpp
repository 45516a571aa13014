// Several processes on one database file: writers adding rows while a
// reader walks and looks them up, and a writer killed half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "afx/ado/ado.h"
#include "tests/afx/ado/ado_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/database_file.h"
#include "tests/support/written_rows.h"

using namespace adotest;
using testchild::ExitCode;
using testchild::RunChild;

namespace {

constexpr int kWriters = 4;
constexpr int kRowsPerWriter = 500;

// A recordset over every row, on a connection of its own: opened from the
// text as the resource pages open theirs, or, for reading only, on a
// connection whose mode says so, as the shared library opens its own.
_RecordsetPtr OpenOwn(const std::string& connection, ConnectModeEnum mode = adModeUnknown)
{
    _RecordsetPtr rs;
    if (FAILED(rs.CreateInstance(__uuidof(Recordset))))
        _com_issue_error(E_FAIL);
    if (mode == adModeUnknown) {
        rs->Open("SELECT * FROM RESTABLE", _variant_t(connection.c_str()), adOpenDynamic, adLockOptimistic, adCmdText);
        return rs;
    }
    _ConnectionPtr own;
    if (FAILED(own.CreateInstance(__uuidof(Connection))))
        _com_issue_error(E_FAIL);
    own->PutMode(mode);
    own->Open(connection.c_str(), "", "", adConnectUnspecified);
    rs->Open("SELECT * FROM RESTABLE", _variant_t(static_cast<IDispatch*>(own.GetInterfacePtr()), true), adOpenDynamic,
             adLockOptimistic, adCmdText);
    return rs;
}

// Adds one row as the resource pages do and returns the ID it got.
LONG AddRow(const _RecordsetPtr& rs, int writer, int index, size_t contentSize)
{
    rs->AddNew();
    FieldsPtr fields = rs->GetFields();
    fields->GetItem(1L)->PutValue(writtenrows::Name(writer, index).c_str());
    fields->GetItem(2L)->PutValue(static_cast<long>(writer + 1));
    fields->GetItem(3L)->PutValue("concurrent");
    fields->GetItem(4L)->AppendChunk(Chunk(writtenrows::Content(writer, index, contentSize)));
    rs->Update();
    return rs->GetFields()->GetItem(0L)->GetValue().lVal;
}

std::vector<LONG> ReadIds(int fd)
{
    std::vector<LONG> ids;
    LONG id;
    while (read(fd, &id, sizeof id) == static_cast<ssize_t>(sizeof id))
        ids.push_back(id);
    return ids;
}

struct ReaderReport {
    long lookups = 0;
    long failures = 0;
    long rowsSeen = 0;
};

// Walks the table and looks the rows it has seen up by ID, again and again,
// until one walk sees every row.
int Reader(const _RecordsetPtr& rs, long expectedRows, int fd)
{
    ReaderReport report;
    std::map<LONG, std::string> seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto lookUp = [&](LONG id, const std::string& name) {
        ++report.lookups;
        rs->MoveFirst();
        rs->Find(_bstr_t(("ID=" + std::to_string(id)).c_str()), 0, adSearchForward);
        if (rs->GetadoEOF() != VARIANT_FALSE ||
            std::string(static_cast<const char*>(_bstr_t(rs->GetFields()->GetItem(1L)->GetValue()))) != name)
            ++report.failures;
    };
    for (;;) {
        long walked = 0;
        std::vector<LONG> fresh;
        for (rs->MoveFirst(); rs->GetadoEOF() == VARIANT_FALSE; rs->MoveNext()) {
            LONG id = rs->GetFields()->GetItem(0L)->GetValue().lVal;
            std::string name = static_cast<const char*>(_bstr_t(rs->GetFields()->GetItem(1L)->GetValue()));
            auto known = seen.find(id);
            if (known == seen.end()) {
                seen[id] = name;
                fresh.push_back(id);
            } else if (known->second != name) {
                ++report.failures;
            }
            ++walked;
        }
        bool complete = walked >= expectedRows || std::chrono::steady_clock::now() > deadline;
        if (complete) {
            for (const auto& [id, name] : seen)
                lookUp(id, name);
            break;
        }
        for (size_t i = 0; i < fresh.size(); i += 7)
            lookUp(fresh[i], seen[fresh[i]]);
    }
    report.rowsSeen = static_cast<long>(seen.size());
    testchild::WriteAll(fd, &report, sizeof report);
    return report.failures == 0 ? 0 : 4;
}

TEST(AdoConcurrency, FourWritingProcessesAndAReaderShareOneFile)
{
    ResourceDatabase db;
    const std::string connection = db.ConnectionText();

    int readerPipe[2];
    ASSERT_EQ(pipe(readerPipe), 0);
    pid_t reader = RunChild([&] {
        close(readerPipe[0]);
        return Reader(OpenOwn(connection), kWriters * kRowsPerWriter, readerPipe[1]);
    });
    close(readerPipe[1]);

    std::vector<pid_t> writers;
    std::vector<int> writerPipes;
    for (int w = 0; w < kWriters; ++w) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        writers.push_back(RunChild([&, w] {
            close(fds[0]);
            _RecordsetPtr rs = OpenOwn(connection);
            for (int i = 0; i < kRowsPerWriter; ++i) {
                LONG id = AddRow(rs, w, i, 256);
                if (!testchild::WriteAll(fds[1], &id, sizeof id))
                    return 5;
            }
            return 0;
        }));
        close(fds[1]);
        writerPipes.push_back(fds[0]);
    }

    std::vector<std::vector<LONG>> reported;
    for (int w = 0; w < kWriters; ++w) {
        reported.push_back(ReadIds(writerPipes[static_cast<size_t>(w)]));
        close(writerPipes[static_cast<size_t>(w)]);
        EXPECT_EQ(ExitCode(writers[static_cast<size_t>(w)]), 0) << "writer " << w;
    }
    ReaderReport report;
    ASSERT_EQ(read(readerPipe[0], &report, sizeof report), static_cast<ssize_t>(sizeof report));
    close(readerPipe[0]);
    EXPECT_EQ(ExitCode(reader), 0);

    EXPECT_EQ(report.failures, 0);
    EXPECT_EQ(report.rowsSeen, kWriters * kRowsPerWriter);
    EXPECT_GE(report.lookups, kWriters * kRowsPerWriter);

    // Every row is there, under the ID its writer was given, and no ID twice.
    RawDb raw = db.Raw();
    EXPECT_EQ(raw.Count(), kWriters * kRowsPerWriter);
    writtenrows::ExpectAllThere(raw, reported, kRowsPerWriter, 256);
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    // The writers kept the file's rollback journal.
    EXPECT_EQ(dbfile::JournalVersions(db.Path()), "1 1");
}

// A user who may read the file but not write it or its folder, reading for
// reading only as the shared library does, keeps finding every row while
// another process adds rows: the writer leaves the file's journal as it was,
// and the busy timeout covers the moments the writer holds its lock.
TEST(AdoConcurrency, AReaderWhoCannotWriteTheFolderAnswersWhileAWriterAdds)
{
    std::string whyNot;
    std::optional<testchild::Account> account = testchild::UnprivilegedAccount(&whyNot);
    if (!account)
        GTEST_SKIP() << whyNot;
    constexpr int kRows = 1000;
    ResourceDatabase db;
    db.LetOthersRead();
    const std::string connection = db.ConnectionText();

    testchild::StepSignal opened;
    testchild::StepSignal writerGone;
    int readerPipe[2];
    ASSERT_TRUE(opened.Usable() && writerGone.Usable());
    ASSERT_EQ(pipe(readerPipe), 0);
    pid_t reader = testchild::RunChildAs(*account, [&] {
        close(readerPipe[0]);
        opened.CloseReading();
        writerGone.CloseWriting();
        if (access(db.Dir().c_str(), W_OK) == 0 || access(db.Path().c_str(), W_OK) == 0)
            return 5;
        _RecordsetPtr rs = OpenOwn(connection, adModeRead);
        opened.Send();
        int code = Reader(rs, kRows, readerPipe[1]);
        // And once the writer has closed the file, every row still reads.
        if (!writerGone.Wait())
            return 8;
        for (long id = 1; id <= kRows; ++id) {
            if (!Seek(rs, id))
                return 9;
        }
        return code;
    });
    close(readerPipe[1]);
    opened.CloseWriting();
    writerGone.CloseReading();
    ASSERT_TRUE(opened.Wait().has_value()) << "the reader did not open the file; exit " << ExitCode(reader);

    pid_t writer = RunChild([&] {
        _RecordsetPtr rs = OpenOwn(connection);
        for (int i = 0; i < kRows; ++i)
            AddRow(rs, 0, i, 256);
        return 0;
    });
    EXPECT_EQ(ExitCode(writer), 0);
    writerGone.Send();
    ReaderReport report;
    ASSERT_EQ(read(readerPipe[0], &report, sizeof report), static_cast<ssize_t>(sizeof report))
        << "the reader stopped; exit " << ExitCode(reader);
    close(readerPipe[0]);
    EXPECT_EQ(ExitCode(reader), 0);
    EXPECT_EQ(report.failures, 0);
    EXPECT_EQ(report.rowsSeen, kRows);
    EXPECT_GE(report.lookups, kRows);

    EXPECT_EQ(dbfile::JournalVersions(db.Path()), "1 1");
    EXPECT_EQ(dbfile::FilesBeside(db.Path()), std::vector<std::string>());
    EXPECT_EQ(db.Raw().Count(), kRows);
}

TEST(AdoConcurrency, AWriterKilledHalfWayLeavesEveryRowWhoseUpdateReturned)
{
    ResourceDatabase db;
    const std::string connection = db.ConnectionText();
    constexpr size_t kContent = 64 * 1024;

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t writer = RunChild([&] {
        close(fds[0]);
        _RecordsetPtr rs = OpenOwn(connection);
        for (int i = 0;; ++i) {
            LONG id = AddRow(rs, 0, i, kContent);
            if (!testchild::WriteAll(fds[1], &id, sizeof id))
                return 5;
        }
    });
    close(fds[1]);

    std::vector<LONG> ids;
    LONG id;
    while (ids.size() < 150 && read(fds[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id))
        ids.push_back(id);
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    EXPECT_EQ(ExitCode(writer), 128 + SIGKILL);
    for (LONG more : ReadIds(fds[0]))
        ids.push_back(more);
    close(fds[0]);
    ASSERT_GE(ids.size(), 150u);

    RawDb raw = db.Raw();
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    for (size_t i = 0; i < ids.size(); ++i) {
        std::optional<RawRow> row = raw.Read(ids[i]);
        ASSERT_TRUE(row.has_value()) << "row " << i << " (ID " << ids[i] << ") was lost";
        EXPECT_EQ(row->name, writtenrows::Name(0, static_cast<int>(i)));
        EXPECT_EQ(row->content, writtenrows::Content(0, static_cast<int>(i), kContent));
    }
    // At most the row being added when the writer died is there unreported.
    long long count = raw.Count();
    EXPECT_GE(count, static_cast<long long>(ids.size()));
    EXPECT_LE(count, static_cast<long long>(ids.size()) + 1);

    // The file stays usable through the objects as well.
    _RecordsetPtr rs = OpenOwn(connection);
    LONG added = AddRow(rs, 1, 0, 16);
    EXPECT_GT(added, *std::max_element(ids.begin(), ids.end()));
    EXPECT_EQ(raw.Read(added)->name, writtenrows::Name(1, 0));
}

} // namespace
