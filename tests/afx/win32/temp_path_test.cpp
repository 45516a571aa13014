/*
 * Tests GetTempPathA, which returns, with a trailing slash, a folder named afx-<effective uid>
 * under the first absolute, non-empty base among XDG_RUNTIME_DIR, TMPDIR and /tmp. It creates that
 * folder with mode 0700 whatever the umask. It passes over a base whose folder is a link, is not a
 * directory, belongs to someone else, is open to others or cannot be written by its owner. Where
 * /tmp's usual folder is taken, it makes a private folder named after the usual one and writes one
 * debug line; where nothing can be made, it returns 0. Buffer sizes follow the Win32 rules, and
 * the last two tests check the CFile flags osNoFollow, osPrivate and osRegularOnly.
 */
#include "afx/win32/temp_path.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "afx/core/file.h"
#include "afx/win32/debug_output.h"
#include "tests/support/debug_lines.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/private_tmp.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

namespace {

class TempPathTest : public ::testing::Test {
protected:
    // Makes a subfolder of the scratch root with mode 0755. A failure is recorded, but the path is
    // still returned, so the test goes on with it.
    std::string Dir(const std::string& name)
    {
        std::string path = m_root + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
        return path;
    }
    // The folder expected under a base: the base, then /afx- and the effective uid, for example
    // /tmp/afx-1000 for uid 1000.
    static std::string Own(const std::string& base)
    {
        return base + "/afx-" + std::to_string(::geteuid());
    }
    static std::string GetTempPathString()
    {
        char buffer[4096];
        // Filling the buffer with '#' first makes a missing terminator visible: strlen must equal
        // the returned length, so the terminator sits exactly at index n.
        std::memset(buffer, '#', sizeof buffer);
        DWORD n = GetTempPathA(sizeof buffer, buffer);
        // Zero means failure. Returning an empty string lets callers compare the result directly
        // with an expected path.
        if (n == 0)
            return {};
        EXPECT_EQ(std::strlen(buffer), n);
        return std::string(buffer, n);
    }

    ScratchFolder m_scratch;
    // A reference into m_scratch. It is valid because m_scratch is declared, and so constructed,
    // first.
    const std::string& m_root = m_scratch.Dir();
};

// lstat is used so that a symbolic link reports its own mode, not its target's.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

} // namespace

TEST_F(TempPathTest, PrivateFolderUnderTheFirstUsableBase)
{
    const std::string runtime = Dir("runtime");
    const std::string tmpdir = Dir("tmpdir");
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
        ScopedEnv tmp("TMPDIR", tmpdir.c_str());
        // XDG_RUNTIME_DIR is tried before TMPDIR, so the folder goes under runtime.
        EXPECT_EQ(GetTempPathString(), Own(runtime) + "/");
        const mode_t mode = ModeOf(Own(runtime));
        EXPECT_TRUE(S_ISDIR(mode));
        EXPECT_EQ(mode & 07777, 0700u);
        // Asked again: the same folder, still fine.
        EXPECT_EQ(GetTempPathString(), Own(runtime) + "/");
    }
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
        // With XDG_RUNTIME_DIR unset, TMPDIR is used, and its trailing slashes are dropped:
        // tmpdir/// gives tmpdir/afx-<uid>/.
        ScopedEnv tmp("TMPDIR", (tmpdir + "///").c_str());
        EXPECT_EQ(GetTempPathString(), Own(tmpdir) + "/");
    }
    {
        // Relative and empty bases are not used.
        ScopedEnv xdg("XDG_RUNTIME_DIR", "");
        ScopedEnv tmp("TMPDIR", "relative/dir");
        // With both bases rejected, the search ends at /tmp.
        EXPECT_EQ(GetTempPathString(), Own("/tmp") + "/");
    }
}

TEST_F(TempPathTest, CreatesTheFolderPrivateWhateverTheUmask)
{
    const std::string base = Dir("base");
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", base.c_str());
    const mode_t old = ::umask(0277); // would leave the owner only r-x
    const std::string path = GetTempPathString();
    ::umask(old);
    EXPECT_EQ(path, Own(base) + "/");
    // The mode is 0700 although umask 0277 would have taken away the owner's write bit, so the
    // mode is set apart from the umask.
    EXPECT_EQ(ModeOf(Own(base)) & 07777, 0700u);
}

