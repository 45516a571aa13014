/*
 * Checks CRegistryKey against a test registry written as REGEDIT4 files, one file per root. The
 * constructor picks the root and whether keys open read-only. Each OpenKey goes below whatever key
 * is open and replaces it only on success, closing the old one. ReadString copies a value's bytes
 * up to the first zero. OpenKeys counts the keys still open, so a leak shows up.
 */
#include "kestrum/finder/registry_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/test_registry.h"

namespace {

class RegistryKeyTest : public ::testing::Test {
protected:
    // The header is added here, so bodies hold only keys and values, and the mode becomes the
    // store file's permission.
    void Store(const char* root, const std::string& body, mode_t mode = 0644)
    {
        m_registry.Store(root, "REGEDIT4\n\n" + body, mode);
    }
    std::size_t OpenKeys() const
    {
        // Keys already open when the test registry was made are subtracted, so a test counts only
        // its own.
        return afx::internal::CountOpenRegistryKeys() - m_registry.OpenBefore();
    }

    ScratchFolder m_scratch;
    TestRegistry m_registry{m_scratch};
};

const std::string kMachine = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n"
                             "@=\"vendor default\"\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Sub]\n"
                             "@=\"sub default\"\n";

CString Default(CRegistryKey& key)
{
    CString text;
    EXPECT_TRUE(key.ReadString("", text));
    return text;
}

TEST_F(RegistryKeyTest, OneTrailingBackslashIsDropped)
{
    Store("HKEY_LOCAL_MACHINE", kMachine);
    struct Case {
        const char* path;
        BOOL opens;
    };
    // Only one trailing backslash is dropped. A lone backslash becomes an empty path, which opens
    // the root, while two backslashes leave an empty last part that fails.
    const std::vector<Case> cases = {
        {"SOFTWARE\\Vendor", TRUE},
        {"SOFTWARE\\Vendor\\", TRUE},
        {"SOFTWARE\\Vendor\\\\", FALSE}, // one dropped, one left: an empty last part
        {"\\", TRUE},                    // the root itself
        {"", TRUE},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh key, because on a key already open each path would start below
        // it.
        CRegistryKey key(TRUE, TRUE);
        EXPECT_EQ(key.OpenKey(c.path), c.opens) << c.path;
    }
    CRegistryKey key(TRUE, TRUE);
    ASSERT_TRUE(key.OpenKey("SOFTWARE\\Vendor\\"));
    EXPECT_EQ(Default(key), "vendor default");
}

TEST_F(RegistryKeyTest, EachOpenGoesBelowTheKeyOpenedBefore)
{
    Store("HKEY_LOCAL_MACHINE", kMachine);
    CRegistryKey key(TRUE, TRUE);
    ASSERT_TRUE(key.OpenKey("SOFTWARE"));
    // This open would look for SOFTWARE under SOFTWARE.
    EXPECT_FALSE(key.OpenKey("SOFTWARE\\Vendor")) << "the path is below SOFTWARE now";
    ASSERT_TRUE(key.OpenKey("Vendor"));
    EXPECT_EQ(Default(key), "vendor default");
    // The keys replaced were closed: only the last one is open.
    EXPECT_EQ(OpenKeys(), 1u);
    ASSERT_TRUE(key.OpenKey("Sub\\"));
    EXPECT_EQ(Default(key), "sub default");
    EXPECT_EQ(OpenKeys(), 1u);
}

TEST_F(RegistryKeyTest, AFailedOpenKeepsTheKeyItHad)
{
    Store("HKEY_LOCAL_MACHINE", kMachine);
    CRegistryKey key(TRUE, TRUE);
    ASSERT_TRUE(key.OpenKey("SOFTWARE\\Vendor"));
    // A doubled or a leading backslash gives an empty part, which fails like a missing name.
    for (const char* missing : {"Missing", "Sub\\\\", "\\Sub"})
        EXPECT_FALSE(key.OpenKey(missing)) << missing;
    EXPECT_EQ(Default(key), "vendor default");
    ASSERT_TRUE(key.OpenKey("Sub"));
    EXPECT_EQ(Default(key), "sub default");

    // From the root as well: a failed open leaves the root.
    CRegistryKey root(TRUE, TRUE);
    EXPECT_FALSE(root.OpenKey("SOFTWARE\\Missing"));
    ASSERT_TRUE(root.OpenKey("SOFTWARE\\Vendor"));
    EXPECT_EQ(Default(root), "vendor default");
}

TEST_F(RegistryKeyTest, RootAndRightsFollowTheConstructor)
{
    Store("HKEY_LOCAL_MACHINE", kMachine);
    // A store without any write bit: keys there open for reading only.
    Store("HKEY_CURRENT_USER", "[HKEY_CURRENT_USER\\SOFTWARE\\Vendor]\n@=\"user default\"\n", 0444);
    struct Case {
        BOOL localMachine;
        BOOL readOnly;
        BOOL opens;
        const char* text;
    };
    // The last case asks for write access in the store made without a write bit. That open fails,
    // so ReadString fails too and text stays empty.
    const std::vector<Case> cases = {
        {TRUE, TRUE, TRUE, "vendor default"},
        {TRUE, FALSE, TRUE, "vendor default"},
        {FALSE, TRUE, TRUE, "user default"},
        {FALSE, FALSE, FALSE, ""},
    };
    for (const Case& c : cases) {
        CRegistryKey key(c.localMachine, c.readOnly);
        EXPECT_EQ(key.OpenKey("SOFTWARE\\Vendor"), c.opens) << c.localMachine << c.readOnly;
        CString text;
        EXPECT_EQ(key.ReadString("", text), c.opens);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(RegistryKeyTest, ReadStringGivesTheTextUpToItsFirstZero)
{
    Store("HKEY_LOCAL_MACHINE", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n"
                                "\"text\"=\"C:\\\\Program Files\\\\x.exe\"\n"
                                "\"empty\"=\"\"\n"
                                "\"inner zero\"=hex:41,42,00,43\n"
                                "\"no zero\"=hex:41,42\n"
                                "\"no bytes\"=hex:\n"
                                "\"number\"=dword:00000041\n"
                                "\"expand\"=hex(2):25,54,4d,50,25,00\n");
    struct Case {
        const char* name;
        BOOL read;
        const char* text;
    };
    // A dword's four bytes are stored low byte first, so its text ends at the first zero after one
    // character. The hex(2) bytes are copied as they are.
    const std::vector<Case> cases = {
        {"text", TRUE, "C:\\Program Files\\x.exe"},
        {"empty", TRUE, ""},
        {"inner zero", TRUE, "AB"},
        {"no zero", TRUE, "AB"},
        {"no bytes", TRUE, ""},
        // The type is not looked at, and nothing is expanded.
        {"number", TRUE, "A"},
        {"expand", TRUE, "%TMP%"},
        {"missing", FALSE, ""},
    };
    CRegistryKey key(TRUE, TRUE);
    ASSERT_TRUE(key.OpenKey("SOFTWARE\\Vendor"));
    for (const Case& c : cases) {
        // The preset text shows that a failed read clears the string, since the missing value
        // expects an empty one.
        CString text = "left from before";
        EXPECT_EQ(key.ReadString(c.name, text), c.read) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(RegistryKeyTest, AClosedKeyReadsNothing)
{
    Store("HKEY_LOCAL_MACHINE", kMachine);
    {
        CRegistryKey key(TRUE, TRUE);
        ASSERT_TRUE(key.OpenKey("SOFTWARE\\Vendor"));
        EXPECT_EQ(OpenKeys(), 1u);
        key.CloseKey();
        EXPECT_EQ(OpenKeys(), 0u);
        // A second close changes nothing. After closing, reads fail, and so does opening Sub,
        // which existed below the closed key.
        key.CloseKey();
        CString text;
        EXPECT_FALSE(key.ReadString("", text));
        EXPECT_FALSE(key.OpenKey("Sub"));
    }
    {
        // The destructor closes what is open.
        CRegistryKey key(TRUE, TRUE);
        ASSERT_TRUE(key.OpenKey("SOFTWARE\\Vendor"));
    }
    EXPECT_EQ(OpenKeys(), 0u);
}

} // namespace
