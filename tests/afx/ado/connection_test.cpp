#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "afx/ado/ado.h"
#include "tests/afx/ado/ado_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/database_file.h"

using namespace adotest;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    _ConnectionPtr NewConnection()
    {
        _ConnectionPtr connection;
        EXPECT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
        return connection;
    }

    ResourceDatabase db;
};

// What a connection does alike over every engine.
class EngineConnectionTest : public EngineTest {
protected:
    _ConnectionPtr NewConnection()
    {
        _ConnectionPtr connection;
        EXPECT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
        return connection;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, EngineConnectionTest, ::testing::ValuesIn(Engines()), EngineName);

TEST_F(ConnectionTest, TheConnectionTextIsReadWhateverItsSpacingAndCase)
{
    const std::string path = db.Path();
    const std::string texts[] = {
        "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path,
        "provider = microsoft.jet.oledb.4.0 ;data source= " + path + " ;",
        "Data Source=" + path + ";Provider=Microsoft.Jet.OLEDB.4.0",
        "PROVIDER=Microsoft.Jet.OLEDB.4.0;DATA  SOURCE=\"" + path + "\";Persist Security Info=False",
        ";Provider=Microsoft.Jet.OLEDB.4.0;;Data Source='" + path + "'",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        _ConnectionPtr connection = NewConnection();
        EXPECT_EQ(connection->GetState(), adStateClosed);
        connection->Open(text.c_str(), "", "", adConnectUnspecified);
        EXPECT_EQ(connection->GetState(), adStateOpen);
        connection->Close();
        EXPECT_EQ(connection->GetState(), adStateClosed);
    }
}

TEST_F(ConnectionTest, APathWithBlanksAndASemicolonOpensWhenQuoted)
{
    std::string dir = db.Dir() + "/my data; old";
    std::filesystem::create_directory(dir);
    std::filesystem::copy_file(db.Path(), dir + "/Resource.mdb");
    _ConnectionPtr connection = NewConnection();
    connection->Open(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=\"" + dir + "/Resource.mdb\"").c_str(), "", "",
                     adConnectUnspecified);
    EXPECT_EQ(connection->GetState(), adStateOpen);
    // Unquoted, the path ends at the semicolon, and what follows it is no
    // part of a connection text.
    _com_error e = OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + dir + "/Resource.mdb");
    EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrInvalidArgument));
    // At the end of the text, the semicolon ends the path.
    e = OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + db.Dir() + "/my data;");
    EXPECT_EQ(DescriptionOf(e), "Could not find file '" + db.Dir() + "/my data'.");
}

// A value in quotes holds whatever the path holds: a ';', a '=', blanks at
// its ends, and its own kind of quote written twice.
TEST_F(ConnectionTest, AQuotedDataSourceNamesExactlyThatPath)
{
    // A decoy the paths below name inside themselves.
    const std::string decoy = db.Dir() + "/other.mdb";
    std::filesystem::copy_file(db.Path(), decoy);
    RawDb(decoy).Insert({0, "decoy", 1, std::nullopt, std::nullopt});

    auto quoted = [](const std::string& path, char quote) {
        std::string value(1, quote);
        for (char c : path) {
            value += c;
            if (c == quote)
                value += c;
        }
        return value + quote;
    };
    struct Case {
        std::string name; // under the test's folder; also the name of its row
        char quote;       // 0: as it stands
    };
    const Case cases[] = {
        {"y; Data Source=" + db.Dir() + "/other.mdb", '"'},
        {"it's \"here\"; too/other.mdb", '"'},
        {"it's here; too/other.mdb", '\''},
        {"say \"hi\"/other.mdb", '\''},
        {"blank/other.mdb ", '"'},
        {"a=b/other.mdb", 0},
    };
    for (const Case& c : cases) {
        const std::string path = db.Dir() + "/" + c.name;
        SCOPED_TRACE(path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(db.Path(), path);
        RawDb(path).Insert({0, c.name, 1, std::nullopt, std::nullopt});

        std::string value = c.quote ? quoted(path, c.quote) : path;
        _ConnectionPtr connection = NewConnection();
        connection->PutMode(adModeRead);
        connection->Open(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + value).c_str(), "", "",
                         adConnectUnspecified);
        _RecordsetPtr rs = OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
        EXPECT_EQ(Utf8Of(Value(rs, 1)), c.name);
    }
    // An opening quote that is never closed leaves the text unreadable.
    _com_error e = OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source='" + db.Dir() + "/it''s");
    EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrInvalidArgument));
}

