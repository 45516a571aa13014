#include "kestrum/finder/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrum/model/library.h"
#include "kestrum/model/res_item.h"
#include "tests/support/recording_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr DWORD kLibraryID = 0x80000000;
constexpr DWORD kRowID = 7;

// An item fetched from the "database", which says when it is deleted.
class RowItem : public CZELResItem {
public:
    explicit RowItem(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~RowItem() override { ++*m_pDeleted; }

private:
    int* m_pDeleted;
};

void SetContent(CZELResItem* item, DWORD id, DWORD type, const std::string& content)
{
    item->SetID(id);
    item->SetType(type);
    item->SetData(reinterpret_cast<const BYTE*>(content.data()), static_cast<DWORD>(content.size()));
}

// A finder as the preview sees it: a list with at most one selected row, a
// library for IDs with the top bit set and rows of a database for the
// others, and the finder's rule for freeing.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest()
        : m_registry(m_scratch),
          m_browser(m_scratch.Folder("browser")),
          m_runtimeEnv("XDG_RUNTIME_DIR", nullptr),
          // Temporary files land where a path has blanks.
          m_tempEnv("TMPDIR", m_scratch.Folder("temp folder with blanks"))
    {
        auto* item = new CZELResItem;
        SetContent(item, 0, RESTYPE_IMAGE, "library picture");
        m_library.AddResource(item);
    }

    void NameBrowser(const std::string& valueLine) { m_registry.NameBrowser(valueLine); }
    void NameBrowser() { NameBrowser("@=\"" + m_browser.Path() + "\""); }

    CSelectedResource Source()
    {
        CSelectedResource source;
        source.selectedID = [this]() -> std::optional<DWORD> {
            ++m_selectionAsked;
            return m_selected;
        };
        source.fetch = [this](DWORD id) -> CZELResItem* {
            m_fetched.push_back(id);
            if (id & 0x80000000)
                return m_library.GetResItem(id);
            if (!m_rowContent)
                return nullptr;
            auto* row = new RowItem(&m_rowsDeleted);
            SetContent(row, id, m_rowType, *m_rowContent);
            return row;
        };
        source.mustFree = [](DWORD id) { return (id & 0x80000000) == 0; };
        return source;
    }

    // Runs a preview; true when it showed nothing (a box would have gone to
    // standard error, there being no window system here).
    bool Preview()
    {
        ::testing::internal::CaptureStderr();
        PreviewInBrowser(Source());
        return ::testing::internal::GetCapturedStderr().empty();
    }

    ScratchFolder m_scratch;
    TestRegistry m_registry;
    RecordingProgram m_browser;
    ScopedEnv m_runtimeEnv;
    ScopedEnv m_tempEnv;

    CZELKestrum m_library;
    std::optional<DWORD> m_selected;
    std::optional<std::string> m_rowContent = std::string("row movie");
    DWORD m_rowType = RESTYPE_FLASH;
    int m_selectionAsked = 0;
    std::vector<DWORD> m_fetched;
    int m_rowsDeleted = 0;
};

TEST_F(PreviewTest, TwoPreviewsMakeTwoLaunchesWithTheirOwnFiles)
{
    NameBrowser();
    m_selected = kRowID;
    EXPECT_TRUE(Preview());
    m_selected = kLibraryID;
    EXPECT_TRUE(Preview());

    std::vector<RecordingProgram::Launch> launches = m_browser.WaitForLaunches(2);
    ASSERT_EQ(launches.size(), 2u);
    std::map<std::string, std::string> contentByPath;
    for (const RecordingProgram::Launch& launch : launches) {
        // The path, blanks and all, is the one argument.
        ASSERT_EQ(launch.args.size(), 1u);
        EXPECT_NE(launch.args[0].find("/temp folder with blanks/"), std::string::npos) << launch.args[0];
        contentByPath[launch.args[0]] = launch.content;
    }
    ASSERT_EQ(contentByPath.size(), 2u) << "each preview has its own temporary file";
    std::vector<std::string> contents;
    for (const auto& [path, content] : contentByPath)
        contents.push_back(content);
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"library picture", "row movie"}));

    // The row was freed after its launch; the library's item stays there.
    EXPECT_EQ(m_fetched, (std::vector<DWORD>{kRowID, kLibraryID}));
    EXPECT_EQ(m_rowsDeleted, 1);
    ASSERT_NE(m_library.GetResItem(kLibraryID), nullptr);
    EXPECT_EQ(m_library.GetResItem(kLibraryID)->GetDataSize(), 15u);
    EXPECT_EQ(ChildProcesses(), std::vector<pid_t>{});
}

