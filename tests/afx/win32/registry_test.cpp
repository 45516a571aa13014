/*
 * Drives RegOpenKeyExA, RegQueryValueExA and RegCloseKey end to end against REGEDIT4 store files,
 * one per root, that TestRegistry writes into a scratch folder. Each test writes the stores it
 * needs through Store, then opens keys and reads values through Read, Text and Open, which also
 * check what every call must answer, such as a null handle after a failed open. The tests pin path
 * rules, the two-step value query, handle and parameter checks, rights that follow the store
 * file's write bits, a browser key built from an xdg-open found on PATH, and files that are no
 * usable store.
 */
#include "afx/win32/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_registry.h"

namespace {

// The key whose default value names the browser; with no store naming it, it is built from an
// xdg-open found on PATH.
constexpr const char* kBrowserKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

// m_scratch is declared before m_registry, which is built on it, so the folder exists first and is
// destroyed last.
class RegistryTest : public ::testing::Test {
protected:
    // Writes root's store file with the given permission bits; whether the write bit is on decides
    // whether write rights are granted.
    std::string Store(const char* root, const std::string& text, mode_t mode = 0644)
    {
        return m_registry.Store(root, text, mode);
    }
    // An executable shell script under "programs on path" in the scratch folder, a folder name
    // that holds spaces.
    std::string Program(const char* name, mode_t mode = 0755)
    {
        return m_scratch.Write("programs on path/" + std::string(name), "#!/bin/sh\n", mode);
    }

    // The text (with its zero) of a value of an open key, read in two
    // steps; what the last call answered goes into result.
    static std::string Text(HKEY key, const char* name, LONG* result = nullptr)
    {
        // The first call passes no buffer and learns the size; the second fills a buffer of
        // exactly that size, zero included, which is why expected strings are built with an
        // explicit length such as std::string("1.0", 4).
        DWORD size = 0;
        LONG r = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
        std::string text;
        // On a failed first call the empty string comes back and result holds that call's code.
        if (r == ERROR_SUCCESS) {
            text.resize(size);
            r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
        }
        if (result)
            *result = r;
        return text;
    }

    // The same for the key at path below root, opened for this read.
    static std::string Read(HKEY root, const char* path, const char* name, LONG* result = nullptr)
    {
        HKEY key = nullptr;
        // KEY_READ is enough to query; the handle is closed here so callers need not.
        LONG r = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
        std::string text;
        if (r == ERROR_SUCCESS) {
            // r now holds Text's answer, so a missing value reports ERROR_FILE_NOT_FOUND even
            // though the open succeeded.
            text = Text(key, name, &r);
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        }
        if (result)
            *result = r;
        return text;
    }

    static LONG Open(HKEY root, const char* path, REGSAM rights = KEY_READ)
    {
        // Preset to a non-null value, its own address, so the check below sees whether a failed
        // open wrote nullptr.
        HKEY key = reinterpret_cast<HKEY>(&key);
        const LONG r = RegOpenKeyExA(root, path, 0, rights, &key);
        // Closed at once so repeated checks leave no handle open.
        if (r == ERROR_SUCCESS)
            RegCloseKey(key);
        else
            EXPECT_EQ(key, nullptr) << "a failed open gives no handle";
        return r;
    }

