// CStatic with an icon: setting icons and cursors gives back the one shown
// before, null clears, and the static shows what was set.
#include "afx/ui/static.h"

#include <gtest/gtest.h>

#include <QTest>

#include "afx/ui/static_p.h"
#include "tests/afx/ui/ui_test_support.h"
#include "tests/support/modal.h"

using afx::internal::IconStatic;
using ui_test::Filled;
using ui_test::IconOf;

namespace {

// The icon static's control ID; the centred static in CentredImagesSitInTheMiddle uses the next
// one, so the two never share an ID under the same host.
constexpr int IDC_STATIC_ICON = 6111;

class StaticTest : public testing::Test {
protected:
    // Each test starts from a 120x80 host holding a 32x32 SS_ICON static at (10,10); the cast must
    // succeed because the tests read PictureRect and grab pixels from the IconStatic behind that
    // static.
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(host.Create(nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 80), nullptr, 0));
        ASSERT_TRUE(icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(10, 10, 42, 42), &host, IDC_STATIC_ICON));
        widget = qobject_cast<IconStatic*>(afx::internal::WidgetOf(&icon));
        ASSERT_NE(widget, nullptr);
    }

    // The colours the static shows at its centre and at a corner.
    QRgb Shown(QPoint at)
    {
        // grab paints the widget off screen, so the point passed in is in the static's own
        // coordinates, with (0,0) at its top left.
        QImage image = widget->grab().toImage();
        return image.pixel(at);
    }

    CWnd host;
    CStatic icon;
    IconStatic* widget = nullptr;
};

} // namespace

// The chain runs null, red, blue, cursor, red, and each setter returns what was shown before it,
// whether that was set as an icon or a cursor, so icons and cursors share one slot.
TEST_F(StaticTest, SettingGivesBackTheImageShownBefore)
{
    auto red = IconOf(Filled(16, 16, qRgb(200, 0, 0)));
    auto blue = IconOf(Filled(16, 16, qRgb(0, 0, 200)));
    auto cursor = icon_test::LoadFile(icon_test::FixturePath("pointer.cur"), IMAGE_CURSOR);
    ASSERT_TRUE(red && blue && cursor);

    EXPECT_EQ(icon.GetIcon(), nullptr);
    EXPECT_EQ(icon.SetIcon(red.get()), nullptr);
    EXPECT_EQ(icon.GetIcon(), red.get());
    EXPECT_EQ(icon.SetIcon(blue.get()), red.get());
    // The cursor page's way: STM_SETIMAGE with IMAGE_CURSOR.
    EXPECT_EQ(icon.SetCursor(cursor.get()), blue.get());
    EXPECT_EQ(icon.GetCursor(), cursor.get());
    EXPECT_EQ(icon.SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(red.get())),
              reinterpret_cast<LRESULT>(cursor.get()));
    // There are no bitmaps here: another image type changes nothing.
    EXPECT_EQ(icon.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(blue.get())), 0);
    EXPECT_EQ(icon.SendMessage(STM_GETIMAGE, IMAGE_BITMAP), 0);
    EXPECT_EQ(icon.SendMessage(STM_GETIMAGE, IMAGE_ICON), reinterpret_cast<LRESULT>(red.get()));
    // Null clears, and gives the last one back.
    EXPECT_EQ(icon.SetIcon(nullptr), red.get());
    EXPECT_EQ(icon.GetIcon(), nullptr);
    // A cleared static draws nothing, so its picture rectangle is empty.
    EXPECT_TRUE(widget->PictureRect().isEmpty());
}