// Opening, walking, finding, reading values and running queries, for
// reading or for writing, leave the file as it was byte for byte, and leave
// nothing beside it; an empty file stays empty.
TEST_F(ConnectionTest, OpeningAndReadingLeaveTheFileAsItWas)
{
    long long big = db.Raw().Insert({0, "big", 2, "kw", Pattern(300000, 1)});
    db.Raw().Insert({0, "small", 3, std::nullopt, Bytes{1, 2, 3}});
    const std::string empty = db.Dir() + "/Empty.mdb";
    std::ofstream(empty).close();

    auto readEverything = [&](const _RecordsetPtr& rs) {
        for (rs->MoveFirst(); !AtEof(rs); rs->MoveNext()) {
            Value(rs, 1);
            Value(rs, 4);
        }
        if (!Seek(rs, static_cast<long>(big)))
            ADD_FAILURE() << "the big row was not found";
        FieldPtr content = rs->GetFields()->GetItem(4L);
        content->GetChunk(1000);
        content->GetChunk(content->GetActualSize());
    };
    struct Way {
        const char* what;
        std::function<void(const _ConnectionPtr&)> run;
    };
    const Way ways[] = {
        {"open and close", [](const _ConnectionPtr&) {}},
        {"walk, find and read values",
         [&](const _ConnectionPtr& connection) {
             readEverything(OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true)));
         }},
        {"run a query", [](const _ConnectionPtr& connection) {
             connection->Execute("SELECT count(*) FROM RESTABLE", nullptr, adCmdText);
         }}};

    for (const std::string& path : {db.Path(), empty}) {
        const std::string before = dbfile::Contents(path);
        const std::string text = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path;
        for (ConnectModeEnum mode : {adModeUnknown, adModeRead}) {
            for (const Way& way : ways) {
                SCOPED_TRACE(path + ", " + (mode == adModeRead ? "for reading: " : "for writing: ") + way.what);
                try {
                    _ConnectionPtr connection = NewConnection();
                    connection->PutMode(mode);
                    connection->Open(text.c_str(), "", "", adConnectUnspecified);
                    way.run(connection);
                    connection->Close();
                } catch (_com_error& e) {
                    // An empty file is an empty database: it has no table.
                    if (path != empty)
                        ADD_FAILURE() << DescriptionOf(e);
                }
                EXPECT_TRUE(dbfile::HoldsAsBefore(path, before));
                EXPECT_EQ(dbfile::FilesBeside(path), std::vector<std::string>());
            }
        }
        // A recordset that opens a connection of its own from the text.
        try {
            readEverything(OpenRecordset(_variant_t(text.c_str())));
        } catch (_com_error& e) {
            if (path != empty)
                ADD_FAILURE() << DescriptionOf(e);
        }
        EXPECT_TRUE(dbfile::HoldsAsBefore(path, before));
    }
    EXPECT_EQ(dbfile::JournalVersions(db.Path()), "1 1");
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

// Writing keeps the file's own journal: a file with a rollback journal keeps
// it and has nothing left beside it after the commit; a file that an earlier
// version left with a write-ahead log keeps that. Either way a connection
// for reading reads what was written.
TEST_F(ConnectionTest, WritingKeepsTheFilesJournal)
{
    const std::string logged = db.Dir() + "/Logged.mdb";
    std::filesystem::copy_file(db.Path(), logged);
    RawDb(logged).Exec("PRAGMA journal_mode=WAL");

    struct Case {
        std::string path;
        const char* versions;
    };
    for (const Case& c : {Case{db.Path(), "1 1"}, Case{logged, "2 2"}}) {
        SCOPED_TRACE(c.path);
        const std::string text = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + c.path;
        long id = 0;
        {
            _RecordsetPtr rs = OpenRecordset(_variant_t(text.c_str()));
            rs->AddNew();
            rs->GetFields()->GetItem(1L)->PutValue("added");
            rs->GetFields()->GetItem(4L)->AppendChunk(Chunk(Pattern(100000, 7)));
            rs->Update();
            id = static_cast<long>(Value(rs, 0));
            EXPECT_EQ(dbfile::JournalVersions(c.path), c.versions);
        }
        EXPECT_EQ(dbfile::JournalVersions(c.path), c.versions);
        if (std::string(c.versions) == "1 1") {
            EXPECT_EQ(dbfile::FilesBeside(c.path), std::vector<std::string>());
        }

        _ConnectionPtr reader = NewConnection();
        reader->PutMode(adModeRead);
        reader->Open(text.c_str(), "", "", adConnectUnspecified);
        _RecordsetPtr rs = OpenRecordset(_variant_t(static_cast<IDispatch*>(reader.GetInterfacePtr()), true));
        ASSERT_TRUE(Seek(rs, id));
        EXPECT_EQ(Utf8Of(Value(rs, 1)), "added");
        EXPECT_EQ(BytesOf(Value(rs, 4)), Pattern(100000, 7));
    }
}

