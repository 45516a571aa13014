// What only a database on a PostgreSQL server has: connections that fail or
// break, roles and their rights, tables whose key is no integer, rows that
// another connection holds locked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "afx/ado/ado.h"
#include "tests/afx/ado/ado_test_support.h"
#include "tests/support/debug_lines.h"
#include "tests/support/scratch_folder.h"

using namespace adotest;

namespace {

// The server's URI with a setting of libpq's for this one connection.
std::string WithOption(const std::string& uri, const std::string& option)
{
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + option;
}

class PostgreSQLTest : public testpg::ServerDatabaseTest {
protected:
    std::string TextFor(const std::string& uri) const { return "Provider=PostgreSQL; Data Source=" + uri; }
};

// A role of the test's own, with the rights on RESTABLE it is given; gone
// at the end.
class TestRole {
public:
    TestRole(const testpg::ServerResourceDatabase& db, const std::string& rights)
        : m_db(db), m_name("kestrum_role_" + std::to_string(getpid()))
    {
        db.Raw().Exec("CREATE ROLE " + m_name + " LOGIN");
        if (!rights.empty())
            db.Raw().Exec("GRANT " + rights + " ON restable TO " + m_name);
    }
    ~TestRole()
    {
        m_db.Raw().Exec("REVOKE ALL ON restable FROM " + m_name);
        m_db.Raw().Exec("DROP ROLE " + m_name);
    }
    TestRole(const TestRole&) = delete;
    TestRole& operator=(const TestRole&) = delete;

    std::string Uri() const
    {
        std::string uri = m_db.Uri();
        return uri.replace(uri.find("postgres@"), 8, m_name);
    }

private:
    const testpg::ServerResourceDatabase& m_db;
    std::string m_name;
};

TEST_F(PostgreSQLTest, ConnectingFailsSayingWhyAndNamingTheDatabase)
{
    ScratchFolder nothingThere;
    struct Case {
        std::string uri;
        const char* why;
    };
    const Case cases[] = {
        {"postgresql://postgres@/resources?host=" + nothingThere.Dir(), "No such file or directory"},
        {server->UriOf("kestrum_no_such_database"), "database \"kestrum_no_such_database\" does not exist"},
        {"postgresql://kestrum_no_such_role@/postgres?host=" + server->dir, "role \"kestrum_no_such_role\" does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        _com_error e = OpenFails(TextFor(c.uri));
        EXPECT_EQ(e.Error(), E_FAIL);
        const std::string lead = "Could not connect to the database '" + c.uri + "': ";
        EXPECT_EQ(DescriptionOf(e).rfind(lead, 0), 0u) << DescriptionOf(e);
        EXPECT_NE(DescriptionOf(e).find(c.why), std::string::npos) << DescriptionOf(e);
        EXPECT_EQ(std::string(static_cast<const char*>(e.Source())), AFX_ADO_ERROR_SOURCE);
    }
}

TEST_F(PostgreSQLTest, ATableIsMovedThroughByItsKeyOfOneIntegerColumnAndItsValuesReadAsTheirKinds)
{
    db->Raw().Exec("CREATE TABLE plain (code text, qty integer); "
                   "CREATE TABLE pair (a integer, b integer, PRIMARY KEY (a, b)); "
                   "CREATE TABLE textkey (k text PRIMARY KEY); "
                   "CREATE TABLE notes (n bigserial PRIMARY KEY, body varchar(20), flag boolean, ratio numeric, "
                   "day date, data bytea); "
                   "INSERT INTO notes (body, flag, ratio, day, data) VALUES ('first', true, 1.5, '2024-02-29', '\\x0102')");
    for (const std::string table : {"plain", "pair", "textkey"}) {
        SCOPED_TRACE(table);
        _com_error e = OpenRecordsetFails("SELECT * FROM " + table, _variant_t(db->ConnectionText().c_str()));
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrFeatureNotAvailable));
        EXPECT_EQ(DescriptionOf(e), "The table '" + table + "' has no row keys to move by.");
    }

