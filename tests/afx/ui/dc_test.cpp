/*
 * Checks the device context that draws with Qt. CPainterDC draws on a QImage or borrows a running
 * QPainter, and WhiteImage gives known pixels and resolution. The tests check device caps taken
 * from the image, pixel and HIMETRIC conversions in both directions, that FillSolidRect paints
 * exactly its rectangle, and the COLORREF byte order. They also check that handles map back to
 * their device context only while it lives, and how a CDC with no device, or with a device no
 * painter can begin on, behaves.
 */
#include "afx/ui/dc.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "afx/ui/dc_qt.h"
#include "afx/win32/dc_handles_p.h"

namespace {

int DotsPerMeter(int dpi)
{
    // An inch is 0.0254 m, so 96 dpi gives 3779.5 dots per metre, rounded to 3780, since the image
    // keeps whole dots per metre.
    return qRound(dpi / 0.0254);
}

QImage WhiteImage(int width, int height, int dpi)
{
    // RGB32 with a white fill lets every pixel be compared exactly against qRgb.
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMeter(dpi));
    image.setDotsPerMeterY(DotsPerMeter(dpi));
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(CDC, DeviceCapsComeFromTheImage)
{
    QImage image = WhiteImage(640, 480, 300);
    CPainterDC dc(&image);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 640);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 480);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    // 640 / 300 = 2.133 in, times 25.4 = 54.19 mm, truncated or rounded to 54.
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 54); // 640 px at 300 dpi is 54.2 mm
    // An index the device caps do not know gives 0.
    EXPECT_EQ(dc.GetDeviceCaps(12345), 0);
}

TEST(CDC, PixelsAndHimetricConvertWithTheDeviceResolution)
{
    struct Case {
        int dpiX, dpiY;
        SIZE pixels;
        SIZE himetric;
    };
    // HIMETRIC counts hundredths of a millimetre: 100 px at 96 dpi is 100 / 96 * 2540 = 2645.8, so
    // 2646. At 72 x 144 dpi, 72 px is a full inch across (2540) but half an inch down (1270).
    const Case cases[] = {
        {96, 96, {100, 100}, {2646, 2646}}, // 2645.8
        {96, 96, {200, 100}, {5292, 2646}},
        {96, 96, {0, -100}, {0, -2646}},
        {300, 300, {300, 150}, {2540, 1270}},
        {72, 144, {72, 72}, {2540, 1270}},
        {96, 96, {3, 1}, {79, 26}}, // 79.4 and 26.5 (halves round up)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpiX << "x" << c.dpiY << " dpi, " << c.pixels.cx << "x" << c.pixels.cy);
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(DotsPerMeter(c.dpiX));
        image.setDotsPerMeterY(DotsPerMeter(c.dpiY));
        CPainterDC dc(&image);
        SIZE size = c.pixels;
        dc.DPtoHIMETRIC(&size);
        EXPECT_EQ(size.cx, c.himetric.cx);
        EXPECT_EQ(size.cy, c.himetric.cy);
        // Converting back must recover the original pixels, so rounding may not drift: 2646 * 96 /
        // 2540 = 100.01, which gives 100.
        dc.HIMETRICtoDP(&size);
        EXPECT_EQ(size.cx, c.pixels.cx);
        EXPECT_EQ(size.cy, c.pixels.cy);
    }
}

TEST(CDC, FillSolidRectFillsExactlyTheRectangle)
{
    QImage image = WhiteImage(40, 30, 96);
    {
        CPainterDC dc(&image);
        // Right and bottom are exclusive, so the fill covers x 5 to 14 and y 6 to 19, as the loop
        // below expects.
        CRect rect(5, 6, 15, 20);
        dc.FillSolidRect(rect, RGB(10, 20, 30));
        // This form takes a width and height: x 20 to 23, y 2 to 4.
        dc.FillSolidRect(20, 2, 4, 3, RGB(200, 0, 100));
        // No area, no paint.
        dc.FillSolidRect(CRect(30, 10, 25, 20), RGB(0, 0, 0));
        // The rectangle above has its right edge left of its left edge, and this one has zero
        // height, so neither covers any pixel.
        dc.FillSolidRect(30, 10, 5, 0, RGB(0, 0, 0));
        dc.FillSolidRect(nullptr, RGB(0, 0, 0));
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb expected = qRgb(255, 255, 255);
            if (x >= 5 && x < 15 && y >= 6 && y < 20)
                expected = qRgb(10, 20, 30);
            else if (x >= 20 && x < 24 && y >= 2 && y < 5)
                expected = qRgb(200, 0, 100);
            ASSERT_EQ(image.pixel(x, y), expected) << "at (" << x << ", " << y << ")";
        }
}