// A user who may read the files but not write them or their folder: a file
// with a rollback journal opens and reads, for reading or for writing (which
// then reads only); a file with a write-ahead log reads while a writer has
// it open, and otherwise fails saying why.
TEST_F(ConnectionTest, AUserWhoCannotWriteTheFolderReadsWhatTheJournalAllows)
{
    std::string whyNot;
    std::optional<testchild::Account> account = testchild::UnprivilegedAccount(&whyNot);
    if (!account)
        GTEST_SKIP() << whyNot;
    const long id = static_cast<long>(db.Raw().Insert({0, "shared", 2, std::nullopt, Pattern(70000, 3)}));
    const std::string logged = db.Dir() + "/Logged.mdb";
    std::filesystem::copy_file(db.Path(), logged);
    RawDb(logged).Exec("PRAGMA journal_mode=WAL");
    db.LetOthersRead();
    const std::string rollbackBefore = dbfile::Contents(db.Path());

    // 0 when the row reads; 1 when opening fails with the write-ahead log's
    // reason; 4 for anything else (printed).
    auto readAs = [&](const std::string& path, ConnectModeEnum mode) {
        pid_t child = testchild::RunChildAs(*account, [&] {
            if (access(db.Dir().c_str(), W_OK) == 0 || access(path.c_str(), W_OK) == 0)
                return 5;
            try {
                _ConnectionPtr connection = NewConnection();
                connection->PutMode(mode);
                connection->Open(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path).c_str(), "", "",
                                 adConnectUnspecified);
                _RecordsetPtr rs =
                    OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
                bool read = Seek(rs, id) && Utf8Of(Value(rs, 1)) == "shared" &&
                            BytesOf(Value(rs, 4)) == Pattern(70000, 3);
                return read ? 0 : 4;
            } catch (_com_error& e) {
                std::string expected = "The database '" + path +
                                       "' keeps a write-ahead log, which cannot be read without the right to write "
                                       "its folder.";
                if (DescriptionOf(e) == expected)
                    return 1;
                std::fprintf(stderr, "%s\n", DescriptionOf(e).c_str());
                return 4;
            }
        });
        return testchild::ExitCode(child);
    };
    for (ConnectModeEnum mode : {adModeRead, adModeUnknown}) {
        SCOPED_TRACE(mode == adModeRead ? "for reading" : "for writing");
        EXPECT_EQ(readAs(db.Path(), mode), 0);
        EXPECT_EQ(readAs(logged, mode), 1);
    }
    EXPECT_TRUE(dbfile::HoldsAsBefore(db.Path(), rollbackBefore));
    EXPECT_EQ(dbfile::FilesBeside(db.Path()), std::vector<std::string>());

    // While a writer has the logged file open, its log and shared memory are
    // there to read through.
    _RecordsetPtr writer = OpenRecordset(_variant_t(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + logged).c_str()));
    EXPECT_EQ(readAs(logged, adModeRead), 0);
}

TEST_F(ConnectionTest, AMissingFileFailsNamingThePathAndIsNotCreated)
{
    std::string path = db.Dir() + "/missing/Resource.mdb";
    std::string alsoMissing = db.Dir() + "/Other.mdb";
    for (const std::string& p : {path, alsoMissing}) {
        for (ConnectModeEnum mode : {adModeUnknown, adModeRead}) {
            _com_error e = OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + p, mode);
            EXPECT_EQ(e.Error(), E_FAIL);
            EXPECT_EQ(DescriptionOf(e), "Could not find file '" + p + "'.");
            EXPECT_EQ(std::string(static_cast<const char*>(e.Source())), AFX_ADO_ERROR_SOURCE);
            EXPECT_STREQ(e.ErrorMessage(), "Unspecified error");
            EXPECT_FALSE(std::filesystem::exists(p));
        }
    }
}