    _RecordsetPtr rs = OpenRecordset(_variant_t(db->ConnectionText().c_str()), "SELECT * FROM NOTES");
    FieldsPtr fields = rs->GetFields();
    EXPECT_EQ(fields->GetItem(0L)->GetAttributes(), adFldRowID | adFldKeyColumn);
    EXPECT_EQ(Value(rs, 0).vt, VT_I4);
    EXPECT_EQ(Utf8Of(Value(rs, 1)), "first");
    EXPECT_EQ(static_cast<long>(Value(rs, 2)), 1);
    EXPECT_EQ(static_cast<double>(Value(rs, 3)), 1.5);
    EXPECT_EQ(Utf8Of(Value(rs, 4)), "2024-02-29");
    EXPECT_EQ(BytesOf(Value(rs, 5)), (Bytes{1, 2}));
    const DataTypeEnum types[] = {adInteger, adLongVarWChar, adInteger, adDouble, adLongVarWChar, adLongVarBinary};
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(fields->GetItem(i)->GetType(), types[i]) << "column " << i;
    rs->AddNew();
    fields->GetItem(1L)->PutValue("second");
    fields->GetItem(2L)->PutValue(0L);
    fields->GetItem(3L)->PutValue(0.25);
    fields->GetItem(4L)->PutValue("2024-03-01");
    rs->Update();
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), 2);
    EXPECT_EQ(db->Raw().Text("SELECT body || ' ' || flag || ' ' || ratio || ' ' || day FROM notes WHERE n = 2"),
              "second false 0.25 2024-03-01");
}

TEST_F(PostgreSQLTest, ARoleWithoutTheRightToWriteOrReadIsToldSo)
{
    const long id = static_cast<long>(db->Raw().Insert({0, "kept", 2, std::nullopt, std::nullopt}));
    {
        TestRole reader(*db, "SELECT");
        _RecordsetPtr rs = OpenRecordset(_variant_t(TextFor(reader.Uri()).c_str()));
        ASSERT_TRUE(Seek(rs, id));
        EXPECT_EQ(Utf8Of(Value(rs, 1)), "kept");
        rs->GetFields()->GetItem(1L)->PutValue("changed");
        try {
            rs->Update();
            ADD_FAILURE() << "a reader wrote";
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), E_ACCESSDENIED);
            EXPECT_EQ(DescriptionOf(e),
                      "Access to the database '" + reader.Uri() + "' is denied (permission denied for table restable).");
        }
        rs->CancelUpdate();
    }
    {
        TestRole stranger(*db, "");
        _com_error e = OpenRecordsetFails("SELECT * FROM RESTABLE", _variant_t(TextFor(stranger.Uri()).c_str()));
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_NE(DescriptionOf(e).find("is denied (permission denied for table restable)"), std::string::npos)
            << DescriptionOf(e);
    }
    EXPECT_EQ(db->Raw().Read(id)->name, "kept");
}

