#include <QCoreApplication>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kestrum/kestrum.h"
#include "afx/win32/icon.h"
#include "tests/support/child_process.h"
#include "tests/support/database_beside.h"
#include "tests/support/database_file.h"
#include "tests/support/debug_lines.h"
#include "tests/support/resource_db.h"

namespace {

std::vector<unsigned char> Blob(size_t n, unsigned char seed)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i);
    return bytes;
}

class SharedKestrumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<ResourceDatabase>(ResourceDatabase::Journal::WriteAheadLog);
        raw = std::make_unique<RawDb>(db->Path());
    }

    CString Path() const { return CString(db->Path()); }

    std::unique_ptr<ResourceDatabase> db;
    std::unique_ptr<RawDb> raw; // open all along, as a writer of the shared file would be
};

TEST_F(SharedKestrumTest, LooksItemsUpAndKeepsThem)
{
    long long id = raw->Insert({0, "Logo", RESTYPE_ICON, "brand", Blob(5000, 3)});
    CSharedKestrum shared;
    EXPECT_EQ(shared.GetResItem(static_cast<DWORD>(id)), nullptr); // not open yet
    ASSERT_TRUE(shared.ChangeDatabase(Path()));

    CZELResItem* item = shared.GetResItem(static_cast<DWORD>(id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "Logo");
    EXPECT_EQ(item->GetKeyword(), "brand");
    EXPECT_EQ(item->GetType(), static_cast<DWORD>(RESTYPE_ICON));
    EXPECT_EQ(item->GetDataSize(), 5000u);

    // Served from the cache from now on, even when the row is gone.
    raw->Exec("DELETE FROM RESTABLE");
    EXPECT_EQ(shared.GetResItem(static_cast<DWORD>(id)), item);
}

TEST_F(SharedKestrumTest, MissingIdIsNotCachedAndIsAskedForAgain)
{
    CSharedKestrum shared;
    ASSERT_TRUE(shared.ChangeDatabase(Path()));
    EXPECT_EQ(shared.GetResItem(77), nullptr);
    raw->Insert({77, "late", RESTYPE_IMAGE, std::nullopt, std::nullopt});
    CZELResItem* item = shared.GetResItem(77);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "late");
    EXPECT_EQ(item->GetDataSize(), 0u);
}

TEST_F(SharedKestrumTest, OverflowDropsTheHundredLeastRecentlyUsed)
{
    raw->Exec("BEGIN");
    for (int i = 1; i <= 201; ++i)
        raw->Insert({i, "r" + std::to_string(i), RESTYPE_IMAGE, std::nullopt, Blob(16, static_cast<unsigned char>(i))});
    raw->Exec("COMMIT");
    CSharedKestrum shared;
    ASSERT_TRUE(shared.ChangeDatabase(Path()));
    for (DWORD id = 1; id <= 200; ++id)
        ASSERT_NE(shared.GetResItem(id), nullptr);
    // Used again: now the most recent, so the overflow passes it by.
    ASSERT_NE(shared.GetResItem(3), nullptr);
    ASSERT_NE(shared.GetResItem(201), nullptr); // the 201st item: 100 go at once

    raw->Exec("DELETE FROM RESTABLE"); // from now on only the cache answers
    std::vector<DWORD> cached;
    for (DWORD id = 1; id <= 201; ++id) {
        if (shared.GetResItem(id))
            cached.push_back(id);
    }
    std::vector<DWORD> expected = {3};
    for (DWORD id = 102; id <= 201; ++id)
        expected.push_back(id);
    EXPECT_EQ(cached, expected);
}