TEST_F(ConnectionTest, AFileThatIsNoDatabaseFailsSayingSo)
{
    std::string path = db.Dir() + "/notes.mdb";
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "This is a text file, not a database at all. ";
    std::ofstream(path, std::ios::binary) << text;
    for (ConnectModeEnum mode : {adModeUnknown, adModeRead}) {
        _com_error e = OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path, mode);
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(DescriptionOf(e), "File is not a database: '" + path + "'.");
    }
    // And the file is left as it was.
    EXPECT_EQ(std::filesystem::file_size(path), text.size());

    // A folder is no database either.
    _com_error e = OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + db.Dir());
    EXPECT_NE(DescriptionOf(e).find("not a file"), std::string::npos);
}

TEST_F(ConnectionTest, TextsWithoutTheProviderOrADataSourceAreRefused)
{
    struct Case {
        std::string text;
        HRESULT code;
    };
    const Case cases[] = {
        {"Data Source=" + db.Path(), AdoErrorToHResult(adErrProviderNotFound)},
        {"Provider=SQLOLEDB; Data Source=" + db.Path(), AdoErrorToHResult(adErrProviderNotFound)},
        {"Provider=Microsoft.Jet.OLEDB.4.0", E_FAIL},
        {"Provider=Microsoft.Jet.OLEDB.4.0; Data Source=", E_FAIL},
        {"Provider=Microsoft.Jet.OLEDB.4.0; garbage; Data Source=" + db.Path(), AdoErrorToHResult(adErrInvalidArgument)},
        {"Provider=Microsoft.Jet.OLEDB.4.0; Data Source=\"" + db.Path(), AdoErrorToHResult(adErrInvalidArgument)},
        // A server is named by a URI, never with a password in it.
        {"Provider=PostgreSQL; Data Source=host=dbhost dbname=resources", AdoErrorToHResult(adErrInvalidArgument)},
        {"Provider=PostgreSQL; Data Source=postgresql://kestrum:s3cret@dbhost/resources",
         AdoErrorToHResult(adErrInvalidArgument)},
        {"Provider=PostgreSQL; Data Source=postgresql://kestrum@dbhost/resources?password=s3cret",
         AdoErrorToHResult(adErrInvalidArgument)},
        {"Provider=PostgreSQL; Data Source=postgresql://kestrum@dbhost/resources; Password=s3cret",
         AdoErrorToHResult(adErrInvalidArgument)},
        {"Provider=PostgreSQL; Data Source=postgresql://kestrum@dbhost/resources?sslmode=nonsense&password=s3cret",
         AdoErrorToHResult(adErrInvalidArgument)},
        {"Provider=PostgreSQL; Data Source=postgresql://kestrum:s3cret@dbhost:notaport/resources",
         AdoErrorToHResult(adErrInvalidArgument)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        _com_error e = OpenFails(c.text);
        EXPECT_EQ(e.Error(), c.code);
        EXPECT_FALSE(DescriptionOf(e).empty());
        // A password is refused, and the refusal never shows it.
        EXPECT_EQ(DescriptionOf(e).find("s3cret"), std::string::npos) << DescriptionOf(e);
    }
}

TEST_F(ConnectionTest, ExecuteMakesTablesInAnEmptyFile)
{
    std::string path = db.Dir() + "/New.mdb";
    std::ofstream(path).close(); // an empty file is an empty database
    _ConnectionPtr connection = NewConnection();
    connection->Open(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path).c_str(), "", "", adConnectUnspecified);
    EXPECT_FALSE(connection->Execute(kCreateResTableSql, nullptr, adCmdText));
    connection->Execute("INSERT INTO RESTABLE (NAME, TYPE) VALUES ('a', 1)", nullptr, adCmdText);
    connection->Close();
    EXPECT_EQ(RawDb(path).Count(), 1);
}

TEST_F(ConnectionTest, ClassesAreCreatedByIdentifierOrProgramName)
{
    _ConnectionPtr byName;
    EXPECT_EQ(byName.CreateInstance("ADODB.Connection"), S_OK);
    EXPECT_TRUE(byName);
    _RecordsetPtr byName2;
    EXPECT_EQ(byName2.CreateInstance("adodb.recordset"), S_OK);
    // A recordset is no connection.
    _ConnectionPtr wrong;
    EXPECT_EQ(wrong.CreateInstance(__uuidof(Recordset)), E_NOINTERFACE);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(wrong.CreateInstance("ADODB.Nothing"), CO_E_CLASSSTRING);
}

