// Icon handles: ownership, refusal of what is not a live handle, the Qt
// side the framework draws with, and loading from files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "afx/win32/icon_handle_p.h"
#include "tests/afx/win32/icon_test_support.h"
#include "tests/support/scratch_folder.h"

using namespace icon_test;
using namespace afx::internal;

namespace {

// Builds the smallest content that holds together: one frame of the given size filled with one
// colour, and one step that shows frame 0 at rate 0. The hot spot is left at its default. Tests
// start from this and spoil one part, so a refusal can be tied to that one change.
IconContent StillContent(int width, int height, QRgb colour)
{
    IconContent content;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    content.frames.push_back(image);
    content.stepRates.push_back(0);
    content.stepFrames.push_back(0);
    return content;
}

} // namespace

// Covers null, a pointer that was never a handle, and a handle after it is freed. In each case the
// functions must answer false or zero rather than act on the pointer.
TEST(IconHandle, DestroyFreesOnceAndRefusesWhatIsNotALiveHandle)
{
    EXPECT_FALSE(DestroyIcon(nullptr));
    EXPECT_FALSE(DestroyCursor(nullptr));

    // A stack int passed as a handle: if DestroyIcon wrote through it, notAnIcon would no longer
    // be 0, so the check below shows the memory was left untouched.
    int notAnIcon = 0;
    HICON foreign = reinterpret_cast<HICON>(&notAnIcon);
    EXPECT_FALSE(DestroyIcon(foreign));
    EXPECT_EQ(notAnIcon, 0);
    EXPECT_FALSE(AfxGetIconFrameCount(foreign));

    const Bytes file = ReadFixture("depth8.ico");
    HICON icon = AfxLoadIconFromMemory(file.data(), file.size(), IMAGE_ICON, 0, 0);
    ASSERT_NE(icon, nullptr);
    // depth8.ico holds one image, so a live handle reports one frame; after DestroyIcon the same
    // value must report 0.
    EXPECT_EQ(AfxGetIconFrameCount(icon), 1);
    EXPECT_TRUE(DestroyIcon(icon));
    // Gone: every function refuses it now.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(AfxGetIconFrameCount(icon), 0);
    EXPECT_EQ(AfxGetIconStepCount(icon), 0);
    SIZE size{};
    EXPECT_FALSE(AfxGetIconSize(icon, &size));
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(icon, &info));
    std::vector<DWORD> pixels;
    EXPECT_FALSE(AfxGetIconPixels(icon, 0, &pixels, nullptr));
    EXPECT_TRUE(IconImage(icon).isNull());
}

// The same .cur bytes loaded once as a cursor and once as an icon give two distinct handles, each
// freed on its own. The last call fails because that handle is already gone, whichever function is
// used.
TEST(IconHandle, CursorsAndIconsAreFreedByEitherFunction)
{
    const Bytes cur = ReadFixture("pointer.cur");
    HICON cursor = AfxLoadIconFromMemory(cur.data(), cur.size(), IMAGE_CURSOR, 0, 0);
    HICON icon = AfxLoadIconFromMemory(cur.data(), cur.size(), IMAGE_ICON, 0, 0);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(cursor, icon);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyCursor(icon));
}

