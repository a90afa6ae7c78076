/*
 * Drives a shown plot window with synthetic mouse and key events and checks how it answers: cursor
 * shape, hot-text highlighting, trace selection, the in-place list and editor, and dragging in the
 * stimulus band. The fixture fills a channel with data and shows its frame; the tests then take
 * their coordinates from the plane's own rectangles, so they do not depend on a fixed layout.
 * After a change they repaint before reading rectangles or pixels again, and they hover a point
 * before pressing on it. The last test only writes pictures and is skipped unless an output folder
 * is set.
 */
#include "display/FontInstaller.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/InplacedListBox.h"
#include "display/qt/QtColor.h"
#include "display/qt/QtFontInstaller.h"
#include "display/qt/RangeViewFrame.h"
#include "model/Range.h"
#include "tests/display/plane/PlaneChannel.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

QPoint Middle(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

// A shown channel window with real mouse events on its plot.
struct PlotMouseWidgetTest : testing::Test, test::PlaneChannel {
    std::unique_ptr<TRangeViewFrame> frame;

    PlotMouseWidgetTest()
    {
        // Qt needs the application object before the first widget is built.
        test::EnsureQApplication();
        Sweep(100.0, 200.0, 201);
        // The first value rises in a straight line from (100 - 150) / 400 + 0.3 = 0.175 at the
        // start to 0.425 at the stop; the second stays at 0.4, so traces of the two have different
        // shapes.
        Fill([](double f) { return std::pair{TComplex((f - 150.0) / 400.0 + 0.3, 0.0), TComplex(0.4, 0.0)}; });
        frame = std::make_unique<TRangeViewFrame>(*channel);
        frame->resize(800, 500);
        frame->show();
        // ASSERT_TRUE returns from the function and so cannot stand in a constructor. With
        // EXPECT_TRUE a window that never appears is recorded as a failure and the test body still
        // runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        Repaint();
    }

    TDrawingPlaneWidget& Plot() const { return frame->Plot(); }
    const TDrawingPlane& Plane() const { return Plot().Plane(); }
    void Repaint() const { Plot().repaint(); }
    void Hover(QPoint p) const
    {
        // Moves to p, p + 1, p, p + 1 and finally p, so that successive events differ in position
        // and the last one ends exactly on p.
        for (int i = 0; i < 4; ++i)
            QTest::mouseMove(&Plot(), p + QPoint(i % 2, 0));
        QTest::mouseMove(&Plot(), p);
    }
    // Counts exact matches only, so a blended edge pixel does not count. The area is clipped to
    // the image; QRect's bottom() and right() are the last pixels inside, hence the <= in both
    // loops.
    int CountColour(TColor colour, const QRect& area) const
    {
        const QImage& image = Plot().Buffer();
        const QRgb rgb = ToQColor(colour).rgb();
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
                n += image.pixel(x, y) == rgb;
        return n;
    }
    template <typename T>
    T* Opened(const char* name) const
    {
        // Pending events run first, so that a child opened by a queued event is found. The result
        // is null when no child has this type and object name.
        QApplication::processEvents();
        return Plot().findChild<T*>(name);
    }
};

TEST_F(PlotMouseWidgetTest, CursorFollowsWhatAPressWouldDo)
{
    const TRect band = Plane().StimulusBandRect;
    const TRect plot = Plane().PlotRect;
    struct Case {
        const char* name;
        QPoint p;
        Qt::CursorShape shape;
    };
    // The band and the strip at the plot's left are each probed twice, because their middle and
    // their end call for different cursors.
    const Case cases[] = {
        {"points text", Middle(Plane().HotTexts[4].Rect), Qt::PointingHandCursor},
        {"band left", {band.Left + 3, band.Top + 3}, Qt::SizeHorCursor},
        {"band middle", {band.Left + band.Width() / 2, band.Top + 3}, Qt::SplitHCursor},
        {"scale strip middle", {plot.Left + 3, plot.Top + plot.Height() / 2}, Qt::SplitVCursor},
        {"scale strip top", {plot.Left + 3, plot.Top + 3}, Qt::SizeVerCursor},
        {"empty grid", {plot.Left + plot.Width() / 3, plot.Top + 20}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(c.p);
        EXPECT_EQ(Plot().cursor().shape(), c.shape);
    }
}

TEST_F(PlotMouseWidgetTest, UnderlineIsPaintedAndLeavingClearsEveryOne)
{
    const TRect text = Plane().HotTexts[4].Rect;
    // The lowest three pixel rows of the text: with Bottom at 100 these are rows 97 to 99.
    const QRect underline(text.Left, text.Bottom - 3, text.Width(), 3);
    // Glyphs may reach into the strip, so their pixels are counted first and only the growth is
    // put down to the underline.
    const int before = CountColour(view.GetFontColor(), underline);
    Hover(Middle(text));
    EXPECT_TRUE(Plane().HotTexts[4].Highlighted);
    Repaint();
    EXPECT_GT(CountColour(view.GetFontColor(), underline), before + text.Width() / 2);

    // Lights a text that belongs to a trace, after one that belongs to the plane, so that the
    // leave event is checked against both kinds.
    Hover(Middle(Trace(0).HotTexts.ScaleHot.Rect));
    EXPECT_TRUE(Trace(0).HotTexts.ScaleHot.Highlighted);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&Plot(), &leave);
    for (const THotText& hot : Plane().HotTexts)
        EXPECT_FALSE(hot.Highlighted);
    EXPECT_FALSE(Trace(0).HotTexts.ScaleHot.Highlighted);
}

TEST_F(PlotMouseWidgetTest, PressPicksTheTraceUnderThePointerByItsColour)
{
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    // Trace 0 is made active so that a click on trace 1 has something to change.
    Traces().SetActiveMeasurement(0);
    Repaint();
    // A pixel of trace 1's curve, away from the other curve and the texts.
    const QImage& image = Plot().Buffer();
    const TRect plot = Plane().PlotRect;
    const QRgb second = ToQColor(view.GetMainColor(1)).rgb();
    QPoint on(-1, -1);
    // Scans column by column from the middle to the right. The break leaves only the inner loop;
    // the test on on.x() then ends the outer one.
    for (int x = plot.Left + plot.Width() / 2; x < plot.Right - 40 && on.x() < 0; ++x)
        for (int y = plot.Top + 5; y < plot.Bottom - 5; ++y)
            if (image.pixel(x, y) == second) {
                on = QPoint(x, y);
                break;
            }
    ASSERT_GE(on.x(), 0);

    // Nothing of a curve under the pointer: nothing changes.
    const QPoint empty(plot.Left + plot.Width() / 2, plot.Bottom - 3);
    Hover(empty);
    QTest::mouseClick(&Plot(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(Traces().ActiveMeasurement(), 0);
    Hover(on);
    QTest::mouseClick(&Plot(), Qt::LeftButton, {}, on);
    EXPECT_EQ(Traces().ActiveMeasurement(), 1);
}

TEST_F(PlotMouseWidgetTest, RightClickOnThePointsOpensTheListLeftClickTheEditor)
{
    const TRect text = Plane().HotTexts[4].Rect;
    Hover(Middle(text));
    QTest::mouseClick(&Plot(), Qt::RightButton, {}, Middle(text));
    auto* list = Opened<TInplacedListBox>("PlotList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 7);
    EXPECT_EQ(list->x(), text.Left);
    // The list stands on the text's upper edge, seven rows of LineHeight - 1 pixels: with a
    // LineHeight of 15 it would start 98 pixels higher.
    EXPECT_EQ(list->y(), text.Top - 7 * (Plane().LineHeight - 1));
    // Nothing is preselected: the first Down selects the first item.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return); // " 801 "
    EXPECT_EQ(Range().Params().NPoints, 801);
    QApplication::processEvents();

    // The second click takes its position from the text as painted with the new point count.
    Repaint();
    const TRect again = Plane().HotTexts[4].Rect;
    Hover(Middle(again));
    QTest::mouseClick(&Plot(), Qt::LeftButton, {}, Middle(again));
    auto* editor = Opened<TInplacedEdit>("PlotEditor");
    ASSERT_NE(editor, nullptr);
    // Over the text, grown to both sides for its longer text.
    EXPECT_EQ(editor->y(), again.Top);
    EXPECT_NEAR(editor->geometry().center().x(), Middle(again).x(), 2);
    EXPECT_EQ(editor->text(), "801");
    // Selected text is replaced by typing; otherwise the digits would be added to "801".
    editor->selectAll();
    QTest::keyClicks(editor, "51");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Range().Params().NPoints, 51);
}

TEST_F(PlotMouseWidgetTest, DragInTheStimulusBandSetsTheStartWithALiveReadout)
{
    const TRect band = Plane().StimulusBandRect;
    const QPoint from(band.Left + 3, band.Top + 3);
    Hover(from);
    QTest::mousePress(&Plot(), Qt::LeftButton, {}, from);
    const TRect plot = Plane().PlotRect;
    // A quarter of the way across a sweep from 100 to 200 is 125. The whole-number division drops
    // up to 3/4 of a pixel, about 0.107 in a plot 700 pixels wide, which the tolerance of 0.11
    // below allows for.
    const QPoint to(plot.Left + plot.Width() / 4, from.y());
    QTest::mouseMove(&Plot(), to);
    Repaint();
    // Read while the button is still down: the readout has to follow the drag, not the release.
    EXPECT_EQ(Plane().DragReadout, "125 MHz");
    QTest::mouseRelease(&Plot(), Qt::LeftButton, {}, to);
    EXPECT_NEAR(Range().Params().MinFrequency, 125.0, 0.11);
}

// Pictures for the eye in ZL2650_TEST_OUTPUT: a hovered text, the drag
// readout, an open list and an open editor.
TEST_F(PlotMouseWidgetTest, Renders)
{
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    if (!folder)
        GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
    // The frame already exists when the font is installed, so the repaint has to come before any
    // text rectangle is read.
    QtFontInstaller fonts;
    fonts.InstallFont(kPlotFontResource, kPlotFontFace);
    Repaint();
    auto save = [&](const char* name) {
        Repaint();
        QApplication::processEvents();
        // grab() renders the frame with its child widgets, so an open list or editor appears in
        // the picture too.
        EXPECT_TRUE(frame->grab().save(QString(folder) + "/" + name)) << name;
    };
    Hover(Middle(Trace(0).HotTexts.ScaleHot.Rect));
    save("plot-mouse-hover-scale.png");

    const TRect band = Plane().StimulusBandRect;
    const QPoint middle(band.Left + band.Width() / 2, band.Top + 3);
    Hover(middle);
    QTest::mousePress(&Plot(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&Plot(), middle + QPoint(90, 0));
    // Saved between press and release, while the readout is up.
    save("plot-mouse-drag-readout-centre.png");
    QTest::mouseRelease(&Plot(), Qt::LeftButton, {}, middle + QPoint(90, 0));
    Repaint();

    const TRect bandwidth = Plane().HotTexts[5].Rect;
    Hover(Middle(bandwidth));
    QTest::mouseClick(&Plot(), Qt::RightButton, {}, Middle(bandwidth));
    save("plot-mouse-list.png");
    // A plain if instead of an assertion: when no list opened, the remaining pictures are still
    // made. Escape closes the list without choosing an item.
    if (auto* list = Opened<TInplacedListBox>("PlotList"))
        QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();

    Repaint();
    const TRect start = Plane().HotTexts[2].Rect;
    Hover(Middle(start));
    QTest::mouseClick(&Plot(), Qt::LeftButton, {}, Middle(start));
    save("plot-mouse-editor.png");
    if (auto* editor = Opened<TInplacedEdit>("PlotEditor"))
        QTest::keyClick(editor, Qt::Key_Escape);
    fonts.RemoveFont(kPlotFontResource, kPlotFontFace);
}

} // namespace
} // namespace zl