TEST_F(SharedKestrumTest, ClearOnOneObjectLeavesAnotherServingItsHitsOnly)
{
    long long a = raw->Insert({0, "a", 1, std::nullopt, std::nullopt});
    long long b = raw->Insert({0, "b", 1, std::nullopt, std::nullopt});
    CSharedKestrum first, second;
    ASSERT_TRUE(first.ChangeDatabase(Path()));
    ASSERT_NE(first.GetResItem(static_cast<DWORD>(a)), nullptr);
    ASSERT_TRUE(second.ChangeDatabase(Path())); // replaces the connection for both
    ASSERT_NE(first.GetResItem(static_cast<DWORD>(b)), nullptr); // read through the new one

    second.Clear(); // closes the database for every object
    EXPECT_NE(first.GetResItem(static_cast<DWORD>(a)), nullptr);
    EXPECT_NE(first.GetResItem(static_cast<DWORD>(b)), nullptr);
    long long c = raw->Insert({0, "c", 1, std::nullopt, std::nullopt});
    EXPECT_EQ(first.GetResItem(static_cast<DWORD>(c)), nullptr);
    EXPECT_EQ(second.GetResItem(static_cast<DWORD>(a)), nullptr); // closed

    // Opening again brings the other object's misses back too.
    ASSERT_TRUE(second.ChangeDatabase(Path()));
    EXPECT_NE(first.GetResItem(static_cast<DWORD>(c)), nullptr);
}

TEST_F(SharedKestrumTest, ChangeDatabaseToAMissingPathKeepsTheOldOne)
{
    long long id = raw->Insert({0, "kept", 1, std::nullopt, std::nullopt});
    CSharedKestrum shared;
    ASSERT_TRUE(shared.ChangeDatabase(Path()));
    EXPECT_FALSE(shared.ChangeDatabase(CString((std::filesystem::path(db->Dir()) / "missing.mdb").c_str())));
    EXPECT_NE(shared.GetResItem(static_cast<DWORD>(id)), nullptr);
}

// The path is one value of the connection text, whatever it holds: a path
// that names another file inside it opens itself, never that file.
TEST_F(SharedKestrumTest, ChangeDatabaseOpensExactlyThePathItIsGiven)
{
    const std::string w = db->Dir();
    const DWORD id = static_cast<DWORD>(raw->Insert({0, "decoy", RESTYPE_IMAGE, std::nullopt, std::nullopt}));
    raw->Exec("PRAGMA journal_mode=DELETE"); // every row in the file itself, for the copies
    std::filesystem::copy_file(db->Path(), w + "/other.mdb");

    const std::string names[] = {
        "y; Data Source=" + w + "/other.mdb",
        "y;Data Source='" + w + "/other.mdb'",
        "it's \"here\"; Data Source=" + w + "/other.mdb",
        "say \"hi\"; now.mdb",
        "\"quoted\".mdb",
        "'quoted'.mdb",
        "a=b.mdb",
        "ends in a blank.mdb ",
    };
    auto sqlText = [](const std::string& text) {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    };
    for (const std::string& name : names) {
        const std::string path = w + "/" + name;
        SCOPED_TRACE(path);
        raw->Exec("UPDATE RESTABLE SET NAME=" + sqlText(name));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(db->Path(), path);

        CSharedKestrum shared;
        ASSERT_TRUE(shared.ChangeDatabase(CString(path.c_str())));
        CZELResItem* item = shared.GetResItem(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetName(), CString(name.c_str()));
    }
}

TEST_F(SharedKestrumTest, ChangeDatabaseToAFileThatIsNoDatabaseReportsAndCloses)
{
    long long id = raw->Insert({0, "x", 1, std::nullopt, std::nullopt});
    CSharedKestrum shared;
    ASSERT_TRUE(shared.ChangeDatabase(Path()));
    ASSERT_NE(shared.GetResItem(static_cast<DWORD>(id)), nullptr);

    std::string junk = db->Dir() + "/junk.mdb";
    std::ofstream(junk) << std::string(4096, 'j');
    if (QCoreApplication::instance())
        GTEST_SKIP() << "a widget application already runs in this process: the box would wait for a person";
    testing::internal::CaptureStderr(); // the error box, without a screen
    EXPECT_FALSE(shared.ChangeDatabase(CString(junk)));
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.rfind("Change Database error.\n\tCode = ", 0), 0u) << box;
    EXPECT_NE(box.find(" Msg: "), std::string::npos);
    EXPECT_NE(box.find("junk.mdb"), std::string::npos) << box; // the description names the file
    EXPECT_EQ(box.substr(box.size() - 2), "\n\n");            // the report's own line feed, then the box's

    // Closed, with an empty cache: even the item seen before is gone.
    EXPECT_EQ(shared.GetResItem(static_cast<DWORD>(id)), nullptr);
    ASSERT_TRUE(shared.ChangeDatabase(Path()));
    EXPECT_NE(shared.GetResItem(static_cast<DWORD>(id)), nullptr);
}

