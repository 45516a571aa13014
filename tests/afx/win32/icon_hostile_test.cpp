// Malformed and hostile icon, cursor and animated cursor content: every
// variant gives a null handle, at any size and as either type, and never
// reads outside the bytes or allocates what the fields claim.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <functional>
#include <ostream>
#include <string>

#include "tests/afx/ole/picture_samples.h"
#include "tests/afx/win32/icon_test_support.h"
#include "tests/support/peak_memory.h"

using namespace icon_test;

namespace {

// One spoilt variant: the fixture to start from (or "png" for PngIcon()) and the edit that spoils
// its bytes.
struct HostileCase {
    const char* name;
    const char* fixture;
    std::function<void(Bytes&)> spoil;
};

// gtest prints a parameter through this overload, so failures show the case name instead of raw
// bytes.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileContent : public ::testing::TestWithParam<HostileCase> {};

// Offsets in the first image of a single-entry fixture.
size_t FirstImage(const Bytes& file)
{
    return EntryOffset(file, 0);
}

// The 16 PNG of multi.ico alone in a file.
Bytes PngIcon()
{
    // Entry 2 of multi.ico is its 16-pixel PNG. SingleEntryIcon puts it behind a 6-byte header and
    // one 16-byte entry, so the PNG itself starts at offset 22.
    return SingleEntryIcon(EntryImage(ReadFixture("multi.ico"), 2));
}

// The 'anih' body of busy.ani.
size_t Anih(const Bytes& file)
{
    // FindChunk gives the offset of the tag; the tag and the 32-bit size take 8 bytes before the
    // header body.
    return FindChunk(file, "anih") + 8;
}

} // namespace

// Runs every spoilt variant against both types at sizes 0 and 16.
TEST_P(HostileContent, GivesNoHandle)
{
    const HostileCase& c = GetParam();
    // "png" names the built PngIcon() file rather than a fixture on disk.
    Bytes file = std::string(c.fixture) == "png" ? PngIcon() : ReadFixture(c.fixture);
    // The unspoilt file loads: the spoiling is what makes it fail.
    ASSERT_TRUE(Load(file, IMAGE_CURSOR, 16, 16)) << "fixture " << c.fixture;
    // The spoil runs only after the unspoilt load succeeds.
    c.spoil(file);
    for (UINT type : {IMAGE_ICON, IMAGE_CURSOR})
        for (int size : {0, 16})
            EXPECT_FALSE(Load(file, type, size, size)) << "type " << type << " size " << size;
}