TEST(CDC, ColourMacrosUseTheWindowsByteOrder)
{
    // A COLORREF holds red in the lowest byte, then green, then blue: 0x00BBGGRR.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(RGB(0x12, 0x34, 0x56)), 0x12);
    EXPECT_EQ(GetGValue(RGB(0x12, 0x34, 0x56)), 0x34);
    EXPECT_EQ(GetBValue(RGB(0x12, 0x34, 0x56)), 0x56);
    EXPECT_EQ(RGB(255, 255, 255), 0x00FFFFFFu);
}

TEST(CDC, HandlesMapBackToTheirDeviceContextWhileItLives)
{
    QImage image = WhiteImage(10, 10, 96);
    QImage other = WhiteImage(10, 10, 96);
    HDC gone;
    {
        CPainterDC dc(&image);
        CPainterDC dc2(&other);
        ASSERT_NE(dc.GetSafeHdc(), nullptr);
        EXPECT_NE(dc.GetSafeHdc(), dc2.GetSafeHdc());
        EXPECT_EQ(dc.m_hDC, dc.GetSafeHdc());
        // Each handle maps back to its own device context, so two contexts on different images
        // never share a handle.
        EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
        EXPECT_EQ(CDC::FromHandle(dc2.GetSafeHdc()), &dc2);
        ASSERT_NE(afx::internal::PainterOf(dc.GetSafeHdc()), nullptr);
        EXPECT_EQ(afx::internal::PainterOf(dc.GetSafeHdc())->device(), &image);
        EXPECT_EQ(afx::internal::PainterOf(dc2.GetSafeHdc())->device(), &other);
        gone = dc.GetSafeHdc();
    }
    EXPECT_EQ(CDC::FromHandle(gone), nullptr);
    EXPECT_EQ(afx::internal::PainterOf(gone), nullptr);
    EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
    // An address never handed out as a handle maps to nothing.
    EXPECT_EQ(CDC::FromHandle(reinterpret_cast<HDC>(&image)), nullptr);
    // The painter the device context opened has ended: the image is free.
    QPainter again;
    EXPECT_TRUE(again.begin(&image));
}

TEST(CDC, BorrowedPainterIsLeftRunning)
{
    QImage image = WhiteImage(20, 20, 96);
    QPainter painter(&image);
    {
        CPainterDC dc(&painter);
        EXPECT_EQ(afx::internal::PainterOf(dc.GetSafeHdc()), &painter);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 20);
        dc.FillSolidRect(0, 0, 5, 5, RGB(0, 0, 255));
    }
    // The device context borrowed the painter and did not end it, so drawing goes on afterwards
    // and both fills reach the image.
    EXPECT_TRUE(painter.isActive());
    painter.fillRect(10, 10, 2, 2, Qt::red);
    painter.end();
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
}

TEST(CDC, WithoutADeviceNothingIsDrawnAndA96DpiScreenIsAssumed)
{
    CDC none;
    EXPECT_EQ(none.GetSafeHdc(), nullptr);
    // Without a device every cap is 0 and the fill below draws nothing.
    EXPECT_EQ(none.GetDeviceCaps(LOGPIXELSX), 0);
    none.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
    SIZE size{100, 200};
    none.DPtoHIMETRIC(&size);
    // With no device, 96 dpi is assumed: 100 px gives 2646, and 200 px gives 5291.7, rounded to
    // 5292.
    EXPECT_EQ(size.cx, 2646);
    EXPECT_EQ(size.cy, 5292);

    // A device the painter cannot begin on: a live handle with no painter.
    QImage null;
    // A null image cannot be painted on, so the handle is registered but has no painter, and its
    // caps are 0.
    CPainterDC broken(&null);
    EXPECT_EQ(CDC::FromHandle(broken.GetSafeHdc()), &broken);
    EXPECT_EQ(afx::internal::PainterOf(broken.GetSafeHdc()), nullptr);
    EXPECT_EQ(broken.GetDeviceCaps(HORZRES), 0);
    broken.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
}