TEST_F(PreviewTest, TheBrowserIsLookedUpBeforeAnythingElse)
{
    struct Case {
        const char* what;
        std::optional<std::string> store; // the browser key's value line, or no store
    };
    const std::vector<Case> cases = {
        {"no store, no opener on PATH", std::nullopt},
        {"the key without a default value", "\"Other\"=\"x\""},
        {"the key removed", "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]"},
    };
    m_selected = kRowID;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.store)
            NameBrowser(*c.store);
        EXPECT_TRUE(Preview());
        EXPECT_EQ(m_selectionAsked, 0) << "the list is not even looked at";
        EXPECT_TRUE(m_fetched.empty());
    }
    EXPECT_EQ(m_browser.Launches().size(), 0u);
}

TEST_F(PreviewTest, WithoutARowOrAnItemNothingIsStarted)
{
    NameBrowser();
    m_selected.reset();
    EXPECT_TRUE(Preview());
    EXPECT_EQ(m_selectionAsked, 1);
    EXPECT_TRUE(m_fetched.empty());

    // A row deleted by someone else since the list was filled.
    m_selected = kRowID;
    m_rowContent.reset();
    EXPECT_TRUE(Preview());
    EXPECT_EQ(m_fetched, std::vector<DWORD>{kRowID});
    EXPECT_EQ(m_rowsDeleted, 0);

    // Nothing was started: the next preview is the first launch.
    m_rowContent = "after";
    EXPECT_TRUE(Preview());
    std::vector<RecordingProgram::Launch> launches = m_browser.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].content, "after");
}

TEST_F(PreviewTest, AnEmptyPathOrAMissingBrowserIsIgnored)
{
    m_selected = kRowID;
    for (const std::string& value : {std::string("@=\"\""), "@=\"" + m_scratch.Dir() + "/no such browser\""}) {
        SCOPED_TRACE(value);
        NameBrowser(value);
        const int deletedBefore = m_rowsDeleted;
        EXPECT_TRUE(Preview());
        // The lookup succeeded, so the row was fetched, written out and
        // freed; the launch failed without a word.
        EXPECT_EQ(m_fetched.back(), kRowID);
        EXPECT_EQ(m_rowsDeleted, deletedBefore + 1);
    }
    EXPECT_EQ(m_browser.Launches().size(), 0u);
    EXPECT_EQ(ChildProcesses(), std::vector<pid_t>{});
}

TEST_F(PreviewTest, AnItemWithoutContentStartsTheBrowserWithNothing)
{
    NameBrowser();
    m_selected = kRowID;
    m_rowContent = "";
    EXPECT_TRUE(Preview());
    std::vector<RecordingProgram::Launch> launches = m_browser.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_TRUE(launches[0].args.empty());
    EXPECT_EQ(m_rowsDeleted, 1);
}

TEST_F(PreviewTest, WhereNoStoreNamesABrowserTheDesktopsOpenerIsStarted)
{
    RecordingProgram opener(m_scratch.Folder("opener"));
    const std::string onPath = m_registry.Programs() + "/xdg-open";
    std::filesystem::copy_file(opener.Path(), onPath);
    std::filesystem::permissions(onPath, std::filesystem::perms::owner_all);
    m_selected = kLibraryID;
    EXPECT_TRUE(Preview());
    std::vector<RecordingProgram::Launch> launches = opener.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].content, "library picture");
}

} // namespace
