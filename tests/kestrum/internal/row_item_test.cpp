/*
 * Checks the bridge between rows of RESTABLE, reached through an ADO recordset, and CZELResItem
 * objects, along with the helpers that find the database file and build its connection text. Each
 * test gets a new database, opened through the fixture's recordset, and checks what is stored
 * through a second, raw connection to the same file. Reading finds a row by ID and then builds an
 * item from the current row. Adding, modifying and deleting all go through the same recordset.
 * Failures arrive as _com_error and are turned into HRESULTs so they can be compared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "afx/ole/com_error.h"
#include "kestrum/shareddb/db_location.h"
#include "kestrum/shareddb/row_item.h"
#include "tests/support/resource_db.h"

namespace {

class RowItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<ResourceDatabase>(ResourceDatabase::Journal::WriteAheadLog);
        // This second handle inserts rows and reads columns without going through the recordset
        // under test.
        raw = std::make_unique<RawDb>(db->Path());
        recordset.CreateInstance(__uuidof(Recordset));
        // The cursor is dynamic, so rows inserted through RawDb after opening can still be found,
        // and the locking is optimistic, so edits can be written back.
        recordset->Open(_variant_t("SELECT * FROM RESTABLE"),
                        _variant_t(_bstr_t(ConnectionText(CString(db->Path())).GetString())), adOpenDynamic,
                        adLockOptimistic, adCmdText);
    }
    void TearDown() override
    {
        recordset->Close();
        recordset = nullptr;
    }

    // Returns null when no row has the ID. Otherwise the caller owns the item built from the row
    // the search left current.
    std::unique_ptr<CZELResItem> Read(DWORD id)
    {
        if (!FindRowOfID(recordset, id))
            return nullptr;
        return std::unique_ptr<CZELResItem>(ItemFromCurrentRow(recordset));
    }

    // Reports the HRESULT of any _com_error that f throws, or S_OK if it throws none. Other
    // exceptions pass through.
    static HRESULT CodeOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (_com_error& e) {
            return e.Error();
        }
        return S_OK;
    }

    std::unique_ptr<ResourceDatabase> db;
    std::unique_ptr<RawDb> raw;
    _RecordsetPtr recordset;
};

TEST_F(RowItemTest, RowsBecomeItemsWithAbsentValuesLeftEmpty)
{
    // Byte i is i*11 mod 256; for example, byte 24 is 264 mod 256 = 8. Reordered or cut-short
    // content therefore fails the comparison.
    std::vector<unsigned char> bytes(300000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 11);
    struct {
        std::optional<std::string> name;
        int type;
        std::optional<std::string> keyword;
        // The rows cover NULL columns, which must read back as empty text and empty data, a UTF-8
        // name, and empty strings with empty content.
        std::optional<std::vector<unsigned char>> content;
    } rows[] = {
        {"Logo", 2, "brand blue", std::vector<unsigned char>{1, 2, 3}},
        {std::nullopt, 5, std::nullopt, std::nullopt},
        {"H\xC3\xA9llo \xE4\xB8\xAD", 1, "", bytes},
        {"", 7, "k", std::vector<unsigned char>{}},
    };
    for (auto& row : rows) {
        long long id = raw->Insert({0, row.name, row.type, row.keyword, row.content});
        auto item = Read(static_cast<DWORD>(id));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetID(), static_cast<DWORD>(id));
        EXPECT_EQ(item->GetName().str(), row.name.value_or(""));
        EXPECT_EQ(item->GetType(), static_cast<DWORD>(row.type));
        EXPECT_EQ(item->GetKeyword().str(), row.keyword.value_or(""));
        std::vector<unsigned char> data = row.content.value_or(std::vector<unsigned char>{});
        ASSERT_EQ(item->GetDataSize(), data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), item->GetData()->GetData()));
    }
    // A missing ID gives null and leaves the cursor at EOF.
    EXPECT_EQ(Read(9999), nullptr);
    EXPECT_TRUE(recordset->GetadoEOF());
}

TEST_F(RowItemTest, AddLeavesEmptyTextNullAndTakesTheAssignedId)
{
    raw->Insert({0, "first", 1, "a", std::nullopt});
    CZELResItem item;
    item.SetID(0x80000005); // a local ID, replaced by the database's
    item.SetType(RESTYPE_ICON);
    BYTE bytes[] = {9, 8, 7, 6};
    item.SetData(bytes, 4);
    AddItemRow(recordset, &item);
    // The ID is 2 because the row inserted above took 1.
    EXPECT_EQ(item.GetID(), 2u);
    // Empty name and keyword are stored as NULL, not as empty strings. RESTYPE_ICON is stored as
    // 2.
    EXPECT_EQ(raw->Column(2, "NAME"), "NULL");
    EXPECT_EQ(raw->Column(2, "KEYWORD"), "NULL");
    EXPECT_EQ(raw->Column(2, "TYPE"), "2");
    EXPECT_EQ(raw->Column(2, "CONTENT"), "<4 bytes>");

    item.SetName("named");
    item.SetKeyword("words");
    AddItemRow(recordset, &item);
    EXPECT_EQ(item.GetID(), 3u);
    EXPECT_EQ(raw->Column(3, "NAME"), "named");
    EXPECT_EQ(raw->Column(3, "KEYWORD"), "words");

    CZELResItem empty;
    // A default item still writes its content column, as zero bytes rather than NULL.
    AddItemRow(recordset, &empty);
    EXPECT_EQ(raw->Column(empty.GetID(), "CONTENT"), "<0 bytes>");
}

TEST_F(RowItemTest, ModifyWritesEmptyTextAndReplacesTheContent)
{
    long long id = raw->Insert({0, "old name", 1, "old", std::vector<unsigned char>(1000, 1)});
    CZELResItem item;
    item.SetID(static_cast<DWORD>(id));
    item.SetType(RESTYPE_GIF);
    BYTE bytes[] = {5, 5};
    item.SetData(bytes, 2);
    // Unlike Add, Modify writes empty text as empty strings. The old 1000 bytes are replaced by 2,
    // and RESTYPE_GIF is stored as 3.
    ModifyItemRow(recordset, &item);
    EXPECT_EQ(raw->Column(id, "NAME"), "");
    EXPECT_EQ(raw->Column(id, "KEYWORD"), "");
    EXPECT_EQ(raw->Column(id, "TYPE"), "3");
    EXPECT_EQ(raw->Column(id, "CONTENT"), "<2 bytes>");
}

TEST_F(RowItemTest, ModifyAndDeleteOfAGoneIdFailWithEFail)
{
    long long id = raw->Insert({0, "x", 1, std::nullopt, std::nullopt});
    CZELResItem item;
    // id + 1 names no row, since only one row was inserted.
    item.SetID(static_cast<DWORD>(id + 1));
    EXPECT_EQ(CodeOf([&] { ModifyItemRow(recordset, &item); }), E_FAIL);
    EXPECT_EQ(CodeOf([&] { DeleteItemRow(recordset, static_cast<DWORD>(id + 1)); }), E_FAIL);
    EXPECT_EQ(CodeOf([&] { DeleteItemRow(recordset, static_cast<DWORD>(id)); }), S_OK);
    EXPECT_EQ(raw->Count(), 0);
    // Once the row is gone, deleting it again fails in the same way as deleting an ID that never
    // existed.
    EXPECT_EQ(CodeOf([&] { DeleteItemRow(recordset, static_cast<DWORD>(id)); }), E_FAIL);
}

TEST(DatabaseLocation, FileBesideAModuleAndTheConnectionText)
{
    CString beside = ExecutableDatabasePath();
    EXPECT_EQ(beside.Right(13), "/Resource.mdb");
    EXPECT_EQ(ConnectionText("/a b/Resource.mdb"), "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/a b/Resource.mdb");
    // The criterion prints the ID as a signed 32-bit number, so 0x80000001 becomes -2147483647.
    EXPECT_EQ(IdCriterion(0x80000001), "ID=-2147483647");
    EXPECT_EQ(IdCriterion(42), "ID=42");
    EXPECT_FALSE(DatabaseFileExists("/nonexistent/Resource.mdb"));
    // An empty path counts as no file.
    EXPECT_FALSE(DatabaseFileExists(""));
}

// Ordinary paths stand in the text as they are; a path that the text would
// cut or trim goes in quotes, double ones unless single ones save doubling.
TEST(DatabaseLocation, TheConnectionTextQuotesOnlyThePathsThatNeedIt)
{
    struct Case {
        const char* path;
        const char* value;
    };
    // The third case would otherwise add a second Data Source, so it is wrapped in double quotes.
    // A path holding only double quotes gets single quotes; one holding both gets double quotes,
    // with the inner ones doubled. A leading quote or space and a trailing tab are quoted too. '='
    // and quotes with no ';' stay bare.
    const Case cases[] = {
        {"/a b/Resource.mdb", "/a b/Resource.mdb"},
        {"/a=b/it's \"so\"/Resource.mdb", "/a=b/it's \"so\"/Resource.mdb"},
        {"/y; Data Source=/w/other.mdb", "\"/y; Data Source=/w/other.mdb\""},
        {"/it's; here.mdb", "\"/it's; here.mdb\""},
        {"/say \"hi\"; now.mdb", "'/say \"hi\"; now.mdb'"},
        {"/it's \"both\"; x.mdb", "\"/it's \"\"both\"\"; x.mdb\""},
        {"\"lead.mdb", "'\"lead.mdb'"},
        {"'lead.mdb", "\"'lead.mdb\""},
        {" lead.mdb", "\" lead.mdb\""},
        {"/trail.mdb\t", "\"/trail.mdb\t\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ConnectionText(c.path), CString("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + c.value);
    }
}

} // namespace