TEST_F(TempPathTest, FoldersOthersCouldReachAreRefused)
{
    const std::string elsewhere = Dir("elsewhere");
    struct Case {
        const char* name;
        // Puts something at the folder's name under the base.
        void (*plant)(const std::string& folder, const std::string& elsewhere);
    };
    // Each case plants, at the bad base's folder name, something the call must not use. In the
    // link case the target is made 0700, so the refusal comes from the link itself and not from
    // the target's mode.
    const Case cases[] = {
        {"a symbolic link to a directory",
         [](const std::string& folder, const std::string& target) {
             ASSERT_EQ(::chmod(target.c_str(), 0700), 0);
             ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
         }},
        {"a directory open to everyone",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
         }},
        {"a directory the group can read",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(folder.c_str(), 0740), 0);
         }},
        {"someone else's directory",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             // Hands the folder to a uid other than the test's own. Without root the chown fails,
             // and the ASSERT then ends the lambda.
             ASSERT_EQ(::chown(folder.c_str(), ::geteuid() == 65534 ? 65533 : 65534, ::getegid()), 0)
                 << "changing a folder's owner needs root";
         }},
        {"a regular file",
         [](const std::string& folder, const std::string&) {
             const int fd = ::open(folder.c_str(), O_CREAT | O_WRONLY, 0600);
             ASSERT_GE(fd, 0);
             ::close(fd);
         }},
        {"a directory its owner cannot write",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(::mkdir(folder.c_str(), 0500), 0);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Separate bad and good bases for each case keep one case's planted entry away from the
        // next case.
        const std::string bad = Dir("bad" + std::to_string(n));
        const std::string good = Dir("good" + std::to_string(n));
        ++n;
        c.plant(Own(bad), elsewhere);
        // An ASSERT inside the lambda returns only from the lambda, so the test looks for a fatal
        // failure and stops here.
        if (::testing::Test::HasFatalFailure())
            return;
        ScopedEnv xdg("XDG_RUNTIME_DIR", bad.c_str());
        ScopedEnv tmp("TMPDIR", good.c_str());
        // The planted folder is passed over for the next base.
        EXPECT_EQ(GetTempPathString(), Own(good) + "/");
        // ...and left as it was.
        struct stat st;
        // lstat still succeeding shows that the planted entry was neither removed nor replaced.
        EXPECT_EQ(::lstat(Own(bad).c_str(), &st), 0);
    }
}

TEST_F(TempPathTest, BufferSizesFollowWin32)
{
    const std::string base = Dir("sizes");
    ScopedEnv xdg("XDG_RUNTIME_DIR", base.c_str());
    const std::string expected = Own(base) + "/";
    // length counts the path without its terminator. For a 30-character path, for example, the
    // call needs a buffer of 31.
    const DWORD length = static_cast<DWORD>(expected.size());

    // Too small by one (no room for the terminator) or more: the size
    // needed, with the terminator, and nothing written.
    for (DWORD size : {DWORD(0), DWORD(1), length - 1, length}) {
        SCOPED_TRACE(size);
        char buffer[512];
        std::memset(buffer, '#', sizeof buffer);
        // A size of exactly length fails as well, since the terminator needs one more byte.
        EXPECT_EQ(GetTempPathA(size, buffer), length + 1);
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(buffer[length - 1], '#');
        EXPECT_EQ(buffer[length], '#');
    }
    // With a null buffer the call only reports the size needed, whatever size is passed.
    EXPECT_EQ(GetTempPathA(0, nullptr), length + 1);
    EXPECT_EQ(GetTempPathA(100, nullptr), length + 1);

    // Just big enough: the path, its terminator, and its length.
    char buffer[512];
    std::memset(buffer, '#', sizeof buffer);
    // With exactly length+1 bytes, the call succeeds, returns the length without the terminator,
    // and leaves the next byte as '#'.
    EXPECT_EQ(GetTempPathA(length + 1, buffer), length);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(buffer[length + 1], '#');
    // GetTempPath, the name without a suffix, must behave the same way here.
    EXPECT_EQ(GetTempPath(sizeof buffer, buffer), length);
}

