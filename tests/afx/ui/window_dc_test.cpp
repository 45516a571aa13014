#include "afx/ui/window_dc.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "afx/ui/dc_qt.h"
#include "afx/ui/dialog.h"
#include "afx/ui/wnd.h"
#include "afx/ui/wnd_p.h"
#include "afx/win32/dc_handles_p.h"
#include "tests/afx/ui/sample_dialogs.h"
#include "tests/support/modal.h"

using afx::internal::WidgetOf;

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// A window that paints a blue square in its OnPaint.
class CPaintingWnd : public CWnd {
public:
    bool m_bPaint = false;
    int m_nPaints = 0;

    void OnPaint() override
    {
        ++m_nPaints;
        CPaintDC dc(this);
        if (m_bPaint)
            dc.FillSolidRect(150, 100, 20, 20, RGB(0, 0, 255));
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class WindowDCTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(window.Create(nullptr, "canvas", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 150), nullptr, 0));
        // A control over part of the window, as a preview sits among buttons.
        ASSERT_TRUE(button.Create("BUTTON", "Over", WS_CHILD | WS_VISIBLE, CRect(100, 10, 160, 40), &window, 1));
    }

    void TearDown() override
    {
        window.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QImage Shown() const { return WidgetOf(&window)->grab().toImage(); }

    CPaintingWnd window;
    CWnd button;
};

TEST_F(WindowDCTest, WhatAWindowDCDrawsShowsUntilTheWindowPaintsThereItself)
{
    QRgb background = Shown().pixel(20, 20);
    ASSERT_NE(background, kRed);
    {
        CWindowDC dc(&window);
        ASSERT_NE(afx::internal::PainterOf(dc.GetSafeHdc()), nullptr) << "a picture's Render finds the painter by the handle";
        dc.FillSolidRect(10, 10, 170, 20, RGB(255, 0, 0));
    }
    QImage shown = Shown();
    ASSERT_TRUE(shown.save(sample::ArtifactPath("window_dc.png")));
    EXPECT_EQ(shown.pixel(20, 20), kRed);
    EXPECT_EQ(shown.pixel(99, 29), kRed);
    EXPECT_EQ(shown.pixel(165, 25), kRed) << "right of the control";
    EXPECT_EQ(shown.pixel(20, 35), background) << "only the rectangle";
    EXPECT_NE(shown.pixel(130, 20), kRed) << "the control over the window covers the drawing";

    // Repainted by something else than the window itself: still there.
    WidgetOf(&window)->repaint();
    EXPECT_EQ(Shown().pixel(20, 20), kRed);

    // The window paints that part again: gone there, kept elsewhere.
    window.InvalidateRect(CRect(0, 0, 50, 50));
    QImage after = Shown();
    EXPECT_EQ(after.pixel(20, 20), background);
    EXPECT_EQ(after.pixel(80, 20), kRed);
    window.Invalidate();
    EXPECT_EQ(Shown().pixel(80, 20), background);

    // A resize repaints it all.
    {
        CWindowDC dc(&window);
        dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
    }
    window.MoveWindow(0, 0, 220, 160);
    EXPECT_EQ(Shown().pixel(20, 20), background);
}

TEST_F(WindowDCTest, APaintDCDrawsInOnPaintOnly)
{
    window.m_bPaint = true;
    QImage shown = Shown();
    EXPECT_GT(window.m_nPaints, 0);
    EXPECT_EQ(shown.pixel(160, 110), kBlue);
    EXPECT_NE(shown.pixel(140, 110), kBlue);

    // Outside the window's painting, and without a window, nothing is drawn.
    CPaintDC outside(&window);
    EXPECT_EQ(afx::internal::PainterOf(outside.GetSafeHdc()), nullptr);
    outside.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    CWindowDC none(nullptr);
    EXPECT_EQ(none.GetDeviceCaps(HORZRES), 0);
    none.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    EXPECT_NE(Shown().pixel(5, 5), kBlue);
}

// A dialog made from its template, as the finder and the pages are: its
// controls are its children before it becomes a window, and a window device
// context still draws on the dialog itself, where a control does not cover
// it (inside a group box too, where a preview draws its picture).
TEST(WindowDCDialog, DrawsOnADialogMadeFromItsTemplate)
{
    TestApplication();
    sample::Resources resources;
    CDialog dlg(sample::IDD_SAMPLE);
    QImage drawn, erased;
    QPoint inGroup;
    ModalScript script;
    script.Then([&](QWidget* w) {
        CRect picture;
        dlg.GetDlgItem(sample::IDC_PICTURE)->GetWindowRect(&picture);
        dlg.ScreenToClient(&picture);
        const CRect below(picture.left, picture.bottom + 2, picture.right, picture.bottom + 12);
        inGroup = QPoint(below.left + 5, below.top + 5);
        {
            CWindowDC dc(&dlg);
            dc.FillSolidRect(&below, RGB(255, 0, 0));
        }
        drawn = w->grab().toImage();
        dlg.InvalidateRect(&below);
        erased = w->grab().toImage();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    ASSERT_FALSE(drawn.isNull());
    // The group box's panel lies over the drawing, lightly.
    const auto reddish = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40; };
    EXPECT_TRUE(reddish(drawn.pixel(inGroup))) << std::hex << drawn.pixel(inGroup);
    EXPECT_FALSE(reddish(erased.pixel(inGroup))) << std::hex << erased.pixel(inGroup);
}

} // namespace
