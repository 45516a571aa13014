/*
 * Tests CReplaceFile, which writes a new version of a file without touching the old one and puts
 * it under the file's name on Close. Between Open and Close the old version stays readable,
 * through GetOldFile as well as by its path, and the folder shows no new name. Every test uses a
 * fresh ScratchFolder to create files, read them back and list the folder's names, which shows
 * that no temporary names are left behind. The tests follow one order: Open, Write, then Close to
 * swap the versions in, or Abort, destruction or an exception to keep the old one. Forked children
 * let the parent watch a writer that is killed and two writers that run at once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "afx/afx.h"
#include "afx/core/replace_file.h"
#include "tests/support/scratch_folder.h"

namespace {

// Flags for an ordinary create-or-truncate write; the refusal cases vary them.
constexpr UINT kWrite = CFile::modeCreate | CFile::modeWrite;

// Reads 4096 bytes at a time from the current position until Read returns 0; right after Open, on
// GetOldFile, this gives the old version's whole text.
std::string ReadAll(CFile& file)
{
    std::string bytes;
    char buf[4096];
    while (UINT n = file.Read(buf, sizeof buf))
        bytes.append(buf, n);
    return bytes;
}

// Writes everything in one call; the size is narrowed to UINT, which the largest test data (8 MiB)
// fits.
void Write(CFile& file, const std::string& bytes)
{
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// Follows links. A failed stat is a nonfatal failure naming the path and returns the zeroed
// struct, so later inode comparisons still run.
struct stat Stat(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// lstat examines the link itself rather than its target; a missing path counts as no link.
bool IsLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Runs body in a child process; its exit status, or 128 + the signal that
// ended it.
int InChild(const std::function<int()>& body)
{
    pid_t pid = ::fork();
    // The child never goes back into the test: _exit ends it with body's result and skips the
    // atexit handlers that belong to the parent's run.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    // A failed waitpid gives -1, which no test expects, so it shows up as a mismatch.
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each test gets its own scratch folder, and every path comes from scratch.Path.
class ReplaceFileTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
};

TEST_F(ReplaceFileTest, TheOldVersionStaysUntilTheNewOneIsCompleteThenBothSwapInOneStep)
{
    scratch.Write("doc", "old version");
    // The inode is kept so that after Close the test can tell doc now names a different file, not
    // the old one rewritten in place.
    ino_t oldInode = Stat(scratch.Path("doc")).st_ino;

    CReplaceFile file;
    ASSERT_TRUE(file.Open(scratch.Path("doc").c_str(), kWrite));
    // While the replacement is open, GetOldFile gives a readable handle to the existing version.
    ASSERT_NE(file.GetOldFile(), nullptr);
    EXPECT_EQ(ReadAll(*file.GetOldFile()), "old version");
    Write(file, "the new version");
    // Until Close, readers see the old version and the folder shows nothing new.
    EXPECT_EQ(scratch.Read("doc"), "old version");
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"doc"});

    // Close puts the new version under the name and leaves the object closed.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(scratch.Read("doc"), "the new version");
    // A new inode shows the old file was replaced, not overwritten.
    EXPECT_NE(Stat(scratch.Path("doc")).st_ino, oldInode);
    // No temporary name is left beside doc.
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"doc"});
}

TEST_F(ReplaceFileTest, AMissingFileIsCreatedOnlyIfNobodyMadeItMeanwhile)
{
    {
        CReplaceFile file;
        ASSERT_TRUE(file.Open(scratch.Path("new").c_str(), kWrite));
        // A missing file has no old version, so GetOldFile gives null.
        EXPECT_EQ(file.GetOldFile(), nullptr);
        Write(file, "made");
        // Even a file that is new stays out of the folder until Close.
        EXPECT_EQ(scratch.Names(), std::set<std::string>{});
        file.Close();
    }
    EXPECT_EQ(scratch.Read("new"), "made");

    // Second case: "raced" is created by someone else between Open and Close, and Close must
    // refuse to overwrite it.
    CReplaceFile file;
    ASSERT_TRUE(file.Open(scratch.Path("raced").c_str(), kWrite));
    Write(file, "mine");
    scratch.Write("raced", "theirs");
    try {
        file.Close();
        ADD_FAILURE() << "Close replaced a file made meanwhile";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_lOsError, EEXIST);
        EXPECT_STREQ(e->m_strFileName, scratch.Path("raced").c_str());
        e->Delete();
    }
    // After the failed Close the object is closed, its bytes are gone and only the other writer's
    // file remains.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(scratch.Read("raced"), "theirs");
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"new", "raced"}));
}

TEST_F(ReplaceFileTest, AVersionThatIsNotClosedLeavesTheOldOneAndNothingElse)
{
    // Three ways of ending without Close; each one must leave doc as "old" and no other name in
    // the folder.
    const std::pair<const char*, std::function<void(CReplaceFile&)>> endings[] = {
        {"Abort", [](CReplaceFile& file) { file.Abort(); }},
        {"destroyed open", [](CReplaceFile&) {}},
        {"an exception while writing", [](CReplaceFile& file) {
             // The archive stores into the replacement, then an exception unwinds past it, as a
             // serializer failing partway would.
             try {
                 CArchive ar(&file, CArchive::store);
                 ar << static_cast<DWORD>(7);
                 AfxThrowArchiveException(CArchiveException::genericException);
             } catch (CArchiveException* e) {
                 e->Delete();
             }
         }},
    };
    for (const auto& [what, end] : endings) {
        // doc is reset to "old" in every round, so each ending starts from the same state.
        scratch.Write("doc", "old");
        {
            // The inner scope destroys the CReplaceFile before the folder is checked, so
            // destroying an open object is part of what is tested.
            CReplaceFile file;
            ASSERT_TRUE(file.Open(scratch.Path("doc").c_str(), kWrite)) << what;
            Write(file, "half of a new version");
            end(file);
        }
        EXPECT_EQ(scratch.Read("doc"), "old") << what;
        EXPECT_EQ(scratch.Names(), std::set<std::string>{"doc"}) << what;
    }
}

TEST_F(ReplaceFileTest, AWriterKilledHalfWayLeavesTheOldVersionAndNoDebris)
{
    scratch.Write("doc", "old");
    const std::string path = scratch.Path("doc");
    // The child writes 8 MiB and then kills itself, so no destructor or Close runs; the folder
    // then holds only what the file system kept.
    int status = InChild([&] {
        CReplaceFile file;
        if (!file.Open(path.c_str(), kWrite))
            return 1;
        Write(file, std::string(8 << 20, 'x'));
        ::raise(SIGKILL);
        // Reached only if raise returns, which gives status 2 instead of 128 + SIGKILL.
        return 2;
    });
    EXPECT_EQ(status, 128 + SIGKILL);
    EXPECT_EQ(scratch.Read("doc"), "old");
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"doc"});
}

TEST_F(ReplaceFileTest, LinksAreWrittenThroughToTheFileTheyName)
{
    // The links sit at the top of scratch and point into sub, so a relative link must be resolved
    // against the link's own folder.
    std::filesystem::create_directory(scratch.Path("sub"));
    scratch.Write("sub/real", "old");
    // A relative link, and a link to that link.
    ASSERT_EQ(::symlink("sub/real", scratch.Path("link").c_str()), 0);
    // Opening chain must follow two links to reach sub/real.
    ASSERT_EQ(::symlink("link", scratch.Path("chain").c_str()), 0);
    // A link to a file that does not exist yet.
    ASSERT_EQ(::symlink("sub/made", scratch.Path("dangling").c_str()), 0);

    // A chain of links and a dangling link are both written through to the file they name.
    for (const char* name : {"chain", "dangling"}) {
        CReplaceFile file;
        ASSERT_TRUE(file.Open(scratch.Path(name).c_str(), kWrite)) << name;
        Write(file, std::string("through ") + name);
        file.Close();
    }
    EXPECT_EQ(scratch.Read("sub/real"), "through chain");
    EXPECT_EQ(scratch.Read("sub/made"), "through dangling");
    // The names that were opened are still links; Close replaced the files they point to, not the
    // links.
    for (const char* name : {"link", "chain", "dangling"})
        EXPECT_TRUE(IsLink(scratch.Path(name))) << name;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"sub", "link", "chain", "dangling"}));
}

// A link in a folder where anyone may make names but only their owners may
// take them away (a sticky folder open to all, as /tmp) may have been left
// there by another user to steer the write to a file of their choosing. It
// is followed only when it is this user's own or the folder owner's, as the
// system protects such links from being followed by a plain open.
TEST_F(ReplaceFileTest, ALinkAnotherUserLeftInASharedFolderIsNotFollowed)
{
    // The cases need chown and lchown to give the folder and link to a uid other than the
    // caller's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    const uid_t me = ::geteuid();
    // Stands for another user; the cases only need it to differ from me.
    const uid_t other = 65534;
    struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        // Whether Open must follow the link and write through it.
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", 01777, me, other, false},
        {"my own link there", 01777, me, me, true},
        {"the folder owner's link there", 01777, other, other, true},
        {"another user's link in a folder that is not sticky", 0777, me, other, true},
        {"another user's link in a sticky folder only its owner writes", 01755, me, other, true},
    };
    // The folder is rebuilt for each case so that the mode and owner of the case before do not
    // carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = scratch.Path("shared");
        const std::string link = folder + "/out";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        // A gid of -1 leaves the group as it is.
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        scratch.Write("target", "precious");
        ASSERT_EQ(::symlink(scratch.Path("target").c_str(), link.c_str()), 0);
        // lchown changes the owner of the link itself, not of its target.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);

        CReplaceFile file;
        CFileException error;
        // When a link is refused, Open returns false with EACCES in error and target keeps
        // "precious".
        const bool opened = file.Open(link.c_str(), kWrite, &error);
        EXPECT_EQ(opened, c.followed);
        if (opened) {
            Write(file, "written through");
            file.Close();
            EXPECT_EQ(scratch.Read("target"), "written through");
        } else {
            EXPECT_EQ(error.m_lOsError, EACCES);
            EXPECT_EQ(scratch.Read("target"), "precious");
        }
        // Either way the link stays a link.
        EXPECT_TRUE(IsLink(link));
    }
}

TEST_F(ReplaceFileTest, TheNewVersionKeepsTheOldOnesModeAndOwner)
{
    const std::string path = scratch.Path("doc");
    scratch.Write("doc", "old");
    // An explicitly set mode, so a match after Close shows it was carried over to the new inode.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Only root can give a file to somebody else to begin with.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Owner and group differ from the caller's, so only a copy from the old file could give
        // them to the new one.
        ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    }
    struct stat before = Stat(path);

    CReplaceFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kWrite));
    Write(file, "new");
    file.Close();

    struct stat after = Stat(path);
    EXPECT_NE(after.st_ino, before.st_ino);
    // Masking with 07777 drops the file-type bits and keeps the permissions plus the setuid,
    // setgid and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
        EXPECT_EQ(after.st_uid, 1234u);
    }
}

TEST_F(ReplaceFileTest, RefusesWhatAPlainWriteWouldNotHaveChanged)
{
    std::filesystem::create_directory(scratch.Path("folder"));
    ASSERT_EQ(::mkfifo(scratch.Path("fifo").c_str(), 0644), 0);
    scratch.Write("readonly", "kept");
    ASSERT_EQ(::chmod(scratch.Path("readonly").c_str(), 0444), 0);
    scratch.Write("plain", "kept");
    // Snapshot of the names, so that afterwards it shows no refusal created anything.
    const std::set<std::string> names = scratch.Names();

    // Each case pairs a path and open flags with the errno Open must report.
    struct {
        std::string path;
        UINT flags;
        int error;
    } cases[] = {
        {scratch.Path("folder"), kWrite, EISDIR},
        // Refused at once: a pipe is never opened in a way that waits.
        {scratch.Path("fifo"), kWrite, EINVAL},
        // Write-protected: refused for root as well.
        {scratch.Path("readonly"), kWrite, EACCES},
        {scratch.Path("missing"), CFile::modeWrite, ENOENT},
        {scratch.Path("none/doc"), kWrite, ENOENT},
        {scratch.Path("plain"), CFile::modeCreate | CFile::modeRead, EINVAL},
        {scratch.Path("plain"), kWrite | CFile::modeNoTruncate, EINVAL},
        {"", kWrite, ENOENT},
    };
    for (auto& c : cases) {
        CReplaceFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_lOsError, c.error) << c.path;
        // m_cause must be what OsErrorToException gives for that errno, so the two fields agree.
        EXPECT_EQ(error.m_cause, CFileException::OsErrorToException(c.error)) << c.path;
        EXPECT_STREQ(error.m_strFileName, c.path.c_str());
        EXPECT_FALSE(file.IsOpen());
        // Close after a failed Open must neither throw nor create anything; the name check below
        // covers the latter.
        file.Close(); // nothing to put in place
    }
    EXPECT_EQ(scratch.Read("readonly"), "kept");
    EXPECT_EQ(scratch.Read("plain"), "kept");
    EXPECT_EQ(scratch.Names(), names);
}

TEST_F(ReplaceFileTest, WaitsForOtherOpenersOfTheOldVersionAsLongAsAsked)
{
    const std::string path = scratch.Path("doc");
    scratch.Write("doc", "old");
    // reader holds doc with shareDenyWrite, so writers are turned away.
    CFile reader(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);

    CReplaceFile impatient;
    CFileException error;
    // With no lock wait set, Open fails at once with a sharing violation.
    EXPECT_FALSE(impatient.Open(path.c_str(), kWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);

    // The thread closes reader after about 100 ms, well within the wait set on patient.
    std::thread release([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reader.Close();
    });
    CReplaceFile patient;
    patient.SetLockWait(10000);
    // Succeeds only because Open keeps trying until the reader lets go.
    EXPECT_TRUE(patient.Open(path.c_str(), kWrite, &error));
    release.join();
    // While the replacement is open, other openers are kept out in turn.
    CFile late;
    EXPECT_FALSE(late.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    Write(patient, "new");
    patient.Close();
    EXPECT_EQ(scratch.Read("doc"), "new");
}

TEST_F(ReplaceFileTest, ReplacementsOfOneFileByTwoProcessesFollowEachOther)
{
    // Each process adds a line to what the last replacement left, a hundred
    // times over; a replacement that worked on a version another had
    // already replaced would lose that one's line.
    const std::string path = scratch.Path("log");
    scratch.Write("log", "");
    // Gives, for each letter, a child body that makes 100 replacements, each built from the old
    // version read through GetOldFile.
    auto appender = [&path](char who) {
        return [&path, who] {
            for (int i = 0; i < 100; ++i) {
                CReplaceFile file;
                // A long wait, so that each process waits out the other's replacement instead of
                // failing.
                file.SetLockWait(30000);
                if (!file.Open(path.c_str(), kWrite))
                    return 1;
                // The new text is the old one plus one line, such as "b7\n"; working from a
                // version the other process had already replaced would drop that process's line.
                std::string text = ReadAll(*file.GetOldFile()) + who + std::to_string(i) + "\n";
                Write(file, text);
                file.Close();
            }
            return 0;
        };
    };
    // One appender runs in a forked child while InChild runs the other at the same time.
    pid_t first = ::fork();
    if (first == 0)
        ::_exit(appender('a')());
    EXPECT_EQ(InChild(appender('b')), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::istringstream lines(scratch.Read("log"));
    std::set<std::string> seen;
    // A repeated line fails here, and 200 distinct lines (100 from each letter) show that no
    // replacement was lost.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(seen.insert(line).second) << line;
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"log"});
}

} // namespace