    ScratchFolder m_scratch;
    TestRegistry m_registry{m_scratch};
};

// Vendor holds a default, a text and a dword value, and Vendor\Sub sits below it; SOFTWARE has no
// section of its own and exists only through the keys below it.
const std::string kStore = "REGEDIT4\n"
                           "\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n"
                           "@=\"C:\\\\Program Files\\\\Vendor\"\n"
                           "\"Version\"=\"1.0\"\n"
                           "\"Count\"=dword:00000003\n"
                           "\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Sub]\n"
                           "\"Name\"=\"below\"\n";

TEST_F(RegistryTest, EachRootReadsItsOwnFile)
{
    Store("HKEY_LOCAL_MACHINE", kStore);
    Store("HKEY_CURRENT_USER", "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Vendor]\n\"Version\"=\"user\"\n");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Version"), std::string("1.0", 4));
    // Paths and value names match without regard to case, and both "" and a null name read the
    // default value, 23 characters plus its zero.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "software\\vendor", ""), std::string("C:\\Program Files\\Vendor", 24));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", nullptr), std::string("C:\\Program Files\\Vendor", 24));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, "SOFTWARE\\Vendor", "VERSION"), std::string("user", 5));
    // Roots with no store written answer not found for any key below them.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_USERS})
        EXPECT_EQ(Open(root, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, KeysOpenBelowOpenKeys)
{
    Store("HKEY_LOCAL_MACHINE", kStore);
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    // Paths are taken relative to the open key: "Vendor\Sub" below SOFTWARE.
    EXPECT_EQ(Read(software, "Vendor\\Sub", "Name"), std::string("below", 6));
    // An empty path opens the same key again.
    for (LPCSTR same : {"", static_cast<LPCSTR>(nullptr)}) {
        HKEY again = nullptr;
        ASSERT_EQ(RegOpenKeyExA(software, same, 0, KEY_READ, &again), ERROR_SUCCESS);
        // Each reopen is a new handle to the same key, closed on its own.
        EXPECT_NE(again, software);
        EXPECT_EQ(Read(again, "Vendor", "Version"), std::string("1.0", 4));
        EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    }
    // Relative to SOFTWARE this names SOFTWARE\SOFTWARE\Vendor, which does not exist.
    EXPECT_EQ(Open(software, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
}

TEST_F(RegistryTest, PathsWithAnEmptyPartAreRefused)
{
    Store("HKEY_LOCAL_MACHINE", kStore);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_SUCCESS);
    // Leading, trailing and doubled backslashes give ERROR_BAD_PATHNAME, not ERROR_FILE_NOT_FOUND,
    // so a malformed path is told apart from a missing key.
    for (const char* bad : {"SOFTWARE\\Vendor\\", "\\SOFTWARE\\Vendor", "SOFTWARE\\\\Vendor", "\\"})
        EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, bad), ERROR_BAD_PATHNAME) << bad;
}

TEST_F(RegistryTest, ValuesComeInTwoSteps)
{
    Store("HKEY_LOCAL_MACHINE", kStore);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    // Asking with no buffer reports the type and the size needed.
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 4u); // the text and its zero

    BYTE small[3] = {9, 9, 9};
    size = sizeof small;
    // A buffer of 3 for 4 bytes fails with ERROR_MORE_DATA and size set to the 4 needed.
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 9) << "nothing is written into a buffer that is too small";

    BYTE exact[8] = {};
    size = sizeof exact;
    // A buffer of 8 for a dword: size is cut to the 4 bytes written, lowest byte first.
    EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, exact, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(exact[0], 3);

    // Whether a value is there, without its data.
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // A missing value is not found, even when only its size is asked.
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size, or a non-null reserved pointer, is refused with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, exact, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Version", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AnOpenKeyKeepsTheValuesItWasOpenedWith)
{
    Store("HKEY_LOCAL_MACHINE", kStore);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_READ, &key), ERROR_SUCCESS);
    // The store is replaced while the key is open.
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"Version\"=\"2.0\"\n");
    // The open handle still answers from what it was opened with; only a new open sees 2.0.
    EXPECT_EQ(Text(key, "Version"), std::string("1.0", 4));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Version"), std::string("2.0", 4));
}

TEST_F(RegistryTest, RootsNeedNoOpening)
{
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n[HKEY_LOCAL_MACHINE]\n\"Top\"=\"root value\"\n");
    // A predefined root handle is queried directly, without RegOpenKeyExA.
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, "Top"), std::string("root value", 11));
    LONG result = ERROR_SUCCESS;
    // The root section has no default value, so the empty name is not found.
    Text(HKEY_LOCAL_MACHINE, "", &result);
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
    // Closing a predefined root is accepted.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, ""), ERROR_SUCCESS) << "a root is there without a store";
}