TEST_F(SharedKestrumTest, ForwardersTraceAndAnswerEmptyWithoutAnItem)
{
    std::vector<unsigned char> icon;
    {
        std::ifstream in(std::string(KESTRUM_TEST_DATA) + "/icons/multi.ico", std::ios::binary);
        icon.assign(std::istreambuf_iterator<char>(in), {});
    }
    long long id = raw->Insert({0, "icon", RESTYPE_ICON, std::nullopt, icon});
    CSharedKestrum shared;
    ASSERT_TRUE(shared.ChangeDatabase(Path()));
    {
        DebugLines traces;
        EXPECT_EQ(shared.LoadIcon(5555, 16, 16), nullptr);
        EXPECT_EQ(traces.lines, (std::vector<std::string>{"enter CSharedKestrum::LoadIcon, 5555",
                                                          "finished GetResItem, 5555"}));
    }
    {
        DebugLines traces;
        HICON hIcon = shared.LoadIcon(static_cast<DWORD>(id), 16, 16);
        ASSERT_NE(hIcon, nullptr);
        SIZE size{};
        EXPECT_TRUE(AfxGetIconSize(hIcon, &size));
        EXPECT_EQ(size.cx, 16);
        DestroyIcon(hIcon);
        ASSERT_GE(traces.lines.size(), 3u);
        EXPECT_EQ(traces.lines.front(), "enter CSharedKestrum::LoadIcon, " + std::to_string(id));
        EXPECT_EQ(traces.lines[1], "finished GetResItem, " + std::to_string(id));
        EXPECT_EQ(traces.lines.back(), "icon " + std::to_string(id) + " loaded");
    }
    EXPECT_EQ(shared.GetResFile(5555), "");
    EXPECT_EQ(shared.LoadCursor(5555), nullptr);
    EXPECT_EQ(shared.LoadCursor(static_cast<DWORD>(id)), nullptr); // an icon is no cursor
    EXPECT_FALSE(shared.DrawJpeg(5555, nullptr, CRect(0, 0, 1, 1), TRUE));
    CString file = shared.GetResFile(static_cast<DWORD>(id));
    EXPECT_EQ(file.Right(4), ".txt");
}

// Init looks for Resource.mdb beside the module's own file.
class DatabaseBesideTheModule : public DatabaseBeside {
public:
    DatabaseBesideTheModule() : DatabaseBeside(GetModuleHandle("libkestrum.so")) {}
};

