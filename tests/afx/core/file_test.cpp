/*
 * Tests CFile and CMemFile. For CFile the tests create, truncate, read and write files in a
 * scratch folder, and check the causes reported for failed opens and the sharing modes between
 * openers. They also check that osNoFollow refuses a symbolic link and that osPrivate gives
 * owner-only permissions. For CMemFile they check growth, seeking past the end with zero-filled
 * gaps, SetLength, and how attached buffers behave when fixed and when growable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx/afx.h"
#include "tests/support/scratch_folder.h"

namespace {

// Each test gets its own ScratchFolder, and Path resolves names inside it.
class FileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return scratch.Path(name); }

    ScratchFolder scratch;
};

TEST_F(FileTest, CreateTruncatesWritesAndReadsBack)
{
    std::string path = Path("f.bin");
    // The old contents are longer than what is written next, so the final length of 3 proves
    // modeCreate truncated them.
    std::ofstream(path) << "old contents that are longer";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        file.Write("new", 3);
        file.Close();
    }
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 3u);
    char buf[10] = {};
    EXPECT_EQ(file.Read(buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "new");
    // At the end of the file, Read returns 0.
    EXPECT_EQ(file.Read(buf, sizeof buf), 0u);
    // GetFileName gives only the last component of the path, not the whole path.
    EXPECT_EQ(file.GetFileName(), "f.bin");
}

TEST_F(FileTest, OpenFailuresReportTheirCause)
{
    struct {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {Path("missing"), CFile::modeRead, CFileException::fileNotFound},
        {Path("missing/x"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {"", CFile::modeRead, CFileException::fileNotFound},
    };
    for (auto& c : cases) {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_FALSE(file.IsOpen());
    }
    // The constructor form throws a heap-allocated CFileException pointer, which the catcher must
    // Delete.
    bool thrown = false;
    try {
        CFile file(Path("missing").c_str(), CFile::modeRead);
    } catch (CFileException* e) {
        thrown = e->m_cause == CFileException::fileNotFound;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(FileTest, ExclusiveOpenersExcludeEveryOtherOpener)
{
    std::string path = Path("shared");
    std::ofstream(path) << "x";
    CFile reader1, reader2, exclusive;
    ASSERT_TRUE(reader1.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_TRUE(reader2.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    CFileException error;
    // Two readers already hold the file, so an exclusive opener is refused with sharingViolation.
    EXPECT_FALSE(exclusive.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    reader1.Close();
    reader2.Close();
    ASSERT_TRUE(exclusive.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
    CFile late;
    // While the exclusive opener holds the file, even a plain read is refused.
    EXPECT_FALSE(late.Open(path.c_str(), CFile::modeRead));
    // A refused writer must not have truncated the file before the lock.
    exclusive.Write("abc", 3);
    EXPECT_FALSE(late.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    exclusive.Close();
    // The length of 3 shows that the refused create at the previous step did not truncate the
    // file.
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
}

TEST_F(FileTest, NoFollowRefusesALinkAndPrivateCreatesOwnerOnly)
{
    std::string target = Path("target");
    std::ofstream(target) << "secret";
    std::filesystem::create_symlink(target, Path("link"));
    CFile viaLink;
    CFileException error;
    EXPECT_FALSE(viaLink.Open(Path("link").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::osNoFollow, &error));
    // The target keeps its six bytes, so the refused open through the link did not truncate it.
    EXPECT_EQ(std::filesystem::file_size(target), 6u);

    CFile priv;
    ASSERT_TRUE(priv.Open(Path("private").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::osPrivate));
    priv.Close();
    struct stat st;
    ASSERT_EQ(stat(Path("private").c_str(), &st), 0);
    // Only the owner's read and write bits are set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(MemFileTest, GrowsSeeksAndReads)
{
    // The grow-by of 16 makes the 100 one-byte writes grow the buffer several times.
    CMemFile file(16);
    for (int i = 0; i < 100; ++i) {
        BYTE b = static_cast<BYTE>(i);
        file.Write(&b, 1);
    }
    EXPECT_EQ(file.GetLength(), 100u);
    // Ten bytes before the end of 100 is position 90, so a 20-byte read returns only the 10 that
    // remain.
    file.Seek(-10, CFile::end);
    BYTE buf[20];
    EXPECT_EQ(file.Read(buf, 20), 10u);
    EXPECT_EQ(buf[0], 90);
    // Writing at 120, past the end, raises the length to 121 and zero-fills positions 100 to 119.
    file.Seek(120, CFile::begin);
    BYTE z = 1;
    file.Write(&z, 1);
    EXPECT_EQ(file.GetLength(), 121u);
    file.Seek(105, CFile::begin);
    EXPECT_EQ(file.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 0); // the gap is zero-filled
    file.SetLength(50);
    EXPECT_EQ(file.GetLength(), 50u);
    // SetLength below the current position moves the position to the new end.
    EXPECT_EQ(file.GetPosition(), 50u);
}

TEST(MemFileTest, AttachedBufferIsReadInPlaceAndHandedBack)
{
    BYTE buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CMemFile file;
    // Without a grow-by, the attached buffer is fixed and its whole size counts as content.
    file.Attach(buffer, sizeof buffer);
    EXPECT_EQ(file.GetLength(), 8u);
    BYTE out[8];
    EXPECT_EQ(file.Read(out, 8), 8u);
    EXPECT_EQ(out[7], 8);
    // A fixed buffer cannot grow.
    bool thrown = false;
    try {
        // The position is at the end of the eight bytes, so a one-byte write needs growth and
        // throws.
        file.Write(out, 1);
    } catch (CMemoryException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    // Detach returns the caller's own pointer and leaves the file empty.
    EXPECT_EQ(file.Detach(), buffer);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(buffer[0], 1); // nothing was freed or changed
}

TEST(MemFileTest, GrowableAttachedBufferMovesToItsOwnMemoryAndLeavesTheCallersAlone)
{
    BYTE buffer[4] = {9, 9, 9, 9};
    // With a grow-by of 64, the attached buffer counts as empty, and writing past its 4 bytes
    // moves the data into memory the file allocates.
    CMemFile file(buffer, sizeof buffer, 64);
    EXPECT_EQ(file.GetLength(), 0u); // growable: starts empty
    BYTE data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    file.Write(data, 10);
    EXPECT_EQ(file.GetLength(), 10u);
    BYTE* own = file.Detach();
    ASSERT_NE(own, buffer);
    EXPECT_EQ(own[9], 10);
    // The detached block is the file's own allocation, and the test frees it with std::free.
    std::free(own);
}

} // namespace
