/*
 * Exercises the widget that shows one channel's plot: its registration as the channel's host, its
 * repaint bookkeeping, the pixels it paints, its mouse forwarding and its look for printing. The
 * fixture supplies the channel and its view, and each test puts its own TRangeViewFrame on that
 * channel. Painting is forced with grab(), which renders at once without a shown window, so
 * geometry and pixels are read only after it.
 */
#include "display/MouseInput.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/QtColor.h"
#include "display/qt/RangeViewFrame.h"
#include "tests/display/plane/PlaneChannel.h"
#include "tests/support/QtTestApp.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace zl {
namespace {

struct RangeViewFrameTest : testing::Test, test::PlaneChannel {
    // The base classes are built before this body runs; the frames are made later, in the tests,
    // when the application is sure to exist.
    RangeViewFrameTest() { test::EnsureQApplication(); }

    // QColor::rgb() gives an opaque value, which compares directly with QImage::pixel() of an
    // opaque pixel.
    static QRgb Rgb(TColor color) { return ToQColor(color).rgb(); }
};

TEST_F(RangeViewFrameTest, IsTheChannelsHostWhileItLives)
{
    {
        TRangeViewFrame frame(*channel);
        EXPECT_EQ(channel->Host(), &frame);
        EXPECT_FALSE(frame.IsPlaced());
        QWidget graphArea;
        frame.setParent(&graphArea);
        EXPECT_TRUE(frame.IsPlaced());
        // Needed before the block ends: graphArea is destroyed first and would delete the frame as
        // its child, though the frame lives on the stack.
        frame.setParent(nullptr);
    }
    EXPECT_EQ(channel->Host(), nullptr);
}

TEST_F(RangeViewFrameTest, PaintPendingHoldsFromTheRequestToThePaint)
{
    QWidget graphArea;
    // Owned by graphArea through Qt's parent link, so it has to be on the heap and is not deleted
    // here.
    auto* frame = new TRangeViewFrame(*channel, &graphArea);
    frame->resize(640, 400);
    EXPECT_FALSE(frame->PaintPending());
    channel->RequestRepaint();
    EXPECT_TRUE(frame->PaintPending());
    frame->grab();
    EXPECT_FALSE(frame->PaintPending());

    const TDrawingPlane& plane = frame->Plot().Plane();
    const TPlotGeometry geometry = frame->PlotGeometry();
    EXPECT_EQ(geometry.Left, plane.PlotRect.Left);
    EXPECT_EQ(geometry.Bottom, plane.PlotRect.Bottom);
    EXPECT_EQ(geometry.YLabelWidth, plane.YLabelWidth);
    EXPECT_GT(geometry.YLabelWidth, 1);
}

TEST_F(RangeViewFrameTest, PlotIsPaintedIntoItsBackBuffer)
{
    QWidget graphArea;
    auto* frame = new TRangeViewFrame(*channel, &graphArea);
    frame->resize(640, 400);
    frame->grab();
    const QImage& image = frame->Plot().Buffer();
    ASSERT_EQ(image.size(), frame->Plot().size());
    const TRect plot = frame->Plot().Plane().PlotRect;
    // Between the 200 and 400 MHz lines, clear of the scale labels.
    const int cellMiddleX = plot.Left + (plot.Right - plot.Left) * 23 / 100;
    // The second of ten horizontal divisions: in a plot 300 pixels high, 60 below its top.
    // Multiplying before dividing keeps the integer rounding small. Five rows further down there
    // is plain background.
    const int lineY = (plot.Bottom - plot.Top) * 2 / 10 + plot.Top;
    EXPECT_EQ(image.pixel(cellMiddleX, lineY + 5), Rgb(view.GetBackgroundColor()));
    EXPECT_EQ(image.pixel(cellMiddleX, lineY), Rgb(view.GetGridColor()));
    EXPECT_EQ(image.pixel(plot.Left - 1, lineY + 5), Rgb(view.GetGridColor())); // the frame
    EXPECT_EQ(image.pixel(cellMiddleX, plot.Bottom + 3), Rgb(view.GetXAxisColor()));
}

TEST_F(RangeViewFrameTest, PressOnThePlotGoesToTheChannel)
{
    TRangeViewFrame frame(*channel);
    frame.resize(400, 300);
    std::vector<std::tuple<TRangeView*, int, unsigned, int, int>> presses;
    // Only presses are recorded, so the release sent below must not add an entry.
    channel->OnMouseDown = [&](TRangeView* sender, int button, unsigned shift, int x, int y) {
        presses.emplace_back(sender, button, shift, x, y);
    };
    QTest::mousePress(&frame.Plot(), Qt::RightButton, Qt::ControlModifier, QPoint(30, 40));
    QTest::mouseRelease(&frame.Plot(), Qt::RightButton, Qt::ControlModifier, QPoint(30, 40));
    QTest::mousePress(&frame.Plot(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    // The shift state carries the pressed button as well as the modifier key: Ctrl with the right
    // button arrives as ssCtrl | ssRight. Coordinates are those of the plot widget.
    EXPECT_EQ(presses, (std::vector<std::tuple<TRangeView*, int, unsigned, int, int>>{
                           {channel.get(), mbRight, ssCtrl | ssRight, 30, 40},
                           {channel.get(), mbLeft, ssShift | ssLeft, 5, 6},
                       }));
}

TEST_F(RangeViewFrameTest, PrintLookDropsTheBevels)
{
    TRangeViewFrame frame(*channel);
    frame.SetPrintLook(true);
    EXPECT_EQ(frame.contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(frame.GetBorderWidthNew(), 0);
    EXPECT_TRUE(frame.GetBorderFrameShow());
    // Switching back must restore all three properties, not just the margins.
    frame.SetPrintLook(false);
    EXPECT_EQ(frame.contentsMargins(), QMargins(2, 2, 2, 2));
    EXPECT_EQ(frame.GetBorderWidthNew(), 1);
    EXPECT_FALSE(frame.GetBorderFrameShow());
}

} // namespace
} // namespace zl