// A copy of the fixture's file that holds all its rows in the file itself,
// with a rollback journal, as `kestrum db init` makes files; any user may
// read it.
void CopyAsRollbackFile(const ResourceDatabase& source, const std::string& target)
{
    source.Raw().Exec("PRAGMA journal_mode=DELETE");
    std::filesystem::copy_file(source.Path(), target);
    using std::filesystem::perms;
    std::filesystem::permissions(target, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

TEST(SharedKestrumInit, OpensTheDatabaseBesideTheModule)
{
    DatabaseBesideTheModule beside;
    std::filesystem::path target = beside.Path();

    CSharedKestrum shared;
    EXPECT_FALSE(shared.Init(true)); // no file: false, and no box

    ResourceDatabase source(ResourceDatabase::Journal::WriteAheadLog);
    long long id = source.Raw().Insert({0, "beside", RESTYPE_IMAGE, std::nullopt, std::nullopt});
    CopyAsRollbackFile(source, target);

    ASSERT_TRUE(shared.Init(true));
    CZELResItem* item = shared.GetResItem(static_cast<DWORD>(id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "beside");
    // Already open: true at once, whatever the argument and the file.
    std::filesystem::rename(target, target.string() + ".away");
    EXPECT_TRUE(shared.Init(false));
    std::filesystem::rename(target.string() + ".away", target);

    CSharedKestrum other;
    shared.Clear();
    ASSERT_TRUE(other.Init(false));
    EXPECT_NE(other.GetResItem(static_cast<DWORD>(id)), nullptr);

    // A file there that is no database: the report, and false.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "a widget application already runs in this process: the box would wait for a person";
    other.Clear();
    std::filesystem::remove(target);
    std::ofstream(target) << std::string(2048, 'x');
    testing::internal::CaptureStderr();
    CSharedKestrum third;
    EXPECT_FALSE(third.Init(true));
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.rfind("Init Database error.\n\tCode = ", 0), 0u) << box;
    EXPECT_EQ(third.GetResItem(static_cast<DWORD>(id)), nullptr);
}

// A host that opens the database for writing and looks items up leaves the
// file as it was; a reader who may read the file but not write it or its
// folder (the module's folder is such a folder to it) opens it, and keeps
// answering from it, also for rows another process wrote while it ran.
TEST(SharedKestrumInit, AReaderWhoCannotWriteTheFolderKeepsAnsweringWhileOthersOpenAndWrite)
{
    std::string whyNot;
    std::optional<testchild::Account> account = testchild::UnprivilegedAccount(&whyNot);
    if (!account)
        GTEST_SKIP() << whyNot;
    DatabaseBesideTheModule beside;
    ResourceDatabase source(ResourceDatabase::Journal::WriteAheadLog);
    const DWORD first = static_cast<DWORD>(source.Raw().Insert({0, "first", RESTYPE_IMAGE, std::nullopt, Blob(3000, 1)}));
    const DWORD second = static_cast<DWORD>(source.Raw().Insert({0, "second", RESTYPE_GIF, "kw", Blob(80000, 2)}));
    CopyAsRollbackFile(source, beside.Path());
    const std::string before = dbfile::Contents(beside.Path());
    const DWORD added = second + 1;

    testchild::StepSignal opened;
    testchild::StepSignal written;
    ASSERT_TRUE(opened.Usable() && written.Usable());
    pid_t reader = testchild::RunChildAs(*account, [&] {
        opened.CloseReading();
        written.CloseWriting();
        if (access(std::filesystem::path(beside.Path()).parent_path().c_str(), W_OK) == 0)
            return 5;
        CSharedKestrum shared;
        if (!shared.Init(true))
            return 10;
        CZELResItem* item = shared.GetResItem(first);
        if (!item || item->GetName() != "first")
            return 11;
        opened.Send();
        if (!written.Wait())
            return 12;
        // Neither is in its cache: both come from the file.
        item = shared.GetResItem(second);
        if (!item || item->GetName() != "second" || item->GetDataSize() != 80000)
            return 13;
        item = shared.GetResItem(added);
        if (!item || item->GetName() != "added")
            return 14;
        // And it opens the file afresh.
        CSharedKestrum fresh;
        if (!fresh.ChangeDatabase(CString(beside.Path().c_str())) || !fresh.GetResItem(added))
            return 15;
        return 0;
    });
    opened.CloseWriting();
    written.CloseReading();
    ASSERT_TRUE(opened.Wait().has_value()) << "the reader did not open the file; exit " << testchild::ExitCode(reader);

    {
        CSharedKestrum host;
        ASSERT_TRUE(host.Init(false));
        EXPECT_NE(host.GetResItem(first), nullptr);
        EXPECT_NE(host.GetResItem(second), nullptr);
        EXPECT_EQ(host.GetResItem(added), nullptr);
        host.Clear();
    }
    EXPECT_TRUE(dbfile::HoldsAsBefore(beside.Path(), before));

    // Another process adds a row, as the editing pages do.
    pid_t writer = testchild::RunChild([&] {
        _RecordsetPtr rows;
        rows.CreateInstance(__uuidof(Recordset));
        rows->Open("SELECT * FROM RESTABLE",
                   _variant_t(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + beside.Path()).c_str()),
                   adOpenDynamic, adLockOptimistic, adCmdText);
        rows->AddNew();
        rows->GetFields()->GetItem(1L)->PutValue("added");
        rows->GetFields()->GetItem(2L)->PutValue(static_cast<long>(RESTYPE_IMAGE));
        rows->Update();
        return static_cast<DWORD>(static_cast<long>(rows->GetFields()->GetItem(0L)->GetValue())) == added ? 0 : 1;
    });
    EXPECT_EQ(testchild::ExitCode(writer), 0);
    EXPECT_EQ(dbfile::JournalVersions(beside.Path()), "1 1");
    EXPECT_EQ(dbfile::FilesBeside(beside.Path()), std::vector<std::string>());

    written.Send();
    EXPECT_EQ(testchild::ExitCode(reader), 0);
}

} // namespace
