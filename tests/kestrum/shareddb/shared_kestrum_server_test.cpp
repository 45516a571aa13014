// The shared library on a PostgreSQL server, reached through data link
// files: the module builds its connection text from a path as ever, and the
// Resource.mdb it finds names the server.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/win32/icon.h"
#include "kestrum/kestrum.h"
#include "tests/support/child_process.h"
#include "tests/support/database_beside.h"
#include "tests/support/postgresql_server.h"
#include "tests/support/written_rows.h"

namespace {

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

class SharedKestrumOnPostgreSQL : public testpg::ServerDatabaseTest {};

TEST_F(SharedKestrumOnPostgreSQL, InitTheCacheAndChangeDatabaseWorkThroughLinkFiles)
{
    const DWORD icon = static_cast<DWORD>(db->Raw().Insert(
        {0, "Logo", RESTYPE_ICON, "brand", FileBytes(std::string(KESTRUM_TEST_DATA) + "/icons/multi.ico")}));
    DatabaseBeside beside(GetModuleHandle("libkestrum.so")); // where Init looks
    std::ofstream(beside.Path()) << "[oledb]\n; Everything after this line is an OLE DB initstring\n"
                                 << db->ConnectionText() << "\n";

    CSharedKestrum shared;
    ASSERT_TRUE(shared.Init(true));
    CZELResItem* item = shared.GetResItem(icon);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "Logo");
    EXPECT_EQ(item->GetKeyword(), "brand");
    HICON hIcon = shared.LoadIcon(icon, 32, 32);
    ASSERT_NE(hIcon, nullptr);
    SIZE size{};
    EXPECT_TRUE(AfxGetIconSize(hIcon, &size));
    EXPECT_EQ(size.cx, 32);
    DestroyIcon(hIcon);
    EXPECT_EQ(shared.GetResItem(icon + 1000), nullptr);

    // Served from the cache from now on, even when the row is gone.
    db->Raw().Exec("DELETE FROM restable");
    EXPECT_EQ(shared.GetResItem(icon), item);

    // Another database on the server, named by a link file elsewhere.
    testpg::ServerResourceDatabase other(*server);
    const DWORD picture = static_cast<DWORD>(other.Raw().Insert({0, "other", RESTYPE_IMAGE, std::nullopt, writtenrows::Content(0, 3, 70000)}));
    ASSERT_TRUE(shared.ChangeDatabase(CString(other.WriteLinkFile().c_str())));
    item = shared.GetResItem(picture);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "other");
    EXPECT_EQ(item->GetDataSize(), 70000u);
    EXPECT_TRUE(std::equal(item->GetData()->GetData(), item->GetData()->GetData() + 70000, writtenrows::Content(0, 3, 70000).begin()));

    // A file that is neither a database nor a link file: the report, and closed.
    std::string junk = other.Dir() + "/junk.mdb";
    std::ofstream(junk) << "[not oledb]\n" << db->ConnectionText() << "\n";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shared.ChangeDatabase(CString(junk.c_str())));
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.rfind("Change Database error.\n\tCode = ", 0), 0u) << box;
    EXPECT_NE(box.find("File is not a database: '" + junk + "'."), std::string::npos) << box;
    EXPECT_EQ(shared.GetResItem(picture), nullptr);
}