// A row another connection holds locked is waited for as long as a locked
// SQLite file is (ten seconds), or as long as the URI says.
TEST_F(PostgreSQLTest, ARowLockedElsewhereIsWaitedForAsLongAsTheUriSays)
{
    const long id = static_cast<long>(db->Raw().Insert({0, "locked", 2, std::nullopt, std::nullopt}));
    const std::string uri = WithOption(db->Uri(), "options=-c%20lock_timeout%3D300");
    _RecordsetPtr rs = OpenRecordset(_variant_t(TextFor(uri).c_str()));
    ASSERT_TRUE(Seek(rs, id));
    testpg::RawPg holder(db->Uri());
    holder.Exec("BEGIN; SELECT * FROM restable FOR UPDATE");
    rs->GetFields()->GetItem(1L)->PutValue("changed");
    const auto start = std::chrono::steady_clock::now();
    try {
        rs->Update();
        ADD_FAILURE() << "wrote a locked row";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(DescriptionOf(e),
                  "The database '" + uri + "' stayed locked by another connection; try again later.");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    holder.Exec("COMMIT");
    rs->Update(); // the edit was kept
    EXPECT_EQ(db->Raw().Read(id)->name, "changed");
}

// A walk lets the server read its next rows while it goes through the ones
// it has; whatever else the connection does meanwhile (a lookup, a write,
// a statement) comes first, and the walk still gives every row, in order,
// as it is.
TEST_F(PostgreSQLTest, AWalkThatHasTheServerReadAheadGivesEveryRowWhateverElseTheConnectionDoes)
{
    db->Raw().Exec("INSERT INTO restable (name, type) SELECT 'n' || i, 2 FROM generate_series(1, 3000) AS i");
    _ConnectionPtr connection;
    connection.CreateInstance(__uuidof(Connection));
    connection->Open(db->ConnectionText().c_str(), "", "", adConnectUnspecified);
    const _variant_t on(static_cast<IDispatch*>(connection.GetInterfacePtr()), true);
    _RecordsetPtr walk = OpenRecordset(on);
    _RecordsetPtr other = OpenRecordset(on);
    std::vector<long> ids;
    std::vector<std::string> names;
    for (walk->MoveFirst(); !AtEof(walk); walk->MoveNext()) {
        const long id = Value(walk, 0);
        ids.push_back(id);
        names.push_back(Utf8Of(Value(walk, 1)));
        if (id == 700) { // a lookup on the same connection
            ASSERT_TRUE(Seek(other, 2500));
            EXPECT_EQ(Utf8Of(Value(other, 1)), "n2500");
        } else if (id == 1500) { // a write of a row the walk has not come to
            ASSERT_TRUE(Seek(other, 2000));
            other->GetFields()->GetItem(1L)->PutValue("renamed");
            other->Update();
        } else if (id == 2200) { // a statement
            connection->Execute("UPDATE restable SET name = 'executed' WHERE id = 2900");
        }
    }
    ASSERT_EQ(ids.size(), 3000u);
    for (long i = 0; i < 3000; ++i) {
        ASSERT_EQ(ids[static_cast<size_t>(i)], i + 1);
        const std::string expected = i + 1 == 2000 ? "renamed" : i + 1 == 2900 ? "executed" : "n" + std::to_string(i + 1);
        EXPECT_EQ(names[static_cast<size_t>(i)], expected) << "row " << i + 1;
    }
}

// The server restarts under a connection. The call that finds it gone fails
// saying so; calls while it is away fail saying it cannot be reached; once
// it is back the next call connects again, without the connection being
// opened anew. Stopping the server stops every other test's connections
// too, so this test runs alone.
TEST(PostgreSQLRestart, TheCallThatFindsTheConnectionLostFailsSayingSoAndLaterCallsConnectAgain)
{
    std::string whyNot;
    std::optional<testpg::Server> server = testpg::FindServer(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot;
    testpg::ServerResourceDatabase db(*server);
    const long id = static_cast<long>(db.Raw().Insert({0, "survives", 2, std::nullopt, Bytes{7, 8}}));
    _RecordsetPtr reader = OpenRecordset(_variant_t(db.ConnectionText().c_str()));
    _RecordsetPtr writer = OpenRecordset(_variant_t(db.ConnectionText().c_str()));
    ASSERT_TRUE(Seek(reader, id));
    ASSERT_TRUE(Seek(writer, id));

    // Whatever happens below, the server is up again for the tests after.
    testpg::ServerBackUp backUp(*server);
    DebugLines debugOutput;
    ASSERT_TRUE(server->Run("down"));
    auto failure = [&](const _RecordsetPtr& rs) {
        try {
            Seek(rs, id);
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), E_FAIL);
            return DescriptionOf(e);
        }
        return std::string("<no failure>");
    };
    const std::string lost = failure(reader);
    EXPECT_EQ(lost.rfind("The connection to the database '" + db.Uri() + "' was lost (", 0), 0u) << lost;
    EXPECT_TRUE(lost.ends_with("); the next call connects again.")) << lost;
    const std::string away = failure(reader);
    EXPECT_EQ(away.rfind("Could not connect to the database '" + db.Uri() + "': ", 0), 0u) << away;

    ASSERT_TRUE(server->Run("up"));
    ASSERT_TRUE(Seek(reader, id));
    EXPECT_EQ(Utf8Of(Value(reader, 1)), "survives");
    // What happened to the connection is in the debug output too, for a
    // host that discards the failure.
    EXPECT_NE(std::find(debugOutput.lines.begin(), debugOutput.lines.end(), lost), debugOutput.lines.end());
    EXPECT_NE(std::find(debugOutput.lines.begin(), debugOutput.lines.end(),
                        "Connected to the database '" + db.Uri() + "' again."),
              debugOutput.lines.end());
    EXPECT_EQ(BytesOf(Value(reader, 4)), (Bytes{7, 8}));
    // A connection that was idle while the server was away learns of it at
    // its next call, and goes on from the one after.
    EXPECT_EQ(failure(writer).rfind("The connection to the database '" + db.Uri() + "' was lost (", 0), 0u);
    writer->AddNew();
    writer->GetFields()->GetItem(1L)->PutValue("after");
    writer->Update();
    EXPECT_EQ(db.Raw().Read(static_cast<long>(Value(writer, 0)))->name, "after");
}

} // namespace
