// Data link files: a small text file where a database file is expected,
// naming the data source to open instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/ado/data_source_p.h"
#include "tests/afx/ado/ado_test_support.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/scratch_folder.h"

using namespace adotest;

namespace {

std::vector<BYTE> BytesOfText(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

std::string Utf16WithMark(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(DataLinkText, TheConnectionTextIsTheFirstLineAfterTheHeaderThatIsNoComment)
{
    const std::string text = "Provider=PostgreSQL; Data Source=postgresql://kestrum@dbhost/resources";
    struct Case {
        const char* label;
        std::string bytes;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"plain", "[oledb]\n" + text + "\n", text},
        {"as OLE DB writes it", "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + text + "\r\n",
         text},
        {"any case, blank lines, blanks around", "\n  [OLEDB]  \n\n;comment\n   " + text + "   \n", text},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF[oledb]\n" + text, text},
        {"UTF-16 with its byte order mark", Utf16WithMark("[oledb]\r\n; comment\r\n" + text + "\r\n"), text},
        {"only the first text counts", "[oledb]\n" + text + "\nProvider=Other\n", text},
        {"a header and no text", "[oledb]\n; nothing else\n\n", std::string()},
        {"no header", text + "\n", std::nullopt},
        {"another header", "[InternetShortcut]\n" + text, std::nullopt},
        {"the header not first", "hello\n[oledb]\n" + text, std::nullopt},
        {"an SQLite database", std::string("SQLite format 3\0\x10\0\x01\x01", 20), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(afx::internal::DataLinkText(BytesOfText(c.bytes)), c.expected);
    }
}

class DataLinkTest : public EngineTest {
protected:
    // A data link file in the test's folder holding bytes; a connection text
    // that names it as a database file.
    std::string LinkTo(const std::string& bytes, const std::string& name = "Link.mdb")
    {
        ScratchFolderWrite(name, bytes);
        return "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + db().Dir() + "/" + name;
    }
    void ScratchFolderWrite(const std::string& name, const std::string& bytes)
    {
        std::ofstream(db().Dir() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, DataLinkTest, ::testing::ValuesIn(Engines()), EngineName);

TEST_P(DataLinkTest, ALinkFileWhereADatabaseFileIsExpectedOpensWhatItNames)
{
    const long id = static_cast<long>(Raw().Insert({0, "linked", 2, "kw", Bytes{4, 5, 6}}));
    const std::string viaLink =
        LinkTo("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + db().ConnectionText() + "\r\n");

    // A connection, for reading only, as the shared library opens it.
    _ConnectionPtr connection;
    ASSERT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
    connection->PutMode(adModeRead);
    connection->Open(viaLink.c_str(), "", "", adConnectUnspecified);
    EXPECT_EQ(std::string(static_cast<const char*>(connection->GetProvider())),
              OnServer() ? AFX_ADO_PROVIDER_POSTGRESQL : AFX_ADO_PROVIDER_JET);
    _RecordsetPtr reader = OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
    ASSERT_TRUE(Seek(reader, id));
    EXPECT_EQ(Utf8Of(Value(reader, 1)), "linked");
    EXPECT_EQ(BytesOf(Value(reader, 4)), (Bytes{4, 5, 6}));
    EXPECT_THROW(reader->AddNew(), _com_error);

    // A recordset on the text, as the pages and the finder open theirs.
    _RecordsetPtr writer = OpenRecordset(_variant_t(viaLink.c_str()), "SELECT * FROM RESTABLE WHERE [TYPE]=2");
    writer->AddNew();
    writer->GetFields()->GetItem(1L)->PutValue("added through the link");
    writer->GetFields()->GetItem(2L)->PutValue(2L);
    writer->Update();
    EXPECT_EQ(Raw().Read(static_cast<long>(Value(writer, 0)))->name, "added through the link");

    // Written by Windows' own editor of such files: UTF-16.
    const std::string wide = LinkTo(Utf16WithMark("[oledb]\r\n" + db().ConnectionText() + "\r\n"), "Wide.udl");
    EXPECT_TRUE(Seek(OpenRecordset(_variant_t(wide.c_str())), id));
}

TEST_P(DataLinkTest, ALinkFileThatCannotBeFollowedFailsSayingWhy)
{
    const std::string dir = db().Dir();
    ScratchFolderWrite("Real.mdb", "[oledb]\n" + db().ConnectionText() + "\n");
    struct Case {
        const char* label;
        std::string bytes;
        HRESULT code;
        std::string description;
    };
    const Case cases[] = {
        {"no connection text", "[oledb]\n; nothing here\n", AdoErrorToHResult(adErrInvalidArgument),
         "The data link file '" + dir + "/Link.mdb' holds no connection text that can be read."},
        {"a text that cannot be read", "[oledb]\nProvider=PostgreSQL; Data Source=\"postgresql://h/d\n",
         AdoErrorToHResult(adErrInvalidArgument),
         "The data link file '" + dir + "/Link.mdb' holds no connection text that can be read."},
        {"another link file", "[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0; Data Source=Real.mdb\n",
         AdoErrorToHResult(adErrInvalidArgument),
         "'" + dir + "/Real.mdb' is another data link file; a data link file must name the data source itself. "
         "The data link file '" + dir + "/Link.mdb' names this data source."},
        {"a file that is not there", "[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0; Data Source=Gone.mdb\n", E_FAIL,
         "Could not find file '" + dir + "/Gone.mdb'. The data link file '" + dir + "/Link.mdb' names this data source."},
        {"an unknown provider", "[oledb]\nProvider=SQLOLEDB.1; Data Source=dbhost\n",
         AdoErrorToHResult(adErrProviderNotFound),
         "Provider cannot be found. It may not be properly installed. The data link file '" + dir +
             "/Link.mdb' names this data source."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        _com_error e = OpenFails(LinkTo(c.bytes));
        EXPECT_EQ(e.Error(), c.code);
        EXPECT_EQ(DescriptionOf(e), c.description);
    }
}

// Passwords come from ~/.pgpass or the environment, never from a link
// file: one that holds a password is refused, and no report shows it.
TEST_P(DataLinkTest, ALinkFileThatHoldsAPasswordIsRefusedWithoutShowingIt)
{
    const std::string server = "postgresql://kestrum@dbhost/resources";
    const std::string texts[] = {
        "Provider=PostgreSQL; Data Source=postgresql://kestrum:s3cret@dbhost/resources",
        "Provider=PostgreSQL; Data Source=" + server + "?password=s3cret",
        "Provider=PostgreSQL; Data Source=" + server + "; Password=s3cret",
        "Provider=PostgreSQL; Data Source=" + server + "; Pwd=s3cret",
        "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + db().Dir() + "/x.mdb; Jet OLEDB:Database Password=s3cret",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        _com_error e = OpenFails(LinkTo("[oledb]\n" + text + "\n"));
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrInvalidArgument));
        EXPECT_EQ(DescriptionOf(e).find("s3cret"), std::string::npos) << DescriptionOf(e);
        EXPECT_NE(DescriptionOf(e).find("holds a password"), std::string::npos) << DescriptionOf(e);
        EXPECT_NE(DescriptionOf(e).find("~/.pgpass"), std::string::npos) << DescriptionOf(e);
    }
}

// What only a link file among files does: a path in it is taken from its own
// folder; a pipe where a file is expected is not waited on; a file too large
// to be a link file is a database file.
TEST(DataLinkFiles, RelativePathsPipesAndLargeFiles)
{
    ResourceDatabase db;
    const long id = static_cast<long>(db.Raw().Insert({0, "beside", 1, std::nullopt, std::nullopt}));
    ScratchFolder elsewhere;
    const std::string link = elsewhere.Write("app/Resource.mdb", "[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0; "
                                                                 "Data Source=../data/Resource.mdb\n");
    std::filesystem::create_directories(elsewhere.Path("data"));
    std::filesystem::copy_file(db.Path(), elsewhere.Path("data/Resource.mdb"));
    _RecordsetPtr rs = OpenRecordset(_variant_t(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + link).c_str()));
    EXPECT_TRUE(Seek(rs, id));

    const std::string fifo = elsewhere.Path("Pipe.mdb");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoWatchdog watchdog(fifo, FifoWatchdog::reader);
    EXPECT_EQ(DescriptionOf(OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + fifo)),
              "Could not open file '" + fifo + "': it is not a file.");
    EXPECT_FALSE(watchdog.Finish()) << "opening waited on the pipe";

    const std::string large = elsewhere.Write(
        "Large.mdb", "[oledb]\n" + std::string(afx::internal::kMaxDataLinkBytes, ';') + "\n" + db.ConnectionText());
    EXPECT_EQ(DescriptionOf(OpenFails("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + large)),
              "File is not a database: '" + large + "'.");
}

} // namespace