TEST_F(StaticTest, ShowsTheIconAtItsSizeAndKeepsShowingItAfterTheCallerDestroysIt)
{
    auto red = IconOf(Filled(16, 16, qRgb(200, 0, 0)));
    // (20,20) lies outside a 16x16 picture placed at (0,0), so it samples the background both
    // before and after.
    const QRgb background = Shown(QPoint(20, 20));
    icon.SetIcon(red.get());
    EXPECT_EQ(widget->PictureRect(), QRect(0, 0, 16, 16));
    EXPECT_EQ(Shown(QPoint(8, 8)), qRgb(200, 0, 0));
    EXPECT_EQ(Shown(QPoint(20, 20)), background);

    // The page destroys the icon it replaces; the one shown stays shown.
    auto blue = IconOf(Filled(16, 16, qRgb(0, 0, 200)));
    // SetIcon returns red; destroying it here and releasing its owner keeps red from being freed
    // twice, and resetting blue frees the icon still on show, which the static must keep drawing
    // anyway.
    HICON previous = icon.SetIcon(blue.get());
    EXPECT_TRUE(DestroyIcon(previous));
    red.release();
    blue.reset();
    EXPECT_EQ(Shown(QPoint(8, 8)), qRgb(0, 0, 200));

    icon.SetIcon(nullptr);
    EXPECT_EQ(Shown(QPoint(8, 8)), background);
    // Also saves the host as static_cleared.png with the tests' artifacts.
    ui_test::Render(afx::internal::WidgetOf(&host), "static_cleared");
}

TEST_F(StaticTest, AnIconLargerThanTheStaticIsScaledToFitAndACursorShowsItsFirstFrame)
{
    auto big = IconOf(Filled(256, 128, qRgb(0, 150, 0)));
    icon.SetIcon(big.get());
    // A 256x128 icon scaled to fit 32x32 keeps its ratio: the factor 32/256 gives 32x16, placed at
    // the top left.
    EXPECT_EQ(widget->PictureRect(), QRect(0, 0, 32, 16));
    EXPECT_EQ(Shown(QPoint(30, 8)), qRgb(0, 150, 0));

    auto busy = icon_test::LoadFile(icon_test::FixturePath("busy.ani"), IMAGE_CURSOR);
    ASSERT_TRUE(busy);
    ASSERT_GT(AfxGetIconFrameCount(busy.get()), 1);
    icon.SetCursor(busy.get());
    const QImage first = afx::internal::IconImage(busy.get(), 0);
    // The first frame must fit unscaled so that its pixels and the rendered static's line up one
    // to one.
    ASSERT_LE(first.width(), 32);
    const QImage shown = ui_test::Render(widget, "static_cursor");
    int same = 0;
    int opaque = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            // Translucent pixels blend with the background, so only fully opaque ones are
            // compared.
            if (qAlpha(first.pixel(x, y)) != 255)
                continue;
            ++opaque;
            same += shown.pixel(x, y) == first.pixel(x, y);
        }
    }
    // Without this a fully transparent frame would pass with zero matches out of zero.
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(same, opaque);
    icon.SetCursor(nullptr);
}

TEST_F(StaticTest, CentredImagesSitInTheMiddle)
{
    CStatic centred;
    ASSERT_TRUE(centred.Create("", WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE, CRect(50, 10, 90, 50), &host,
                               IDC_STATIC_ICON + 1));
    auto red = IconOf(Filled(16, 16, qRgb(200, 0, 0)));
    centred.SetIcon(red.get());
    auto* centredWidget = qobject_cast<IconStatic*>(afx::internal::WidgetOf(&centred));
    ASSERT_NE(centredWidget, nullptr);
    // In a 40x40 static a 16x16 icon is centred at (40-16)/2 = 12 on each axis.
    EXPECT_EQ(centredWidget->PictureRect(), QRect(12, 12, 16, 16));
    centred.SetIcon(nullptr);
}

TEST_F(StaticTest, ATextStaticIsNoIconStatic)
{
    CStatic label;
    ASSERT_TRUE(label.Create("&Keyword:", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 50, 100, 70), &host, 6200));
    // An SS_LEFT static has no IconStatic behind it; SetIcon on it returns null and leaves its
    // text as it was.
    EXPECT_EQ(qobject_cast<IconStatic*>(afx::internal::WidgetOf(&label)), nullptr);
    auto red = IconOf(Filled(16, 16, qRgb(200, 0, 0)));
    EXPECT_EQ(label.SetIcon(red.get()), nullptr);
    EXPECT_EQ(label.GetIcon(), nullptr);
    CString text;
    label.GetWindowText(text);
    EXPECT_EQ(text, "&Keyword:");
}
