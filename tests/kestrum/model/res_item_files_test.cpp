/*
 * Checks how a resource item turns its bytes into temporary files, icons, cursors and drawn
 * pictures, and how it saves them. The TempFolder fixture points TMPDIR at a scratch folder, so
 * item files land in base/afx-<euid>, named tempN plus an extension chosen by type. N comes from a
 * ten-number counter shared by every item and library, so each test reads N from its first path
 * and predicts the rest modulo 10, because earlier tests leave the counter anywhere. DebugLines
 * captures the traces LoadIcon sends, which shows the order of its steps and lets a handler act
 * between them. The DrawJpeg tests paint a colour grid that Qt encodes onto a canvas, sample its
 * pixels, and check which decoded pictures and decode failures an item keeps.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "afx/ui/dc_qt.h"
#include "afx/win32/icon.h"
#include "kestrum/kestrum.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/debug_lines.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/private_tmp.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty result rather
// than an error, because the failed stream's iterator already equals the end iterator.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Fixtures live under the icons folder of the directory that the KESTRUM_TEST_DATA macro names at
// build time.
std::string Fixture(const char* name)
{
    return std::string(KESTRUM_TEST_DATA) + "/icons/" + name;
}

// Points the user's temporary folder at a folder of the test's own.
class TempFolder : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so scratch must come before base, and base
    // before folder and tempEnv, which both read it.
    ScratchFolder scratch;
    const fs::path base = scratch.Dir();
    const fs::path folder = base / ("afx-" + std::to_string(geteuid()));
    // With XDG_RUNTIME_DIR given no value and TMPDIR set to base, the tests expect item files
    // under folder, the afx-<euid> subfolder of base.
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", nullptr};
    ScopedEnv tempEnv{"TMPDIR", base.string()};

    // The caller owns the returned item; every such item gets the ID 0x80000000, which the
    // temporary-file tests do not depend on.
    static CZELResItem* Item(DWORD type, const Bytes& data)
    {
        auto* item = new CZELResItem;
        item->SetID(0x80000000);
        item->SetType(type);
        item->SetData(data.data(), static_cast<DWORD>(data.size()));
        return item;
    }

    // The number a temporary file path carries: ".../tempN.ext".
    static int NumberOf(const CString& path)
    {
        // Takes the single character after the last "temp", which is enough because N never leaves
        // 0 to 9; for example ".../afx-1000/temp3.txt" gives 3, and a path without "temp", such as
        // the empty one, gives -1.
        std::string s = path.str();
        size_t at = s.rfind("temp");
        return at == std::string::npos ? -1 : s[at + 4] - '0';
    }

};

// Each call with data writes a new file with mode 0600 at the next counter number. If n is 8, the
// video goes to temp9.dat and the HTML to temp0.mht.
TEST_F(TempFolder, FilesTakeTurnsThroughTenNumbersWithTheTypesExtension)
{
    std::unique_ptr<CZELResItem> icon(Item(RESTYPE_ICON, {1, 2, 3}));
    std::unique_ptr<CZELResItem> video(Item(RESTYPE_VIDEO, {4}));
    std::unique_ptr<CZELResItem> html(Item(RESTYPE_HTML, {5, 6}));
    std::unique_ptr<CZELResItem> none(Item(0, {7}));
    std::unique_ptr<CZELResItem> empty(Item(RESTYPE_ICON, {}));

    CString first = icon->GetResFile();
    int n = NumberOf(first);
    ASSERT_GE(n, 0);
    EXPECT_EQ(first.str(), (folder / ("temp" + std::to_string(n) + ".txt")).string());
    EXPECT_EQ(ReadFile(first.str()), (Bytes{1, 2, 3}));
    struct stat st;
    ASSERT_EQ(stat(first, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An item without data writes nothing and leaves the counter alone.
    EXPECT_EQ(empty->GetResFile(), "");

    CString second = video->GetResFile();
    CString third = html->GetResFile();
    EXPECT_EQ(second.str(), (folder / ("temp" + std::to_string((n + 1) % 10) + ".dat")).string());
    EXPECT_EQ(third.str(), (folder / ("temp" + std::to_string((n + 2) % 10) + ".mht")).string());
    EXPECT_EQ(ReadFile(third.str()), (Bytes{5, 6}));
    // These seven calls use up the numbers n+3 to n+9, so all ten have been handed out before the
    // eleventh call.
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(NumberOf(none->GetResFile()), (n + i) % 10);
    // The eleventh call takes the first number again and overwrites its file.
    CString eleventh = none->GetResFile();
    EXPECT_EQ(eleventh.str(), first.str());
    EXPECT_EQ(ReadFile(first.str()), (Bytes{7}));
}

// A symlink at the next name makes GetResFile return empty and leaves the link's target unchanged.
// The refused number still counts, so the following call gets n+2.
TEST_F(TempFolder, ALinkPlantedAtTheNameIsRefusedAndTheCounterMovesOn)
{
    std::unique_ptr<CZELResItem> item(Item(RESTYPE_IMAGE, {9, 9}));
    int n = NumberOf(item->GetResFile());
    fs::path victim = base / "victim";
    std::ofstream(victim) << "precious";
    fs::path planted = folder / ("temp" + std::to_string((n + 1) % 10) + ".txt");
    fs::create_symlink(victim, planted);

    EXPECT_EQ(item->GetResFile(), "");
    std::ifstream in(victim);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "precious");
    EXPECT_EQ(NumberOf(item->GetResFile()), (n + 2) % 10);
}

TEST_F(TempFolder, AFolderOpenToOthersIsNotUsed)
{
    // The folder is created first so that it already exists, open to everyone, when GetResFile
    // looks for it.
    fs::create_directories(folder);
    chmod(folder.c_str(), 0777);
    std::unique_ptr<CZELResItem> item(Item(RESTYPE_IMAGE, {1}));
    CString path = item->GetResFile();
    ASSERT_FALSE(path.IsEmpty());
    // The file must be placed somewhere outside the world-writable folder, which stays empty.
    EXPECT_EQ(path.Find(folder.c_str()), -1) << path.str();
    EXPECT_TRUE(fs::is_empty(folder));
}

// Unknown IDs make every library forwarder return empty, null or FALSE without writing a file, so
// the two GetResFile calls on the real item use neighbouring numbers.
TEST_F(TempFolder, LibraryForwardersAnswerEmptyForUnknownIdsWithoutMovingTheCounter)
{
    CZELKestrum lib;
    CZELResItem* item = Item(RESTYPE_IMAGE, {1});
    lib.AddResource(item);
    int n = NumberOf(lib.GetResFile(item->GetID()));
    EXPECT_EQ(lib.GetResFile(0x12345), "");
    EXPECT_EQ(lib.LoadIcon(0x12345, 0, 0), nullptr);
    EXPECT_EQ(lib.LoadCursor(0x12345), nullptr);
    QImage image(10, 10, QImage::Format_ARGB32);
    CPainterDC dc(&image);
    EXPECT_FALSE(lib.DrawJpeg(0x12345, &dc, CRect(0, 0, 10, 10), TRUE));
    EXPECT_EQ(NumberOf(lib.GetResFile(item->GetID())), (n + 1) % 10);
}


TEST_F(TempFolder, IconsLoadAtTheStoredOrTheRequestedSize)
{
    CZELResItem item;
    item.SetID(0x80000005);
    // The ID is set before loading so that the first trace below can show it.
    ASSERT_TRUE(item.LoadResFile(CString(Fixture("multi.ico")), RESTYPE_ICON));

    HICON stored = item.LoadIcon(0, 0);
    ASSERT_NE(stored, nullptr);
    SIZE size{};
    ASSERT_TRUE(AfxGetIconSize(stored, &size));
    EXPECT_EQ(size.cx, 128); // the file's largest image
    EXPECT_EQ(size.cy, 128);
    EXPECT_TRUE(DestroyIcon(stored));

    DebugLines traces;
    HICON small = item.LoadIcon(16, 16);
    ASSERT_NE(small, nullptr);
    std::vector<DWORD> pixels;
    ASSERT_TRUE(AfxGetIconPixels(small, 0, &pixels, &size));
    ASSERT_EQ(size.cx, 16);
    // 256 pixels is 16 by 16, row-major: index 15 is the top-right corner, 15 * 16 = 240 the
    // bottom-left, and 255 the bottom-right.
    ASSERT_EQ(pixels.size(), 256u);
    // The 16x16 entry of most colours: quadrants red, green, blue, clear.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[15], 0xFF00FF00u);
    EXPECT_EQ(pixels[15 * 16], 0xFF0000FFu);
    EXPECT_EQ(pixels[255], 0u);
    EXPECT_TRUE(DestroyIcon(small));

    ASSERT_EQ(traces.lines.size(), 8u);
    // The ID 0x80000005 is traced as a signed 32-bit number: 2147483653 - 4294967296 =
    // -2147483643.
    EXPECT_EQ(traces.lines[0], "enter CZELResItem::LoadIcon, -2147483643");
    EXPECT_EQ(traces.lines[1].rfind("Open file to write icon data, " + folder.string() + "/temp", 0), 0u);
    EXPECT_EQ(traces.lines[2], "Open file successfully");
    EXPECT_EQ(traces.lines[3], "file data written");
    EXPECT_EQ(traces.lines[4], "file closed");
    EXPECT_EQ(traces.lines[5], "finished GetResFile");
    // The requested 16x16 size reaches the load call, which runs only after the temporary file has
    // been written and closed.
    EXPECT_NE(traces.lines[6].find("width: 16, height: 16"), std::string::npos);
    EXPECT_EQ(traces.lines[6].rfind("Ready to LoadImage, " + folder.string(), 0), 0u);
    EXPECT_EQ(traces.lines[7].rfind("::LoadImage finished, icon handle: ", 0), 0u);
    EXPECT_NE(traces.lines[7], "::LoadImage finished, icon handle: 0");
}

// The pixels of the handle's first frame (none for no handle); the handle
// is freed.
std::vector<DWORD> FirstFrame(HICON icon)
{
    // Returns the pixels and frees the handle, so the caller can compare results without leaking
    // icons.
    std::vector<DWORD> pixels;
    if (icon) {
        EXPECT_TRUE(AfxGetIconPixels(icon, 0, &pixels, nullptr));
        DestroyIcon(icon);
    }
    return pixels;
}

std::vector<DWORD> FirstFrameOf(const Bytes& bytes, UINT type, int size)
{
    // Decodes straight from memory, with no temporary file, to give the frame that the item's own
    // bytes should produce.
    return FirstFrame(AfxLoadIconFromMemory(bytes.data(), bytes.size(), type, size, size));
}

TEST_F(TempFolder, IconsAndCursorsComeFromTheItemsBytesWhateverItsFileHoldsByThen)
{
    // Another process of the user, numbering its files from the same
    // counter value, writes its own icon under the same name the moment
    // this item's file is closed.
    const Bytes ours = ReadFile(Fixture("multi.ico"));
    const Bytes theirs = ReadFile(Fixture("depth8.ico"));
    // The two fixtures must differ in their 16x16 frame, or the test below could not tell which
    // one was loaded.
    ASSERT_NE(FirstFrameOf(ours, IMAGE_ICON, 16), FirstFrameOf(theirs, IMAGE_ICON, 16));
    // Builds a trace handler that, on the "file closed" trace, truncates every file in folder and
    // writes the given bytes into it. This is the moment between the item closing its file and
    // loading from it.
    auto overwriteOnClose = [&](const Bytes& with) {
        return [this, with](const std::string& line) {
            if (line != "file closed")
                return;
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::ofstream out(entry.path(), std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(with.data()), static_cast<std::streamsize>(with.size()));
            }
        };
    };

    std::unique_ptr<CZELResItem> icon(Item(RESTYPE_ICON, ours));
    {
        DebugLines traces(overwriteOnClose(theirs));
        // The result must still match the item's own bytes even though the file on disk now holds
        // the other icon.
        EXPECT_EQ(FirstFrame(icon->LoadIcon(16, 16)), FirstFrameOf(ours, IMAGE_ICON, 16));
        // The file was taken over, and the traces are those of a file load.
        ASSERT_EQ(traces.lines.size(), 8u);
        const std::string ready = traces.lines[6];
        // "Ready to LoadImage, " is 20 characters, so the path runs from offset 20 up to " width:
        // ".
        const std::string path = ready.substr(20, ready.find(" width: ") - 20);
        // Confirms that the overwrite really happened, so the match above did not come from an
        // untouched file.
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(traces.lines[7].rfind("::LoadImage finished, icon handle: ", 0), 0u);
    }

    // A cursor, with an animated cursor written over its file.
    std::unique_ptr<CZELResItem> cursor(Item(RESTYPE_CURSOR, ReadFile(Fixture("pointer.cur"))));
    {
        // Even with an animated cursor written over the file, the result keeps the static cursor's
        // single frame and its 5,27 hot spot.
        DebugLines traces(overwriteOnClose(ReadFile(Fixture("busy.ani"))));
        HICON handle = cursor->LoadCursor();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(AfxGetIconFrameCount(handle), 1);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(handle, &info));
        EXPECT_EQ(info.xHotspot, 5u);
        EXPECT_EQ(info.yHotspot, 27u);
        EXPECT_TRUE(DestroyCursor(handle));
    }
}

// A FIFO at the next name must be refused instead of opened, since opening a FIFO could block
// until a reader comes.
TEST_F(TempFolder, AFifoAtTheNextNameIsRefusedWithoutWaitingAndTheCounterMovesOn)
{
    std::unique_ptr<CZELResItem> item(Item(RESTYPE_ICON, ReadFile(Fixture("multi.ico"))));
    const int n = NumberOf(item->GetResFile());
    const fs::path fifo = folder / ("temp" + std::to_string((n + 1) % 10) + ".txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    FifoWatchdog watchdog(fifo.string());
    EXPECT_EQ(item->LoadIcon(0, 0), nullptr); // as for a file another program holds
    // Finish reports true when LoadIcon waited on the FIFO; the FIFO must also stay in place and
    // still be a FIFO.
    EXPECT_FALSE(watchdog.Finish()) << "LoadIcon waited for someone to read the FIFO";
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The refused number is used up, as with the planted link, so the next file gets n+2.
    EXPECT_EQ(NumberOf(item->GetResFile()), (n + 2) % 10);
}

TEST(TempFolderOfAnotherUser, IconsAndCursorsLoadFromAPrivateFolderOfTheirOwn)
{
    // Another user made /tmp/afx-<uid> first; there is no other base.
    const Bytes icon = ReadFile(Fixture("multi.ico"));
    const Bytes cursor = ReadFile(Fixture("pointer.cur"));
    // RunWithPrivateTmp returns no value when no private mount namespace is available. Otherwise
    // it returns the lambda's string, which is empty on success.
    const std::optional<std::string> failure = RunWithPrivateTmp([&]() -> std::string {
        const std::string usual = "/tmp/afx-" + std::to_string(geteuid());
        // The folder is handed to uid 65534, or to 65533 when the test itself runs as 65534, so
        // its owner always differs from the effective uid.
        if (mkdir(usual.c_str(), 0700) != 0 || chown(usual.c_str(), geteuid() == 65534 ? 65533 : 65534, getegid()) != 0)
            return "another user's folder could not be planted (that needs root)";
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");

        CZELResItem iconItem;
        iconItem.SetType(RESTYPE_ICON);
        iconItem.SetData(icon.data(), static_cast<DWORD>(icon.size()));
        HICON handle = iconItem.LoadIcon(0, 0);
        if (!handle)
            return "no icon";
        DestroyIcon(handle);
        CZELResItem cursorItem;
        cursorItem.SetType(RESTYPE_CURSOR);
        cursorItem.SetData(cursor.data(), static_cast<DWORD>(cursor.size()));
        handle = cursorItem.LoadCursor();
        if (!handle)
            return "no cursor";
        DestroyCursor(handle);

        const std::string path = iconItem.GetResFile().str();
        // With that folder taken, the item must fall back to a folder whose name begins with the
        // usual path followed by "-", and must put nothing in the other user's folder.
        if (path.rfind(usual + "-", 0) != 0)
            return "the temporary file is " + path;
        if (!fs::is_empty(usual))
            return "a file went into the other user's folder";
        return "";
    });
    if (!failure)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(*failure, "");
}

// LoadIcon on a cursor item returns null after only its entry trace. The two GetResFile calls use
// neighbouring numbers, which shows no file was written in between.
TEST_F(TempFolder, IconOfAnotherTypeIsNullAndSendsOnlyTheFirstTrace)
{
    CZELResItem item;
    item.SetID(7);
    ASSERT_TRUE(item.LoadResFile(CString(Fixture("pointer.cur")), RESTYPE_CURSOR));
    int before = NumberOf(item.GetResFile());
    DebugLines traces;
    EXPECT_EQ(item.LoadIcon(0, 0), nullptr);
    EXPECT_EQ(traces.lines, std::vector<std::string>{"enter CZELResItem::LoadIcon, 7"});
    // And no file was written: the counter did not move.
    EXPECT_EQ(NumberOf(item.GetResFile()), (before + 1) % 10);
}

TEST_F(TempFolder, CursorsKeepTheirHotSpotAndAnimatedOnesTheirFrames)
{
    CZELKestrum lib;
    auto* pointer = new CZELResItem;
    ASSERT_TRUE(pointer->LoadResFile(CString(Fixture("pointer.cur")), RESTYPE_CURSOR));
    lib.AddResource(pointer);
    auto* busy = new CZELResItem;
    ASSERT_TRUE(busy->LoadResFile(CString(Fixture("busy.ani")), RESTYPE_CURSOR));
    lib.AddResource(busy);

    HICON cursor = lib.LoadCursor(pointer->GetID());
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    // fIcon is FALSE for a cursor, and the hot spot comes from the .cur file.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 5u);
    EXPECT_EQ(info.yHotspot, 27u);
    EXPECT_TRUE(DestroyCursor(cursor));

    HICON animated = lib.LoadCursor(busy->GetID());
    ASSERT_NE(animated, nullptr);
    // The animated cursor has 3 distinct frames but plays 5 steps, with the rates 5 to 25 jiffies
    // and the frame order 0,1,2,1,0.
    EXPECT_EQ(AfxGetIconFrameCount(animated), 3);
    ASSERT_EQ(AfxGetIconStepCount(animated), 5);
    std::vector<DWORD> rates;
    std::vector<int> frames;
    for (int step = 0; step < 5; ++step) {
        DWORD jiffies = 0;
        int frame = -1;
        EXPECT_TRUE(AfxGetIconStepRate(animated, step, &jiffies));
        EXPECT_TRUE(AfxGetIconStepFrame(animated, step, &frame));
        rates.push_back(jiffies);
        frames.push_back(frame);
    }
    EXPECT_EQ(rates, (std::vector<DWORD>{5, 10, 15, 20, 25}));
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_TRUE(DestroyCursor(animated));

    // An icon item is no cursor.
    auto* icon = new CZELResItem;
    ASSERT_TRUE(icon->LoadResFile(CString(Fixture("multi.ico")), RESTYPE_ICON));
    lib.AddResource(icon);
    // The type decides: an icon item gives no cursor through LoadCursor, but loads through
    // LoadIcon.
    EXPECT_EQ(lib.LoadCursor(icon->GetID()), nullptr);
    EXPECT_NE(lib.LoadIcon(icon->GetID(), 32, 32), nullptr);
}

TEST_F(TempFolder, UndecodableIconFileGivesNull)
{
    // Six bytes that the icon decoder cannot turn into an image make LoadIcon return null instead
    // of raising an exception.
    std::unique_ptr<CZELResItem> item(Item(RESTYPE_ICON, {0, 0, 1, 0, 0x40, 0}));
    EXPECT_EQ(item->LoadIcon(0, 0), nullptr);
}

// A 400x400 picture of 4x4 squares of 100 pixels, each of its own colour.
QColor SquareColour(int col, int row)
{
    // The colour is red = col*60+20, green = row*60+20, and blue 200 or 40 in a checkerboard; for
    // example, square (1,0) is (80, 20, 200).
    return QColor(col * 60 + 20, row * 60 + 20, (col + row) % 2 ? 200 : 40);
}

QImage Grid(int dpi)
{
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter p(&image);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            p.fillRect(col * 100, row * 100, 100, 100, SquareColour(col, row));
    p.end();
    // Converts dots per inch to dots per metre: 96 / 0.0254 = 3779.5, plus 0.5 truncates to 3780,
    // which matches the canvas.
    int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

Bytes Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return Bytes(bytes.begin(), bytes.end());
}

// Compares red, green and blue within the tolerance and ignores alpha.
bool Near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

class DrawJpegTest : public ::testing::TestWithParam<const char*> {
protected:
    static QImage Canvas()
    {
        QImage canvas(300, 200, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        canvas.setDotsPerMeterX(3780); // 96 dpi, as the picture
        canvas.setDotsPerMeterY(3780);
        return canvas;
    }
    // JPEG is lossy, so its colours may drift by up to 12 per channel; BMP and PNG must match
    // exactly.
    int Tolerance() const { return std::string(GetParam()) == "JPG" ? 12 : 0; }
};

TEST_P(DrawJpegTest, WholePictureIsScaledIntoTheRectangle)
{
    Bytes data = Encode(Grid(96), GetParam());
    CZELResItem item;
    item.SetType(RESTYPE_IMAGE);
    item.SetData(data.data(), static_cast<DWORD>(data.size()));
    QImage canvas = Canvas();
    {
        CPainterDC dc(&canvas);
        // With TRUE, the whole 400x400 picture is scaled into the 200x100 rectangle.
        EXPECT_TRUE(item.DrawJpeg(&dc, CRect(0, 0, 200, 100), TRUE));
    }
    // 200x100 holds all 4x4 squares, each 50x25.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_TRUE(Near(canvas.pixel(col * 50 + 25, row * 25 + 12), SquareColour(col, row), Tolerance()))
                << col << "," << row;
    EXPECT_EQ(canvas.pixel(250, 50), qRgb(255, 255, 255)); // nothing outside the rectangle
    EXPECT_EQ(canvas.pixel(100, 150), qRgb(255, 255, 255));
}

// With FALSE, the picture is not scaled. Because picture and canvas share 96 dpi, one picture
// pixel lands on one canvas pixel, cut off at the rectangle's edges.
TEST_P(DrawJpegTest, CutPictureShowsTheTopLeftAtNaturalSize)
{
    Bytes data = Encode(Grid(96), GetParam());
    CZELResItem item;
    // A GIF-typed item holding data in another format still draws, so decoding goes by the bytes
    // once the type is accepted.
    item.SetType(RESTYPE_GIF);
    item.SetData(data.data(), static_cast<DWORD>(data.size()));
    QImage canvas = Canvas();
    {
        CPainterDC dc(&canvas);
        EXPECT_TRUE(item.DrawJpeg(&dc, CRect(0, 0, 200, 100), FALSE));
    }
    // Pixels map one to one: the rectangle shows squares (0,0) and (1,0).
    EXPECT_TRUE(Near(canvas.pixel(50, 50), SquareColour(0, 0), Tolerance()));
    EXPECT_TRUE(Near(canvas.pixel(150, 50), SquareColour(1, 0), Tolerance()));
    // The point (198,98) is still inside square (1,0), which spans x 100 to 199 and y 0 to 99.
    EXPECT_TRUE(Near(canvas.pixel(198, 98), SquareColour(1, 0), Tolerance()));
    EXPECT_EQ(canvas.pixel(250, 50), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(50, 150), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawJpegTest, ::testing::Values("BMP", "JPG", "PNG"));

TEST(DrawJpeg, OtherTypesAndUndecodableBytesNeverDraw)
{
    Bytes picture = Encode(Grid(96), "BMP");
    QImage canvas(50, 50, QImage::Format_ARGB32);
    CPainterDC dc(&canvas);
    // Types outside the image types draw nothing even when their bytes hold a sound picture.
    for (DWORD type : {0u, 2u, 4u, 5u, 6u, 7u, 99u}) {
        CZELResItem item;
        item.SetType(type);
        item.SetData(picture.data(), static_cast<DWORD>(picture.size()));
        EXPECT_FALSE(item.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE)) << type;
    }
    CZELResItem garbage;
    garbage.SetType(RESTYPE_IMAGE);
    Bytes junk(1000, 0x5A);
    garbage.SetData(junk.data(), static_cast<DWORD>(junk.size()));
    // Junk stays undrawable on repeated calls. Empty data, and a null device context, also give
    // FALSE.
    for (int call = 0; call < 3; ++call)
        EXPECT_FALSE(garbage.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
    CZELResItem empty;
    empty.SetType(RESTYPE_IMAGE);
    EXPECT_FALSE(empty.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
    EXPECT_FALSE(empty.DrawJpeg(nullptr, CRect(0, 0, 50, 50), TRUE));
}

TEST(DrawJpeg, DecodedPictureIsKeptUntilClearOrAssignment)
{
    Bytes picture = Encode(Grid(96), "BMP");
    Bytes junk(100, 0x11);
    QImage canvas(50, 50, QImage::Format_ARGB32);
    CPainterDC dc(&canvas);

    CZELResItem item;
    item.SetType(RESTYPE_IMAGE);
    item.SetData(picture.data(), static_cast<DWORD>(picture.size()));
    ASSERT_TRUE(item.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
    // New bytes do not touch the kept picture.
    item.SetData(junk.data(), static_cast<DWORD>(junk.size()));
    EXPECT_TRUE(item.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
    item.SetID(3);
    item.SetType(RESTYPE_GIF);
    EXPECT_TRUE(item.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));

    // Assignment drops it: the target decodes its new bytes, which are junk.
    CZELResItem junkItem;
    junkItem.SetType(RESTYPE_IMAGE);
    junkItem.SetData(junk.data(), static_cast<DWORD>(junk.size()));
    CZELResItem drawn;
    drawn.SetType(RESTYPE_IMAGE);
    drawn.SetData(picture.data(), static_cast<DWORD>(picture.size()));
    ASSERT_TRUE(drawn.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
    // Assignment drops the target's kept picture, so it decodes the junk it received and fails.
    drawn = junkItem;
    EXPECT_FALSE(drawn.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));

    // The source of a copy keeps its picture.
    CZELResItem copy;
    // The copy gets junk bytes and no kept picture, while the source keeps drawing from its own.
    copy = item;
    EXPECT_TRUE(item.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
    EXPECT_FALSE(copy.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE)); // its bytes are junk

    // Clear drops it.
    item.Clear();
    item.SetData(junk.data(), static_cast<DWORD>(junk.size()));
    EXPECT_FALSE(item.DrawJpeg(&dc, CRect(0, 0, 50, 50), TRUE));
}

// Counts the warnings Qt sends while it lives: Qt's JPEG decoder reports
// what it fails on.
class DecoderWarnings {
public:
    // The count is static because a Qt message handler is a plain function with no object. The
    // previous handler comes back on destruction, so these guards must not be nested.
    DecoderWarnings() : m_previous(qInstallMessageHandler(&DecoderWarnings::Count)) { s_count = 0; }
    ~DecoderWarnings() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Only warnings are counted; other message types are dropped while the guard lives.
    static void Count(QtMsgType type, const QMessageLogContext&, const QString&)
    {
        if (type == QtWarningMsg)
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

TEST(DrawJpeg, BytesFoundToBeNoPictureAreNotDecodedAgainWhileTheyStayTheSame)
{
    // JPEGs whose headers hold but whose start of scan became an end of
    // image: the decoder reads them, finds no image and says so.
    const Bytes good = Encode(Grid(96), "JPG");
    // 0xFF 0xDA is the JPEG start-of-scan marker. Changing its second byte to 0xD9 turns it into
    // end-of-image, so the headers still parse but no image follows.
    const Bytes scan = {0xFF, 0xDA};
    const auto at = std::search(good.begin(), good.end(), scan.begin(), scan.end());
    ASSERT_NE(at, good.end());
    const size_t sos = static_cast<size_t>(at - good.begin());
    Bytes damaged = good;
    damaged[sos + 1] = 0xD9;
    Bytes damagedElsewhere = damaged;
    // A change after that marker gives different bytes of the same size that are just as
    // undecodable.
    damagedElsewhere[sos + 20] ^= 0xFF; // in the image data, after the end
    QImage canvas(50, 50, QImage::Format_ARGB32);
    CPainterDC dc(&canvas);
    const CRect rect(0, 0, 50, 50);

    CZELResItem item;
    item.SetType(RESTYPE_IMAGE);
    item.SetData(damaged.data(), static_cast<DWORD>(damaged.size()));
    DecoderWarnings warnings;
    EXPECT_FALSE(item.DrawJpeg(&dc, rect, TRUE));
    const int once = warnings.count();
    // The first failure must produce decoder warnings, or the check that the bytes are not decoded
    // again would prove nothing.
    ASSERT_GT(once, 0);
    for (int call = 0; call < 3; ++call)
        EXPECT_FALSE(item.DrawJpeg(&dc, rect, TRUE));
    EXPECT_EQ(warnings.count(), once) << "the same bytes were decoded again";

    // Bytes changed in place, to others of the same size, are decoded: a
    // damaged picture fails again, a sound one draws.
    auto replaceInPlace = [&](const Bytes& with) {
        // Writes straight into the item's own buffer without calling SetData, so the item must
        // notice the changed content itself.
        std::memcpy(item.GetData()->GetData(), with.data(), with.size());
    };
    replaceInPlace(damagedElsewhere);
    // The changed bytes are decoded again: they still fail, but new warnings appear, and the sound
    // bytes then draw.
    EXPECT_FALSE(item.DrawJpeg(&dc, rect, TRUE));
    EXPECT_GT(warnings.count(), once);
    replaceInPlace(good);
    EXPECT_TRUE(item.DrawJpeg(&dc, rect, TRUE));

    // Clear forgets what failed: the damaged bytes are tried afresh.
    const int before = warnings.count();
    // After Clear, the same damaged bytes are decoded afresh rather than answered from the
    // remembered failure.
    item.Clear();
    item.SetData(damaged.data(), static_cast<DWORD>(damaged.size()));
    EXPECT_FALSE(item.DrawJpeg(&dc, rect, TRUE));
    EXPECT_GT(warnings.count(), before);
}

TEST(SaveAs, WritesTheBytesOrQuietlyNothing)
{
    ScratchFolder scratch;
    const fs::path dir = scratch.Dir();
    CZELResItem item;
    Bytes data = {1, 2, 3, 4, 5};
    item.SetData(data.data(), 5);
    item.SaveAs((dir / "out.bin").c_str());
    EXPECT_EQ(ReadFile((dir / "out.bin").string()), data);

    // A path in a folder that does not exist writes nothing and raises nothing; the folder is not
    // created.
    item.SaveAs((dir / "missing" / "out.bin").c_str());
    EXPECT_FALSE(fs::exists(dir / "missing"));

    CZELResItem empty;
    // An item without data still creates the file, empty.
    empty.SaveAs((dir / "empty.bin").c_str());
    ASSERT_TRUE(fs::exists(dir / "empty.bin"));
    EXPECT_EQ(fs::file_size(dir / "empty.bin"), 0u);
}

} // namespace