TEST_F(RegistryTest, HandlesAreCheckedBeforeTheyAreUsed)
{
    Store("HKEY_LOCAL_MACHINE", kStore);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD size = 0;
    int notAKey = 0;
    // A handle already closed, a null handle and a pointer to something that is no key are each
    // refused with ERROR_INVALID_HANDLE by close, query and open alike.
    for (HKEY bad : {key, static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(&notAKey)}) {
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(bad, "", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(Open(bad, "Vendor"), ERROR_INVALID_HANDLE);
    }
    // A null result pointer and options of 1 are refused; the failed open also sets key, which
    // still held the closed handle, to nullptr.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 1, KEY_READ, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
    // REG_OPTION_OPEN_LINK is accepted as an option and opens the key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", REG_OPTION_OPEN_LINK, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, RightsAreGrantedAsTheStoreAllows)
{
    // The two stores differ only in the write bits of their file mode.
    Store("HKEY_LOCAL_MACHINE", kStore, 0644);
    Store("HKEY_CURRENT_USER", "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Vendor]\n\"Version\"=\"user\"\n", 0444);
    const REGSAM queryOnly = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
    struct Case {
        HKEY root;
        REGSAM rights;
        LONG expected;
    };
    // The 0644 store grants write rights as well as read ones.
    const std::vector<Case> cases = {
        {HKEY_LOCAL_MACHINE, queryOnly, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, KEY_WRITE, ERROR_SUCCESS},
        // No write bit: a store that is not to be changed, whoever asks.
        {HKEY_CURRENT_USER, queryOnly, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, KEY_READ, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {HKEY_CURRENT_USER, KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {HKEY_CURRENT_USER, GENERIC_WRITE, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.root, "SOFTWARE\\Vendor", c.rights), c.expected) << std::hex << c.rights;

    // A key opened without the right to query gives no values.
    HKEY key = nullptr;
    // A right that is no query right still opens the key; the query is then denied.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_ENUMERATE_SUB_KEYS, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, WithoutAStoreTheRootsAreEmpty)
{
    // With AFX_REGISTRY_DIR unset the store written below is not found, so every key is missing
    // and only the root itself opens.
    ScopedEnv noStore("AFX_REGISTRY_DIR", nullptr);
    Store("HKEY_LOCAL_MACHINE", kStore);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey), ERROR_FILE_NOT_FOUND) << "no opener on PATH";
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, ""), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TheBrowserIsTheDesktopsOpenerWhereNoStoreNamesIt)
{
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey), ERROR_FILE_NOT_FOUND) << "no opener on PATH yet";
    const std::string opener = Program("xdg-open");
    // The missing folder comes first and /usr/bin last, so the search passes over a folder that is
    // not there and takes the scratch program before any system one.
    ScopedEnv path("PATH", "/nonexistent:" + m_registry.Programs() + ":/usr/bin");
    // The default value is the opener's full path plus its zero.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kBrowserKey, ""), opener + '\0');
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\app paths\\iexplore.exe", ""),
              opener + '\0');
    // The keys above it are there, without values; nothing else is.
    LONG result = 0;
    // SOFTWARE\Microsoft opens but has no default value, so the text stays empty and the query's
    // code is kept.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", "", &result), "");
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows"), ERROR_SUCCESS);
    // Only the path down to the browser key is made; a sibling such as Office, and the same path
    // under the other root, are absent.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Office"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, kBrowserKey), ERROR_FILE_NOT_FOUND);
    // It is the platform's, not a store's: nobody may change it.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey, KEY_ALL_ACCESS), ERROR_ACCESS_DENIED);

    // A store has the last word: it names another browser, the key without
    // a default value, or no key at all.
    const std::string key = "[HKEY_LOCAL_MACHINE\\" + std::string(kBrowserKey) + "]\n";
    // A store section for the key replaces the built-in one entirely, even when it has no default
    // value.
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n" + key + "@=\"/opt/browser\"\n");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kBrowserKey, ""), std::string("/opt/browser", 13));
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n" + key + "\"Path\"=\"/opt\"\n");
    Read(HKEY_LOCAL_MACHINE, kBrowserKey, "", &result);
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
    // Removing the key in the store also takes away the keys above it that it alone made; removing
    // a key further up does the same.
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\" + std::string(kBrowserKey) + "]\n");
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft"), ERROR_FILE_NOT_FOUND);
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]\n");
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft"), ERROR_FILE_NOT_FOUND);

    // An opener that cannot run is no opener.
    Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n");
    // An empty store says nothing of the key, so the opener on PATH counts again.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey), ERROR_SUCCESS);
    ::chmod(opener.c_str(), 0644);
    // Without its execute bits the opener is passed over.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kBrowserKey), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HostileStoresAreNoStores)
{
    // The place this root's store is read from; each hostile case puts something else there.
    const std::string path = m_registry.StorePath("HKEY_LOCAL_MACHINE");
    // A FIFO that nobody writes to must not make the open wait.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    // Reading the FIFO must not block; the open fails as if there were no store.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    std::filesystem::remove(path);
    // A folder where the file should be.
    std::filesystem::create_directory(path);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    // A folder in place of the file still leaves the root itself openable.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, ""), ERROR_SUCCESS);
    std::filesystem::remove(path);
    // Larger than any store: not read at all.
    std::string big = kStore + std::string(16u << 20, ';');
    // 16 MiB of ';' after kStore: even the Vendor key at its very start is not found.
    Store("HKEY_LOCAL_MACHINE", big);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    // A link to a store is followed like the file itself.
    Store("HKEY_CURRENT_USER", kStore);
    // The oversized file goes first so the link can take its name.
    std::filesystem::remove(path);
    // The LOCAL_MACHINE store becomes a link to the CURRENT_USER file, which holds kStore's
    // LOCAL_MACHINE sections, so reading through it finds Version 1.0.
    std::filesystem::create_symlink(m_registry.StorePath("HKEY_CURRENT_USER"), path);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Version"), std::string("1.0", 4));
}

} // namespace