TEST_F(TempPathTest, WhereTheUsualFolderCannotBeOursAPrivateOneIsMadeElsewhere)
{
    // Every base's usual folder planted, /tmp's included, by someone else:
    // done where /tmp is a file system of the test's own.
    struct Case {
        const char* name;
        // Puts something at the usual folder's name; false when it cannot.
        bool (*plant)(const std::string& folder);
    };
    const Case cases[] = {
        {"another user's folder",
         [](const std::string& folder) {
             // Changing a folder's owner needs root.
             return ::mkdir(folder.c_str(), 0700) == 0 &&
                    ::chown(folder.c_str(), ::geteuid() == 65534 ? 65533 : 65534, ::getegid()) == 0;
         }},
        {"a folder open to everyone",
         [](const std::string& folder) {
             return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0777) == 0;
         }},
        {"a link to another folder",
         [](const std::string& folder) {
             return ::mkdir("/tmp/theirs", 0700) == 0 && ::symlink("/tmp/theirs", folder.c_str()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RunWithPrivateTmp runs the lambda with /tmp as a file system of its own. It gives no
        // value where that cannot be set up; otherwise it gives the lambda's text, which is empty
        // on success.
        const std::optional<std::string> failure = RunWithPrivateTmp([&]() -> std::string {
            const std::string usual = "/tmp/afx-" + std::to_string(::geteuid());
            struct stat planted;
            if (!c.plant(usual) || ::lstat(usual.c_str(), &planted) != 0)
                return "nothing could be planted";
            ::setenv("XDG_RUNTIME_DIR", "/nonexistent/runtime", 1);
            ::unsetenv("TMPDIR");
            std::vector<std::string> traces;
            std::string first, second;
            {
                DebugLines output;
                first = GetTempPathString();
                second = GetTempPathString();
                traces = output.lines;
            }

            // The replacement must start with the usual name followed by a hyphen, and must end
            // with a slash.
            if (first.rfind(usual + "-", 0) != 0 || first.back() != '/')
                return "the folder given is " + first;
            // A second call must find the same folder again, not make another one.
            if (second != first)
                return "asked again, the folder given is " + second;
            struct stat st;
            if (::lstat(first.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
                (st.st_mode & 07777) != 0700)
                return "the folder given is not private";
            struct stat after;
            if (::lstat(usual.c_str(), &after) != 0 || after.st_mode != planted.st_mode ||
                after.st_uid != planted.st_uid)
                return "the planted folder was changed";
            // One line over two calls means only the first call traced the fallback.
            if (traces.size() != 1 || traces[0].find(usual) == std::string::npos ||
                traces[0].find(first.substr(0, first.size() - 1)) == std::string::npos)
                return "the trace was not one line naming both folders";
            return "";
        });
        if (!failure)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(*failure, "");
    }
}

TEST_F(TempPathTest, NowhereToMakeAFolderGivesZero)
{
    // /tmp read-only and no other base: no folder can be had at all.
    const std::optional<std::string> failure = RunWithPrivateTmp(
        []() -> std::string {
            ::setenv("XDG_RUNTIME_DIR", "/nonexistent/runtime", 1);
            ::setenv("TMPDIR", "/tmp", 1);
            char buffer[512];
            std::memset(buffer, '#', sizeof buffer);
            // With /tmp read-only and the runtime base missing, no folder can be made, so the call
            // must return 0 and write nothing to the buffer.
            const DWORD n = GetTempPathA(sizeof buffer, buffer);
            return n == 0 && buffer[0] == '#' ? "" : "GetTempPath gave " + std::to_string(n);
        },
        PrivateTmp::ReadOnly);
    if (!failure)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(*failure, "");
}

TEST_F(TempPathTest, NoFollowRefusesALinkPlantedAtAFileName)
{
    // Someone plants a link at the name a temporary file will take, pointing
    // at a file of ours.
    const std::string dir = Dir("files");
    const std::string victim = m_root + "/victim.txt";
    {
        CFile file(victim.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write("precious", 8);
    }
    const std::string name = dir + "/temp0.txt";
    // The link sits where a temporary file would be created, and it points at victim.
    ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);

    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(name.c_str(),
                           CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::osNoFollow |
                               CFile::osPrivate,
                           &error));
    // osNoFollow makes the open fail on the link with ELOOP, so victim keeps its 8 bytes.
    EXPECT_EQ(error.m_lOsError, ELOOP);
    EXPECT_FALSE(file.IsOpen());
    struct stat st;
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 8) << "the link was followed and its target truncated";

    // Without the link, the same flags create a file only its owner reads.
    ASSERT_EQ(::unlink(name.c_str()), 0);
    // With umask 0 the file gets exactly the mode it is created with, so the 0600 checked below
    // comes from osPrivate.
    const mode_t old = ::umask(0);
    const BOOL opened = file.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive |
                                                    CFile::osNoFollow | CFile::osPrivate);
    ::umask(old);
    ASSERT_TRUE(opened);
    file.Close();
    EXPECT_EQ(ModeOf(name) & 07777, 0600u);
}

TEST_F(TempPathTest, RegularOnlyRefusesAFifoOrADeviceWithoutWaiting)
{
    const std::string dir = Dir("special");
    const UINT flags = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::osNoFollow |
                       CFile::osPrivate | CFile::osRegularOnly;
    const std::string fifo = dir + "/temp0.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CFile file;
    {
        // Without a reader, opening for writing would wait for one.
        FifoWatchdog watchdog(fifo);
        EXPECT_FALSE(file.Open(fifo.c_str(), flags));
        // Finish returning false is taken to mean that the open returned without waiting.
        EXPECT_FALSE(watchdog.Finish()) << "the open waited for someone to read the FIFO";
    }
    // With a reader it opens at once, and is still no file.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    CFileException error;
    EXPECT_FALSE(file.Open(fifo.c_str(), flags, &error));
    // A FIFO that could be opened is still refused, with accessDenied as the cause.
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    ::close(reader);
    // A character device is refused too, even when opened without modeCreate.
    EXPECT_FALSE(file.Open("/dev/null", CFile::modeWrite | CFile::osRegularOnly));
    EXPECT_FALSE(file.IsOpen());

    // A regular file opens, and reads and writes as usual.
    const std::string plain = dir + "/temp1.txt";
    ASSERT_TRUE(file.Open(plain.c_str(), flags));
    file.Write("abc", 3);
    file.Close();
    // osRegularOnly does not get in the way of reading an ordinary file back.
    ASSERT_TRUE(file.Open(plain.c_str(), CFile::modeRead | CFile::osRegularOnly));
    char text[4] = {};
    EXPECT_EQ(file.Read(text, 3), 3u);
    EXPECT_STREQ(text, "abc");
}
