// Image lists: adding icons, the images kept at the list's size and depth,
// and images shared with the controls that show them.
#include "afx/ui/image_list.h"

#include <gtest/gtest.h>

#include "afx/ui/image_list_p.h"
#include "tests/afx/ui/ui_test_support.h"
#include "tests/support/modal.h"

using ui_test::Filled;
using ui_test::IconOf;

namespace {

// A 16x16 picture: opaque blue, a half-covered red band, a transparent
// corner.
QImage Sample()
{
    QImage image = Filled(16, 16, qRgba(0, 0, 200, 255));
    for (int x = 0; x < 16; ++x)
        image.setPixel(x, 8, qRgba(200, 0, 0, 160));
    for (int x = 0; x < 16; ++x)
        image.setPixel(x, 9, qRgba(200, 0, 0, 100));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image;
}

} // namespace

TEST(ImageList, AddReturnsEachIconsIndex)
{
    TestApplication();
    CImageList list;
    auto icon = IconOf(Sample());
    EXPECT_EQ(list.Add(icon.get()), -1); // not created yet
    EXPECT_EQ(list.GetImageCount(), 0);

    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1));
    EXPECT_EQ(list.Add(icon.get()), 0);
    EXPECT_EQ(list.Add(icon.get()), 1);
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Add(reinterpret_cast<HICON>(&list)), -1); // no live handle
    EXPECT_EQ(list.GetImageCount(), 2);

    // The list keeps a copy: the icon may go.
    icon.reset();
    EXPECT_EQ(list.GetData()->Image(1).pixel(5, 5), qRgba(0, 0, 200, 255));

    // Created again: empty. Let go: as never created.
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 4, 4));
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_FALSE(list.DeleteImageList());
    EXPECT_EQ(list.GetData(), nullptr);
}

TEST(ImageList, RefusesSizesOutOfRange)
{
    CImageList list;
    for (auto size : {std::pair{0, 16}, std::pair{16, 0}, std::pair{-16, 16}, std::pair{257, 16}})
        EXPECT_FALSE(list.Create(size.first, size.second, ILC_COLOR8 | ILC_MASK, 0, 1))
            << size.first << "x" << size.second;
    EXPECT_TRUE(list.Create(256, 1, ILC_COLOR8 | ILC_MASK, 0, 1));
}

TEST(ImageList, KeepsWhatItsDepthAndMaskCanHold)
{
    TestApplication();
    auto icon = IconOf(Sample());
    struct Case {
        UINT flags;
        QRgb corner, band160, band100;
    };
    const Case cases[] = {
        // A mask: each pixel opaque or transparent.
        {ILC_COLOR8 | ILC_MASK, 0, qRgb(200, 0, 0), 0},
        {ILC_COLOR24 | ILC_MASK, 0, qRgb(200, 0, 0), 0},
        // No mask: nothing transparent, black where the picture was.
        {ILC_COLOR8, qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(0, 0, 0)},
        // 32 bits keep the picture's own alpha.
        {ILC_COLOR32, 0, qRgba(200, 0, 0, 160), qRgba(200, 0, 0, 100)},
        {ILC_COLOR32 | ILC_MASK, 0, qRgba(200, 0, 0, 160), qRgba(200, 0, 0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, c.flags, 0, 1));
        ASSERT_EQ(list.Add(icon.get()), 0);
        const QImage image = list.GetData()->Image(0);
        EXPECT_EQ(image.pixel(0, 0), c.corner);
        EXPECT_EQ(image.pixel(3, 8), c.band160);
        EXPECT_EQ(image.pixel(3, 9), c.band100);
        EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 200));
    }
}

TEST(ImageList, ScalesEachImageToTheListsSizeAndTakesACursorsFirstFrame)
{
    TestApplication();
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1));
    auto big = IconOf(Filled(48, 48, qRgb(0, 160, 0)));
    ASSERT_EQ(list.Add(big.get()), 0);
    EXPECT_EQ(list.GetData()->Image(0).size(), QSize(16, 16));
    EXPECT_EQ(list.GetData()->Image(0).pixel(8, 8), qRgb(0, 160, 0));

    auto busy = icon_test::LoadFile(icon_test::FixturePath("busy.ani"), IMAGE_CURSOR);
    ASSERT_TRUE(busy);
    ASSERT_GT(AfxGetIconFrameCount(busy.get()), 1);
    ASSERT_EQ(list.Add(busy.get()), 1);
    const QImage first = afx::internal::IconImage(busy.get(), 0).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage kept = list.GetData()->Image(1);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (qAlpha(first.pixel(x, y)) == 255) {
                ASSERT_EQ(kept.pixel(x, y), first.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(ImageList, ControlsKeepTheImagesTheyShowAfterTheListGoes)
{
    TestApplication();
    std::shared_ptr<const afx::internal::ImageListData> shown;
    auto icon = IconOf(Sample());
    {
        CImageList list;
        list.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1);
        shown = list.GetData();
        // Images added after a control took the list show there too.
        list.Add(icon.get());
    }
    ASSERT_EQ(shown->Count(), 1);
    EXPECT_FALSE(shown->Pixmap(0).isNull());
    EXPECT_TRUE(shown->Pixmap(1).isNull());
    EXPECT_EQ(shown->ImageSize(), QSize(16, 16));
}
