// The module's icon, found as a host finds it and loaded through the
// framework's icon loader: its bytes are a 16 by 16 icon at 8 bits per
// pixel, and what the loader shows is what the palette and the mask say.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "afx/win32/icon.h"
#include "kestrum/kestrum.h"

namespace {

constexpr UINT kIcon = 6002;

DWORD Le32(const BYTE* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}
WORD Le16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

struct IconDeleter {
    void operator()(HICON__* h) const { DestroyIcon(h); }
};
using Icon = std::unique_ptr<HICON__, IconDeleter>;

class ItemIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        const AFX_RESOURCE* resource = AfxFindResource(kIcon, RT_GROUP_ICON);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(AfxFindResourceHandle(kIcon, RT_GROUP_ICON), GetModuleHandle("libkestrum.so"));
        const BYTE* p = static_cast<const BYTE*>(resource->pData);
        bytes.assign(p, p + resource->nSize);
    }

    std::vector<BYTE> bytes;
};

TEST_F(ItemIcon, IsOneSixteenBySixteenImageOfTwoHundredFiftySixColours)
{
    ASSERT_GE(bytes.size(), 22u + 40u);
    EXPECT_EQ(Le16(&bytes[0]), 0);
    EXPECT_EQ(Le16(&bytes[2]), 1) << "an icon, not a cursor";
    EXPECT_EQ(Le16(&bytes[4]), 1) << "one image";
    EXPECT_EQ(bytes[6], 16);
    EXPECT_EQ(bytes[7], 16);
    EXPECT_EQ(bytes[8], 0) << "256 colours";
    EXPECT_EQ(Le16(&bytes[12]), 8);
    const DWORD size = Le32(&bytes[14]);
    const DWORD offset = Le32(&bytes[18]);
    EXPECT_EQ(offset + size, bytes.size());

    const BYTE* header = &bytes[offset];
    EXPECT_EQ(Le32(header), 40u);
    EXPECT_EQ(Le32(header + 4), 16u);
    EXPECT_EQ(Le32(header + 8), 32u) << "the colour rows and the mask rows";
    EXPECT_EQ(Le16(header + 14), 8);
    EXPECT_EQ(Le32(header + 16), 0u) << "uncompressed";
    const DWORD colours = Le32(header + 32);
    EXPECT_TRUE(colours == 0 || colours == 256);
    // Header, palette, 16 rows of 16 indices and 16 mask rows of 32 bits.
    EXPECT_EQ(size, 40u + 256u * 4u + 16u * 16u + 16u * 4u);
}

TEST_F(ItemIcon, LoadsAsThePaletteAndTheMaskSay)
{
    ASSERT_EQ(bytes.size(), 22u + 40u + 1024u + 256u + 64u);
    const BYTE* palette = &bytes[22 + 40];
    const BYTE* indices = palette + 1024;
    const BYTE* mask = indices + 256;

    Icon icon(AfxLoadIconFromMemory(bytes.data(), bytes.size(), IMAGE_ICON, 0, 0));
    ASSERT_TRUE(icon);
    std::vector<DWORD> pixels;
    SIZE size{};
    ASSERT_TRUE(AfxGetIconPixels(icon.get(), 0, &pixels, &size));
    ASSERT_EQ(size.cx, 16);
    ASSERT_EQ(size.cy, 16);

    int transparent = 0;
    std::set<DWORD> colours;
    for (int y = 0; y < 16; ++y) {
        // The bitmap's rows are stored bottom row first.
        const int row = 15 - y;
        for (int x = 0; x < 16; ++x) {
            const bool masked = (mask[row * 4 + x / 8] >> (7 - x % 8)) & 1;
            const DWORD pixel = pixels[static_cast<size_t>(y) * 16 + x];
            if (masked) {
                EXPECT_EQ(pixel, 0u) << x << "," << y;
                EXPECT_EQ(indices[row * 16 + x], 0) << "a transparent pixel is black in the colour bitmap";
                ++transparent;
                continue;
            }
            const BYTE* entry = palette + 4 * indices[row * 16 + x];
            const DWORD expected = 0xFF000000u | (entry[2] << 16) | (entry[1] << 8) | entry[0];
            EXPECT_EQ(pixel, expected) << x << "," << y;
            colours.insert(pixel);
        }
    }
    // A picture, with a shape of its own.
    EXPECT_GT(transparent, 16);
    EXPECT_LT(transparent, 128);
    EXPECT_GE(colours.size(), 4u);
}

TEST_F(ItemIcon, LoadsAtTheSizesTheListsAskFor)
{
    for (int side : {16, 32}) {
        Icon icon(AfxLoadIconFromMemory(bytes.data(), bytes.size(), IMAGE_ICON, side, side));
        ASSERT_TRUE(icon) << side;
        SIZE size{};
        ASSERT_TRUE(AfxGetIconSize(icon.get(), &size));
        EXPECT_EQ(size.cx, side);
        EXPECT_EQ(size.cy, side);
    }
}

} // namespace