// The handle is live, so each refusal here comes from the null output pointer alone and not from
// the handle.
TEST(IconHandle, NullOutputPointersAreRefused)
{
    Icon icon = Load(ReadFixture("depth8.ico"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(GetIconInfo(icon.get(), nullptr));
    EXPECT_FALSE(AfxGetIconSize(icon.get(), nullptr));
    EXPECT_FALSE(AfxGetIconStepRate(icon.get(), 0, nullptr));
    EXPECT_FALSE(AfxGetIconStepFrame(icon.get(), 0, nullptr));
    EXPECT_FALSE(AfxGetIconPixels(icon.get(), 0, nullptr, nullptr));
}

// The QImage taken from frame 0 must still hold its 5 by 4 pixels after the handle is destroyed.
// Index 1 is past the only frame and -1 is below 0, so both give a null image.
TEST(IconHandle, TheFrameImageOutlivesTheHandle)
{
    HICON icon = CreateIconHandle(StillContent(5, 4, qRgba(9, 8, 7, 255)));
    ASSERT_NE(icon, nullptr);
    QImage frame = IconImage(icon, 0);
    EXPECT_TRUE(IconImage(icon, 1).isNull());
    EXPECT_TRUE(IconImage(icon, -1).isNull());
    ASSERT_TRUE(DestroyIcon(icon));
    ASSERT_EQ(frame.size(), QSize(5, 4));
    EXPECT_EQ(frame.pixel(4, 3), qRgba(9, 8, 7, 255));
}

// Each case breaks one rule that CreateIconHandle checks; c.name is streamed so a failing case
// names itself. The hot spot (5, 0) is outside because x on a 5-wide frame runs 0 to 4.
TEST(IconHandle, ContentThatDoesNotHoldTogetherMakesNoHandle)
{
    struct Case {
        const char* name;
        std::function<void(IconContent&)> spoil;
    };
    const Case cases[] = {
        {"no frames", [](IconContent& c) { c.frames.clear(); }},
        {"null frame", [](IconContent& c) { c.frames[0] = QImage(); }},
        {"frames of two sizes", [](IconContent& c) { c.frames.push_back(QImage(3, 3, QImage::Format_ARGB32)); }},
        {"no steps",
         [](IconContent& c) {
             c.stepRates.clear();
             c.stepFrames.clear();
         }},
        {"step lists differ", [](IconContent& c) { c.stepRates.push_back(1); }},
        {"step names a missing frame", [](IconContent& c) { c.stepFrames[0] = 1; }},
        {"negative step frame", [](IconContent& c) { c.stepFrames[0] = -1; }},
        {"hot spot outside", [](IconContent& c) { c.hotSpot = POINT{5, 0}; }},
        {"negative hot spot", [](IconContent& c) { c.hotSpot = POINT{0, -1}; }},
    };
    // The unspoilt content must give a handle, or a refusal below would prove nothing.
    Icon good(CreateIconHandle(StillContent(5, 4, qRgb(1, 2, 3))));
    EXPECT_TRUE(good);
    for (const Case& c : cases) {
        IconContent content = StillContent(5, 4, qRgb(1, 2, 3));
        c.spoil(content);
        EXPECT_FALSE(Icon(CreateIconHandle(std::move(content)))) << c.name;
    }
}

// A premultiplied pixel (100, 50, 0) at alpha 128 unpremultiplies to about (200, 100, 0), hence
// the tolerance of 1 on red and green. The fully transparent pixel must come back as 0 in every
// channel.
TEST(IconHandle, FramesAreStoredAsStraightArgbWithoutColourUnderTransparency)
{
    IconContent content = StillContent(2, 1, 0);
    QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixel(0, 0, qRgba(100, 50, 0, 128)); // straight (200, 100, 0) at half alpha
    premultiplied.setPixel(1, 0, qRgba(0, 0, 0, 0));
    content.frames[0] = premultiplied;
    Icon icon(CreateIconHandle(std::move(content)));
    ASSERT_TRUE(icon);
    EXPECT_EQ(IconImage(icon.get()).format(), QImage::Format_ARGB32);
    Pixels p = FramePixels(icon.get());
    const QRgb straight = p.at(0, 0);
    EXPECT_EQ(qAlpha(straight), 128);
    EXPECT_NEAR(qRed(straight), 200, 1);
    EXPECT_NEAR(qGreen(straight), 100, 1);
    EXPECT_EQ(qBlue(straight), 0);
    EXPECT_EQ(p.at(1, 0), 0u);
}

// ---------------------------------------------------------------------------
// Files

class IconFiles : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the scratch folder and returns the full path that
    // LoadFile takes.
    std::string Write(const char* name, const Bytes& bytes)
    {
        return m_scratch.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    ScratchFolder m_scratch;
    // m_scratch is declared first, so it is built before this reference binds to its Dir().
    const std::string& m_dir = m_scratch.Dir();
};

TEST_F(IconFiles, LoadsWhatTheBytesWouldLoad)
{
    // Asking for 16 by 16 picks multi.ico's 16-pixel image; its top right pixel is opaque green.
    Icon fromFile = LoadFile(Write("a.ico", ReadFixture("multi.ico")), IMAGE_ICON, 16, 16);
    ASSERT_TRUE(fromFile);
    Pixels p = FramePixels(fromFile.get());
    EXPECT_EQ(p.size.cx, 16);
    EXPECT_EQ(p.at(15, 0), Argb(255, 0, 255, 0));

    // busy.ani read from disk shows the same 5 steps as its bytes would.
    Icon cursor = LoadFile(Write("b.ani", ReadFixture("busy.ani")), IMAGE_CURSOR);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(AfxGetIconStepCount(cursor.get()), 5);
}

// A missing path, a directory, an empty file and a five-byte text file each give no handle.
TEST_F(IconFiles, WhatIsNoReadableSmallRegularFileGivesNoHandle)
{
    EXPECT_FALSE(LoadFile(m_dir + "/missing.ico"));
    EXPECT_FALSE(LoadFile(m_dir));
    EXPECT_FALSE(LoadFile(Write("empty.ico", {})));
    EXPECT_FALSE(LoadFile(Write("text.ico", Bytes{'h', 'e', 'l', 'l', 'o'})));

    // A named pipe without a writer: opening must not wait for one.
    const std::string fifo = m_dir + "/pipe.ico";
    // The fifo has no writer, so a blocking open would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LoadFile(fifo));
}

TEST_F(IconFiles, FilesAboveSixteenMebibytesAreRefused)
{
    // The directory at the head is valid and trailing bytes are ignored, so
    // only the size tells the two files apart.
    const std::string fits = Write("fits.ico", ReadFixture("multi.ico"));
    // 16u << 20 is 16,777,216 bytes, which still loads; one byte more is refused.
    std::filesystem::resize_file(fits, 16u << 20);
    EXPECT_TRUE(LoadFile(fits));

    const std::string large = Write("large.ico", ReadFixture("multi.ico"));
    std::filesystem::resize_file(large, (16u << 20) + 1);
    EXPECT_FALSE(LoadFile(large));
}

TEST_F(IconFiles, FollowsALinkToAnIcon)
{
    const std::string target = Write("t.cur", ReadFixture("pointer.cur"));
    const std::string link = m_dir + "/link.cur";
    // Loading through the symlink must reach pointer.cur, whose hot spot has y = 27.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    Icon cursor = LoadFile(link, IMAGE_CURSOR);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(HotSpotOf(cursor.get()).y, 27);
}