// Directory edits use the ICO layout: a 6-byte header (reserved at 0, type at 2, count at 4), then
// 16-byte entries, each with its image length at +8 and its image offset at +12.
INSTANTIATE_TEST_SUITE_P(
    Directories, HostileContent,
    ::testing::Values(
        HostileCase{"TruncatedHeader", "multi.ico", [](Bytes& b) { b.resize(5); }},
        HostileCase{"TruncatedEntryTable", "multi.ico", [](Bytes& b) { b.resize(6 + 16 * 3 + 5); }},
        HostileCase{"CountPastTheEnd", "multi.ico", [](Bytes& b) { Put16(b, 4, 0xFFFF); }},
        HostileCase{"CountZero", "multi.ico", [](Bytes& b) { Put16(b, 4, 0); }},
        HostileCase{"ReservedNotZero", "multi.ico", [](Bytes& b) { Put16(b, 0, 1); }},
        HostileCase{"UnknownType", "multi.ico", [](Bytes& b) { Put16(b, 2, 3); }},
        HostileCase{"OffsetPastTheEnd", "depth8.ico",
                    [](Bytes& b) { Put32(b, 6 + 12, static_cast<DWORD>(b.size() + 10)); }},
        HostileCase{"LengthPastTheEnd", "depth8.ico", [](Bytes& b) { Put32(b, 6 + 8, 0x7FFFFFFF); }},
        HostileCase{"OffsetPlusLengthWraps", "depth8.ico",
                    [](Bytes& b) {
                        Put32(b, 6 + 8, 0x20);
                        Put32(b, 6 + 12, 0xFFFFFFF0);
                    }},
        HostileCase{"ZeroLengthEntry", "depth8.ico", [](Bytes& b) { Put32(b, 6 + 8, 0); }},
        HostileCase{"OneBadEntryAmongGoodOnes", "multi.ico",
                    [](Bytes& b) { Put32(b, 6 + 16 * 5 + 12, static_cast<DWORD>(b.size())); }},
        HostileCase{"FileCutInsideTheImage", "multi.ico", [](Bytes& b) { b.resize(b.size() - 1); }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Bitmap edits use the header at the start of the image: header size at 0, width at 4, height at
// 8, bit count at 14, compression at 16 and colours used at 32.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, HostileContent,
    ::testing::Values(
        HostileCase{"GiantDimensions", "depth8.ico",
                    [](Bytes& b) {
                        // The height is twice the width, 131070 for 65535, as icon bitmaps store
                        // colour and mask rows in one height.
                        Put32(b, FirstImage(b) + 4, 65535);
                        Put32(b, FirstImage(b) + 8, 131070);
                    }},
        HostileCase{"WiderThanTheCap", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 4, 1025); }},
        HostileCase{"ZeroWidth", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 4, 0); }},
        HostileCase{"NegativeWidth", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 4, 0xFFFFFFF3); }},
        HostileCase{"NegativeHeight", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 8, 0xFFFFFFEA); }},
        HostileCase{"HeightOfOneRow", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 8, 1); }},
        HostileCase{"HeaderSizeTooSmall", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b), 12); }},
        HostileCase{"HeaderSizePastTheImage", "depth8.ico",
                    [](Bytes& b) { Put32(b, FirstImage(b), 0x7FFFFFF0); }},
        HostileCase{"UnknownBitCount", "depth8.ico", [](Bytes& b) { Put16(b, FirstImage(b) + 14, 7); }},
        HostileCase{"RunLengthCompressed", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 16, 1); }},
        HostileCase{"HugeColourTable", "depth8.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 32, 0xFFFFFFFF); }},
        HostileCase{"ColourTablePastTheImage", "depth4.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 32, 256); }},
        HostileCase{"RowsLongerThanTheImage", "depth24.ico", [](Bytes& b) { Put32(b, FirstImage(b) + 8, 2 * 40); }},
        HostileCase{"MaskCut", "depth24.ico", [](Bytes& b) {
                        // Dropping the last byte and shrinking the entry length to match keeps the
                        // directory consistent. Only the mask is then one byte short.
                        b.resize(b.size() - 1);
                        Put32(b, 6 + 8, static_cast<DWORD>(EntryLength(b, 0) - 1));
                    }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Edits count from 22, where the PNG starts. The header chunk's type sits at +12, width at +16,
// height at +20, and its colour type at +25.
INSTANTIATE_TEST_SUITE_P(
    Pngs, HostileContent,
    ::testing::Values(
        HostileCase{"GarbageAfterTheHeader", "png",
                    [](Bytes& b) {
                        // Everything after the header chunk's 33 bytes is overwritten, so the
                        // signature and header still look right.
                        for (size_t i = 22 + 33; i < b.size(); ++i)
                            b[i] = static_cast<BYTE>(i * 7);
                    }},
        HostileCase{"HeaderChunkNotFirst", "png", [](Bytes& b) { std::memcpy(&b[22 + 12], "IHDX", 4); }},
        HostileCase{"GiantDimensions", "png",
                    [](Bytes& b) {
                        // Big-endian width and height in the header chunk.
                        for (size_t at : {22 + 16, 22 + 20}) {
                            b[at] = 0;
                            b[at + 1] = 0;
                            b[at + 2] = 0xFF;
                            b[at + 3] = 0xFF;
                        }
                    }},
        HostileCase{"HeaderDisagreesWithTheData", "png", [](Bytes& b) { b[22 + 19] = 20; }},
        HostileCase{"BadColourType", "png", [](Bytes& b) { b[22 + 25] = 5; }},
        HostileCase{"CutShort", "png",
                    [](Bytes& b) {
                        // The entry length is cut to match, so the directory agrees with the file
                        // and only the PNG itself is short.
                        b.resize(b.size() - 30);
                        Put32(b, 6 + 8, static_cast<DWORD>(b.size() - 22));
                    }},
        HostileCase{"OnlyTheSignature", "png",
                    [](Bytes& b) {
                        // Keeps just the 8-byte signature, and the entry length says 8.
                        b.resize(22 + 8);
                        Put32(b, 6 + 8, 8);
                    }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// busy.ani has three frames and five steps, which the counts below depart from. In the header
// body, frames are at +4, steps at +8 and flags at +32.
INSTANTIATE_TEST_SUITE_P(
    Animated, HostileContent,
    ::testing::Values(
        HostileCase{"BillionFrames", "busy.ani", [](Bytes& b) { Put32(b, Anih(b) + 4, 1000000000); }},
        HostileCase{"MoreFramesThanPresent", "busy.ani", [](Bytes& b) { Put32(b, Anih(b) + 4, 4); }},
        HostileCase{"FewerFramesThanPresent", "busy.ani", [](Bytes& b) { Put32(b, Anih(b) + 4, 2); }},
        HostileCase{"BillionSteps", "busy.ani", [](Bytes& b) { Put32(b, Anih(b) + 8, 1000000000); }},
        HostileCase{"MoreStepsThanRates", "busy.ani", [](Bytes& b) { Put32(b, Anih(b) + 8, 6); }},
        HostileCase{"FramesAsRawBitmaps", "busy.ani", [](Bytes& b) { Put32(b, Anih(b) + 32, 0x2); }},
        HostileCase{"ShortHeader", "busy.ani", [](Bytes& b) { Put32(b, FindChunk(b, "anih") + 4, 8); }},
        HostileCase{"NoHeader", "busy.ani", [](Bytes& b) { std::memcpy(&b[FindChunk(b, "anih")], "anix", 4); }},
        HostileCase{"NoFrameList", "busy.ani", [](Bytes& b) { std::memcpy(&b[FindChunk(b, "fram")], "frax", 4); }},
        HostileCase{"SequenceNamesAMissingFrame", "busy.ani",
                    [](Bytes& b) { Put32(b, FindChunk(b, "seq ") + 12, 3); }},
        HostileCase{"ListSizePastTheEnd", "busy.ani",
                    [](Bytes& b) { Put32(b, FindChunk(b, "fram") - 4, static_cast<DWORD>(b.size())); }},
        HostileCase{"FrameSizePastTheList", "busy.ani",
                    [](Bytes& b) { Put32(b, FindChunk(b, "icon") + 4, 0x7FFFFFFF); }},
        HostileCase{"ChunkSizeWrapsAround", "busy.ani",
                    [](Bytes& b) { Put32(b, FindChunk(b, "rate") + 4, 0xFFFFFFFC); }},
        HostileCase{"RepeatedHeader", "busy.ani", [](Bytes& b) { std::memcpy(&b[FindChunk(b, "rate")], "anih", 4); }},
        HostileCase{"FrameIsNotAnIcon", "busy.ani", [](Bytes& b) { Put16(b, FindChunk(b, "icon") + 8, 7); }},
        HostileCase{"FrameCutShort", "busy.ani",
                    [](Bytes& b) {
                        // The first frame's image claims more bytes than its chunk holds.
                        const size_t frame = FindChunk(b, "icon") + 8;
                        // frame + 6 + 8 is the first directory entry's length inside the frame's
                        // own icon.
                        Put32(b, frame + 6 + 8, Get32(b, frame + 6 + 8) + 1);
                    }},
        HostileCase{"TrailingChunkPastTheEnd", "busy.ani",
                    [](Bytes& b) {
                        // A 'junk' chunk whose little-endian size claims 1000 bytes, followed by
                        // only 2.
                        const Bytes junk = {'j', 'u', 'n', 'k', 0xE8, 0x03, 0, 0, 1, 2};
                        b.insert(b.end(), junk.begin(), junk.end());
                        // The form size is raised so the form covers the appended bytes; only the
                        // chunk's own size overruns.
                        Put32(b, 4, static_cast<DWORD>(b.size() - 8));
                    }},
        HostileCase{"FileCutInsideAFrame", "busy.ani", [](Bytes& b) { b.resize(b.size() - 100); }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

namespace {

// A whole .cur file, used as the body of an 'icon' frame chunk.
Bytes CursorFrame()
{
    return ReadFixture("pointer.cur");
}

} // namespace

TEST(IconHostileAnimated, DeeplyNestedListsEndWithoutFrames)
{
    // Thousands of LIST chunks inside one another, the innermost holding the
    // only frame: frames are looked for in the top 'fram' list only.
    Bytes inner = Chunk("icon", CursorFrame());
    // 2000 levels of LIST/fram around the one frame.
    for (int depth = 0; depth < 2000; ++depth)
        inner = Chunk("LIST", Concat({Tag("fram"), inner}));
    Bytes file = RiffAcon(Concat({Chunk("anih", AniHeader(1, 1, 6, 1)), inner}));
    EXPECT_FALSE(Load(file, IMAGE_CURSOR));

    // The same frame at the top level loads.
    Bytes flat = RiffAcon(Concat({Chunk("anih", AniHeader(1, 1, 6, 1)),
                                  Chunk("LIST", Concat({Tag("fram"), Chunk("icon", CursorFrame())}))}));
    EXPECT_TRUE(Load(flat, IMAGE_CURSOR));
}

TEST(IconHostileAnimated, ZeroSizedChunksCannotStallTheWalk)
{
    // A run of empty chunks of every kind the reader knows, then the form.
    Bytes empties;
    // 20000 empty chunks alternating LIST and junk. An empty LIST has no form type, so the reader
    // must step over its 8 bytes without advancing by zero.
    for (int i = 0; i < 20000; ++i) {
        const Bytes empty = Chunk(i % 2 ? "LIST" : "junk", {});
        empties.insert(empties.end(), empty.begin(), empty.end());
    }
    Bytes file = RiffAcon(Concat({empties, Chunk("anih", AniHeader(1, 1, 6, 1)),
                                  Chunk("LIST", Concat({Tag("fram"), Chunk("icon", CursorFrame())}))}));
    Icon cursor = Load(file, IMAGE_CURSOR);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(AfxGetIconFrameCount(cursor.get()), 1);
}

TEST(IconHostileAnimated, AnAnimationInsideAFrameIsRefused)
{
    Bytes innerAni = ReadFixture("busy.ani");
    Bytes file = RiffAcon(Concat({Chunk("anih", AniHeader(1, 1, 6, 1)),
                                  Chunk("LIST", Concat({Tag("fram"), Chunk("icon", innerAni)}))}));
    EXPECT_FALSE(Load(file, IMAGE_CURSOR));
}

TEST(IconHostileAnimated, WrongFormSizeIsToleratedButNotChunksPastTheEnd)
{
    // Writers get the outer size wrong; the chunks are what count.
    Bytes file = ReadFixture("busy.ani");
    // A form size far past the file still loads. A size of 4 covers only the 'ACON' tag, which
    // leaves every chunk outside the form.
    Put32(file, 4, 0x7FFFFFFF);
    EXPECT_TRUE(Load(file, IMAGE_CURSOR));
    Put32(file, 4, 4);
    EXPECT_FALSE(Load(file, IMAGE_CURSOR));
}

TEST(IconHostileAnimated, TooManyFramesAreRefusedBeforeTheyAreDecoded)
{
    Bytes frame = Chunk("icon", ReadFixture("depth1.ico"));
    auto animation = [&](DWORD count) {
        Bytes frames = Tag("fram");
        for (DWORD i = 0; i < count; ++i)
            frames.insert(frames.end(), frame.begin(), frame.end());
        return RiffAcon(Concat({Chunk("anih", AniHeader(count, 0, 1, 1)), Chunk("LIST", frames)}));
    };
    // 1024 copies of a depth1 frame load, and 1025 are refused.
    Icon most = Load(animation(1024), IMAGE_CURSOR);
    ASSERT_TRUE(most);
    EXPECT_EQ(AfxGetIconFrameCount(most.get()), 1024);
    EXPECT_FALSE(Load(animation(1025), IMAGE_CURSOR));
}

TEST(IconHostileAnimated, DecodedFramesAreHeldToAMemoryBudget)
{
    // A 1024 by 1024 PNG compresses to a few kilobytes but takes 4 MiB once
    // decoded; many of them in one animation must not all be decoded.
    QImage big(1024, 1024, QImage::Format_ARGB32);
    big.fill(qRgba(1, 2, 3, 255));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    Bytes frame = Chunk("icon", SingleEntryIcon(Bytes(png.begin(), png.end())));
    auto animation = [&](DWORD count) {
        Bytes frames = Tag("fram");
        for (DWORD i = 0; i < count; ++i)
            frames.insert(frames.end(), frame.begin(), frame.end());
        return RiffAcon(Concat({Chunk("anih", AniHeader(count, 0, 1, 1)), Chunk("LIST", frames)}));
    };
    // Each decoded frame is 1024 × 1024 × 4 bytes = 4 MiB. Eight frames (32 MiB) load with the
    // last frame intact, while 200 (about 800 MiB) are refused.
    Icon within = Load(animation(8), IMAGE_CURSOR);
    ASSERT_TRUE(within);
    EXPECT_EQ(FramePixels(within.get(), 7).at(1000, 1000), Argb(255, 1, 2, 3));
    EXPECT_FALSE(Load(animation(200), IMAGE_CURSOR));
}

TEST(IconHostile, EmptyNullAndTinyInputs)
{
    // Null data with a nonzero length, zero length, and a single byte are all refused.
    const BYTE one = 0;
    EXPECT_FALSE(AfxLoadIconFromMemory(nullptr, 100, IMAGE_ICON, 0, 0));
    EXPECT_FALSE(AfxLoadIconFromMemory(&one, 0, IMAGE_ICON, 0, 0));
    EXPECT_FALSE(AfxLoadIconFromMemory(&one, 1, IMAGE_ICON, 0, 0));
    // The RIFF size of 4 covers only 'ACON', so there is no header chunk.
    const Bytes riffOnly = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'};
    EXPECT_FALSE(Load(riffOnly, IMAGE_CURSOR));
    const Bytes file = ReadFixture("multi.ico");
    // Neither IMAGE_BITMAP nor 7 is one of the two types the loader takes.
    EXPECT_FALSE(Load(file, IMAGE_BITMAP));
    EXPECT_FALSE(Load(file, 7));
}

TEST(IconHostile, PngImagesWhoseChunksClaimMoreThanTheBytesCostNoMemory)
{
    // The reported 74-byte icon: one entry holding a 52-byte PNG whose
    // second chunk claims 1.5 GB (or nearly 2 GB) that Qt's PNG reader
    // allocated before finding the bytes missing.
    for (const char* type : {"tEXt", "iTXt", "zTXt", "sPLT"}) {
        for (quint32 claimed : {1500000000u, 0x7FFFFFF0u}) {
            SCOPED_TRACE(std::string(type) + " claiming " + std::to_string(claimed));
            // 22 bytes of directory plus the 52-byte PNG make the 74-byte file asserted below.
            const QByteArray png = picture_samples::PngClaiming(type, claimed);
            const Bytes file = SingleEntryIcon(Bytes(png.begin(), png.end()));
            ASSERT_EQ(file.size(), 74u);
            // PeakRiseDuring measures how far peak memory rises across all four loads. The limit
            // is 64 MiB, far below the 1.5 GB claimed.
            const long long rise = PeakRiseDuring([&] {
                for (UINT kind : {IMAGE_ICON, IMAGE_CURSOR})
                    for (int size : {0, 16})
                        EXPECT_FALSE(Load(file, kind, size, size));
            });
            EXPECT_LT(rise, 64LL << 20);
        }
    }
}