// What Init reports when the link file cannot be followed: the data source
// it names, never a password.
TEST_F(SharedKestrumOnPostgreSQL, InitReportsALinkFileThatCannotBeFollowed)
{
    DatabaseBeside beside(GetModuleHandle("libkestrum.so")); // where Init looks
    struct Case {
        std::string link;
        std::string reported;
    };
    ScratchFolder nothingThere;
    const std::string absent = "postgresql://postgres@/resources?host=" + nothingThere.Dir();
    const Case cases[] = {
        {"Provider=PostgreSQL; Data Source=" + absent, "Could not connect to the database '" + absent + "'"},
        {"Provider=PostgreSQL; Data Source=postgresql://kestrum:s3cret@dbhost/resources", "holds a password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::ofstream(beside.Path(), std::ios::trunc) << "[oledb]\n" << c.link << "\n";
        CSharedKestrum shared;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(shared.Init(true));
        std::string box = testing::internal::GetCapturedStderr();
        EXPECT_EQ(box.rfind("Init Database error.\n\tCode = ", 0), 0u) << box;
        EXPECT_NE(box.find(c.reported), std::string::npos) << box;
        EXPECT_NE(box.find("The data link file '" + beside.Path() + "' names this data source."), std::string::npos)
            << box;
        EXPECT_EQ(box.find("s3cret"), std::string::npos) << box;
    }
}

constexpr int kWriters = 4;
constexpr int kRowsPerWriter = 500;
constexpr size_t kContentBytes = 256;

// True for the failures of a server that is away: the call that finds the
// connection lost, and the calls that cannot reach the server.
bool ServerAway(const std::string& description)
{
    return description.rfind("The connection to the database '", 0) == 0 ||
           description.rfind("Could not connect to the database '", 0) == 0;
}

// Adds the rows of one writer as the editing pages add them, each again
// after a failure of the server being away; the IDs go to fd. Half-way it
// says so and waits for the word to go on.
int Writer(const std::string& connection, int writer, int fd, testchild::StepSignal& halfWay,
           testchild::StepSignal& goOn)
{
    _RecordsetPtr rs;
    rs.CreateInstance(__uuidof(Recordset));
    rs->Open("SELECT * FROM RESTABLE", _variant_t(connection.c_str()), adOpenDynamic, adLockOptimistic, adCmdText);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int i = 0; i < kRowsPerWriter; ++i) {
        if (i == kRowsPerWriter / 2) {
            halfWay.Send();
            goOn.Wait();
        }
        for (;;) {
            try {
                rs->AddNew();
                FieldsPtr fields = rs->GetFields();
                fields->GetItem(1L)->PutValue(writtenrows::Name(writer, i).c_str());
                fields->GetItem(2L)->PutValue(static_cast<long>(RESTYPE_IMAGE));
                fields->GetItem(4L)->AppendChunk(
                    AfxByteArrayVariant(writtenrows::Content(writer, i, kContentBytes).data(), kContentBytes));
                rs->Update();
                LONG id = rs->GetFields()->GetItem(0L)->GetValue().lVal;
                if (!testchild::WriteAll(fd, &id, sizeof id))
                    return 5;
                break;
            } catch (_com_error& e) {
                const std::string description = static_cast<const char*>(e.Description());
                if (!ServerAway(description) || std::chrono::steady_clock::now() > deadline) {
                    std::fprintf(stderr, "writer %d: %s\n", writer, description.c_str());
                    return 6;
                }
                rs->CancelUpdate();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    return 0;
}

struct LookerReport {
    long rowsSeen = 0;
    long lookups = 0;
    long wrongItems = 0;
    long missedAfterwards = 0;
    long walksFailed = 0;
};

// Walks the rows through a recordset and looks the ones it sees up through
// the shared library, as a host does, until it has seen every row; then it
// looks every row up once more. Neither is opened anew after the restart.
int Looker(const std::string& link, const std::string& connection, int fd)
{
    CSharedKestrum shared;
    if (!shared.ChangeDatabase(CString(link.c_str())))
        return 7;
    _RecordsetPtr rs;
    rs.CreateInstance(__uuidof(Recordset));
    rs->Open("SELECT * FROM RESTABLE", _variant_t(connection.c_str()), adOpenDynamic, adLockReadOnly, adCmdText);
    LookerReport report;
    std::map<DWORD, std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (static_cast<long>(seen.size()) < kWriters * kRowsPerWriter && std::chrono::steady_clock::now() < deadline) {
        std::vector<DWORD> fresh;
        try {
            for (rs->MoveFirst(); rs->GetadoEOF() == VARIANT_FALSE; rs->MoveNext()) {
                DWORD id = static_cast<DWORD>(rs->GetFields()->GetItem(0L)->GetValue().lVal);
                if (seen.emplace(id, static_cast<const char*>(_bstr_t(rs->GetFields()->GetItem(1L)->GetValue())))
                        .second)
                    fresh.push_back(id);
            }
        } catch (_com_error& e) {
            if (!ServerAway(static_cast<const char*>(e.Description())))
                return 8;
            ++report.walksFailed;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // While the server is away a lookup finds nothing, as any failed
        // lookup does; what it finds is always the right row.
        for (size_t i = 0; i < fresh.size(); i += 7) {
            ++report.lookups;
            if (CZELResItem* item = shared.GetResItem(fresh[i]); item && item->GetName() != seen[fresh[i]].c_str())
                ++report.wrongItems;
        }
    }
    for (const auto& [id, name] : seen) {
        ++report.lookups;
        CZELResItem* item = shared.GetResItem(id);
        if (!item)
            ++report.missedAfterwards;
        else if (item->GetName() != name.c_str())
            ++report.wrongItems;
    }
    report.rowsSeen = static_cast<long>(seen.size());
    testchild::WriteAll(fd, &report, sizeof report);
    return 0;
}

// Four processes add 500 rows each through a link file while a fifth looks
// rows up; in the middle the server restarts. Nothing is lost, no ID is
// given twice, and everyone goes on without opening anything anew.
// Stopping the server stops every other test's connections too, so this
// test runs alone.
TEST(SharedKestrumOnPostgreSQLRestart, FourWritersAndALookerLoseNothingWhenTheServerRestarts)
{
    std::string whyNot;
    std::optional<testpg::Server> server = testpg::FindServer(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot;
    testpg::ServerResourceDatabase db(*server);
    const std::string link = db.WriteLinkFile();
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + link;

    testchild::StepSignal halfWay;
    testchild::StepSignal goOn;
    int lookerPipe[2];
    ASSERT_TRUE(halfWay.Usable() && goOn.Usable());
    ASSERT_EQ(pipe(lookerPipe), 0);
    pid_t looker = testchild::RunChild([&] {
        close(lookerPipe[0]);
        // The writers see the word to go on when no one else can send it.
        goOn.CloseWriting();
        return Looker(link, connection, lookerPipe[1]);
    });
    close(lookerPipe[1]);
    std::vector<pid_t> writers;
    std::vector<pollfd> pipes;
    for (int w = 0; w < kWriters; ++w) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        writers.push_back(testchild::RunChild([&, w] {
            close(fds[0]);
            halfWay.CloseReading();
            goOn.CloseWriting();
            return Writer(connection, w, fds[1], halfWay, goOn);
        }));
        close(fds[1]);
        pipes.push_back(pollfd{fds[0], POLLIN, 0});
    }
    halfWay.CloseWriting();
    goOn.CloseReading();

    // Once every writer is half-way, the server goes down; the writers go
    // on meanwhile, and it comes back a moment later.
    testpg::ServerBackUp backUp(*server);
    bool restarted = true;
    for (int w = 0; w < kWriters; ++w)
        restarted = restarted && halfWay.Wait().has_value();
    ASSERT_TRUE(restarted) << "a writer stopped before it was half-way";
    ASSERT_TRUE(server->Run("down"));
    goOn.CloseWriting();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(server->Run("up"));

    std::vector<std::vector<LONG>> reported(kWriters);
    for (int open = kWriters; open > 0;) {
        if (poll(pipes.data(), pipes.size(), 120000) <= 0)
            break;
        for (int w = 0; w < kWriters; ++w) {
            pollfd& p = pipes[static_cast<size_t>(w)];
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
                continue;
            LONG id;
            if (read(p.fd, &id, sizeof id) == static_cast<ssize_t>(sizeof id)) {
                reported[static_cast<size_t>(w)].push_back(id);
            } else {
                close(p.fd);
                p.fd = -1;
                --open;
            }
        }
    }
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(testchild::ExitCode(writers[static_cast<size_t>(w)]), 0) << "writer " << w;
    LookerReport report;
    ASSERT_EQ(read(lookerPipe[0], &report, sizeof report), static_cast<ssize_t>(sizeof report))
        << "the looker stopped; exit " << testchild::ExitCode(looker);
    close(lookerPipe[0]);
    EXPECT_EQ(testchild::ExitCode(looker), 0);
    EXPECT_EQ(report.rowsSeen, kWriters * kRowsPerWriter);
    EXPECT_EQ(report.wrongItems, 0);
    EXPECT_EQ(report.missedAfterwards, 0);
    EXPECT_GE(report.lookups, kWriters * kRowsPerWriter);

    // Every row a writer was told was stored is there, as written, under an
    // ID of its own.
    testpg::RawPg raw = db.Raw();
    writtenrows::ExpectAllThere(raw, reported, kRowsPerWriter, kContentBytes);
    EXPECT_EQ(raw.Count(), kWriters * kRowsPerWriter);
}

} // namespace
