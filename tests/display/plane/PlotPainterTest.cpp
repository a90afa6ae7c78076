/*
 * Drives the painter's thick shapes, hot text and font metrics against a recording canvas, then
 * compares the recorded operations with pixel coordinates worked out by hand. A thick shape is
 * expected as several one-pixel copies, shifted by an offset table for lines, polylines and arcs
 * and nested for rectangles. Each recorded operation carries the pen, brush and font in force when
 * it was drawn, so the tests can tell the state during a call from the state left behind. Loops
 * that draw repeatedly clear the canvas first, because operations accumulate.
 */
#include "tests/display/plane/PainterFixture.h"

namespace zl {
namespace {

using PlotPainterTest = test::PainterFixture;

TEST_F(PlotPainterTest, ThickLinesDrawOneCopyPerOffsetWithAOnePixelPen)
{
    struct Case {
        int kind;
        std::vector<TPoint> offsets;
    };
    const Case cases[] = {
        {1, {{0, 0}}},
        {2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {3, {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}},
        {4, {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {-1, 2}, {-1, 1}, {-1, 0}}},
        {0, {}},
        {5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        canvas.Clear();
        // A width other than 1 makes both later checks meaningful: copies use 1, and the 3 must be
        // back afterwards.
        canvas.Pen.Width = 3;
        painter.DrawThickLine(c.kind, 10, 20, 30, 20);
        const auto lines = Lines();
        // A fatal check, since the loop below indexes the expected offsets by the recorded count.
        ASSERT_EQ(lines.size(), c.offsets.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const TPoint d = c.offsets[i];
            EXPECT_EQ(lines[i].Points, (std::vector<TPoint>{{10 + d.X, 20 + d.Y}, {30 + d.X, 20 + d.Y}}));
            EXPECT_EQ(lines[i].Pen.Width, 1);
        }
        EXPECT_EQ(canvas.Pen.Width, 3);
    }
}

TEST_F(PlotPainterTest, ThickPolylineShiftsEveryPointOfEachCopy)
{
    const std::vector<TPoint> curve{{10, 10}, {20, 15}, {30, 5}};
    std::copy(curve.begin(), curve.end(), painter.Points.begin());
    // The second argument is the index of the last point, not a count: 2 draws all three points.
    painter.DrawThickPolyline(3, 2);
    const auto polylines = canvas.OpsOf(TCanvasOpKind::Polyline);
    const auto offsets = TPlotPainter::PenOffsets(3);
    ASSERT_EQ(polylines.size(), 8u);
    for (size_t j = 0; j < polylines.size(); ++j) {
        std::vector<TPoint> expected;
        for (const TPoint& p : curve)
            expected.push_back({p.X + offsets[j].X, p.Y + offsets[j].Y});
        EXPECT_EQ(polylines[j].Points, expected);
    }

    canvas.Clear();
    // The point buffer is not refilled, so this also shows that the eight shifted copies left it
    // unchanged.
    painter.DrawThickPolyline(1, 2);
    const auto single = canvas.OpsOf(TCanvasOpKind::Polyline);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].Points, curve);
}

TEST_F(PlotPainterTest, ThickRectanglesAreNestedUnfilledOutlines)
{
    struct Case {
        int kind;
        std::vector<TRect> outlines;
    };
    const Case cases[] = {
        {1, {{5, 5, 15, 15}}},
        {2, {{5, 5, 15, 15}, {6, 6, 14, 14}}},
        {3, {{4, 4, 16, 16}, {5, 5, 15, 15}, {6, 6, 14, 14}}},
        {4, {{4, 4, 16, 16}, {5, 5, 15, 15}, {6, 6, 14, 14}, {7, 7, 13, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        canvas.Clear();
        // Starting from a solid brush proves that the painter itself switches to the clear one.
        canvas.Brush.Style = TBrushStyle::Solid;
        painter.DrawThickRectangle(c.kind, 5, 5, 15, 15);
        const auto rects = canvas.OpsOf(TCanvasOpKind::Rectangle);
        ASSERT_EQ(rects.size(), c.outlines.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            const TRect& r = c.outlines[i];
            EXPECT_EQ(rects[i].Points, (std::vector<TPoint>{{r.Left, r.Top}, {r.Right, r.Bottom}}));
            EXPECT_EQ(rects[i].Brush.Style, TBrushStyle::Clear);
        }
    }
}

TEST_F(PlotPainterTest, ThickArcShiftsAllEightCoordinates)
{
    painter.DrawThickArc(2, 0, 0, 21, 21, 0, 10, 0, 10);
    const auto arcs = Arcs();
    ASSERT_EQ(arcs.size(), 4u);
    // The third offset of kind 2 is (1, 1), so 21 becomes 22 and 10 becomes 11 in the bounds and
    // in both end points.
    EXPECT_EQ(arcs[2].Points, (std::vector<TPoint>{{1, 1}, {22, 22}, {1, 11}, {1, 11}}));
}

TEST_F(PlotPainterTest, HotTextIsUnderlinedWhileHighlightedAndKeepsItsRectangle)
{
    canvas.Font.Style = kFontBold;
    const TRect plain = painter.DrawHotText(40, 30, false, "Log Mag");
    EXPECT_EQ(canvas.Font.Style, 0);
    const TRect highlighted = painter.DrawHotText(40, 30, true, "Log Mag");
    // Seven characters of 7 pixels give a width of 49, so the rectangle ends at x = 89 and y = 43.
    EXPECT_EQ(plain, (TRect{40, 30, 40 + 7 * 7, 30 + 13}));
    EXPECT_EQ(highlighted, plain);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Font.Style, kFontBold); // drawn as the caller left it, plain afterwards
    EXPECT_EQ(texts[1].Font.Style, kFontUnderline);
    EXPECT_EQ(canvas.Font.Style, 0);

    // Empty text still yields a rectangle of full text height, with zero width.
    EXPECT_EQ(painter.DrawHotText(5, 6, false, ""), (TRect{5, 6, 5, 6 + 13}));
}

TEST_F(PlotPainterTest, LineHeightAndCharacterWidthComeFromTheLetterH)
{
    EXPECT_EQ(painter.LineHeight, 14);
    EXPECT_EQ(painter.CharWidth, 7);
    canvas.Font.Size = 16;
    // The metrics are stored fields, so a font change counts only after measuring again. The line
    // height is one pixel more than the text: 13 + 1 before, 26 + 1 now.
    painter.MeasureText();
    EXPECT_EQ(painter.LineHeight, 27);
    EXPECT_EQ(painter.CharWidth, 14);
}

} // namespace
} // namespace zl