TEST_P(EngineConnectionTest, AReadOnlyConnectionReadsAndRefusesEveryWrite)
{
    long long id = Raw().Insert({0, "stored", 2, "kw", Bytes{1, 2}});
    _ConnectionPtr connection = NewConnection();
    connection->PutMode(adModeRead);
    connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
    EXPECT_EQ(connection->GetMode(), adModeRead);
    _RecordsetPtr rs = OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
    ASSERT_TRUE(Seek(rs, static_cast<long>(id)));
    EXPECT_EQ(Utf8Of(Value(rs, 1)), "stored");

    auto expectReadOnly = [](auto&& write, const char* what) {
        try {
            write();
            ADD_FAILURE() << what << " succeeded";
        } catch (_com_error& e) {
            EXPECT_EQ(DescriptionOf(e), "Cannot update. Database or object is read-only.") << what;
        }
    };
    expectReadOnly([&] { rs->AddNew(); }, "AddNew");
    expectReadOnly([&] { rs->GetFields()->GetItem(1L)->PutValue("changed"); }, "PutValue");
    expectReadOnly([&] { rs->GetFields()->GetItem(4L)->AppendChunk(Chunk(Bytes{3})); }, "AppendChunk");
    expectReadOnly([&] { rs->Delete(adAffectCurrent); }, "Delete");
    expectReadOnly([&] { connection->Execute("DELETE FROM RESTABLE", nullptr, adCmdText); }, "Execute");

    std::optional<RawRow> row = Raw().Read(id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, "stored");
    EXPECT_EQ(row->content, (Bytes{1, 2}));
}

TEST_P(EngineConnectionTest, TheModeIsSetBeforeOpenOnly)
{
    _ConnectionPtr connection = NewConnection();
    EXPECT_EQ(connection->GetMode(), adModeUnknown);
    connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
    try {
        connection->PutMode(adModeRead);
        ADD_FAILURE() << "mode changed while open";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrObjectOpen));
    }
    try {
        connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
        ADD_FAILURE() << "opened twice";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrObjectOpen));
    }
    connection->Close();
    try {
        connection->Close();
        ADD_FAILURE() << "closed twice";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrObjectClosed));
    }
}

TEST_P(EngineConnectionTest, ARecordsetOpensAConnectionOfItsOwnFromAText)
{
    Raw().Insert({0, "x", 1, std::nullopt, std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    EXPECT_EQ(rs->GetState(), adStateOpen);
    EXPECT_EQ(Utf8Of(Value(rs, 1)), "x");
    // A table name serves as a source too.
    _RecordsetPtr byTable;
    byTable.CreateInstance(__uuidof(Recordset));
    byTable->Open("RESTABLE", Own(), adOpenDynamic, adLockOptimistic, adCmdTable);
    EXPECT_EQ(Utf8Of(Value(byTable, 1)), "x");
}


TEST_P(EngineConnectionTest, ExecuteRunsStatementsAndCountsTheRowsTheyChanged)
{
    _ConnectionPtr connection = NewConnection();
    connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
    _variant_t affected;
    connection->Execute("INSERT INTO RESTABLE (NAME, TYPE) VALUES ('a', 1); INSERT INTO RESTABLE (NAME, TYPE) "
                        "VALUES ('b', 2)",
                        &affected, adCmdText | static_cast<long>(adExecuteNoRecords));
    EXPECT_EQ(affected.vt, VT_I4);
    EXPECT_EQ(affected.lVal, 2);
    connection->Execute("UPDATE RESTABLE SET TYPE = 3", &affected, adCmdText);
    EXPECT_EQ(affected.lVal, 2);
    EXPECT_EQ(Raw().Count(), 2);
    try {
        connection->Execute("THIS IS NOT SQL", nullptr, adCmdText);
        ADD_FAILURE() << "ran nonsense";
    } catch (_com_error& e) {
        EXPECT_FALSE(DescriptionOf(e).empty());
    }
    // The connection goes on after a failure.
    connection->Execute("DELETE FROM RESTABLE", &affected, adCmdText);
    EXPECT_EQ(affected.lVal, 2);
    EXPECT_EQ(std::string(static_cast<const char*>(connection->GetProvider())),
              OnServer() ? AFX_ADO_PROVIDER_POSTGRESQL : AFX_ADO_PROVIDER_JET);
    connection->Close();
    EXPECT_EQ(std::string(static_cast<const char*>(connection->GetProvider())), "");
}

} // namespace
