/*
 * Checks pixel by pixel what the Qt canvas and the plot painter leave on a small black image.
 * SetUp clears the image and binds a new canvas and the painter to it; a test draws, ends the
 * painting through Done, and only then reads pixels back. The expected figures follow one
 * half-open rule: a line stops one pixel short of its end point, and a rectangle leaves out its
 * right and bottom coordinates. Tests with a table of cases call SetUp again for each case.
 */
#include "display/ViewProperties.h"
#include "display/plane/PlotPainter.h"
#include "display/qt/QtCanvas.h"
#include "display/qt/QtColor.h"
#include "tests/support/QtTestApp.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace zl {
namespace {

// TColor keeps red in its lowest byte and blue in its third, so 0xFF0000 is blue here. QRgb has
// them the other way round, with alpha on top; ToQColor converts between the two.
constexpr TColor kInk = 0x00FF00;   // green
constexpr TColor kFill = 0xFF0000;  // blue
constexpr QRgb kPaper = 0xFF000000; // black

// A black 100 x 100 image with a canvas and a painter on it; probes read
// back which pixels a figure set.
struct QtCanvasTest : testing::Test {
    QImage image{100, 100, QImage::Format_RGB32};
    // Declared after the image it paints on, so that it is destroyed first.
    std::unique_ptr<TQtCanvas> canvas;
    TViewProperties view;
    TPlotPainter painter;

    void SetUp() override
    {
        test::EnsureQApplication();
        // The old canvas has to go before the image is refilled, since SetUp also runs in the
        // middle of a test.
        canvas.reset();
        image.fill(kPaper);
        canvas = std::make_unique<TQtCanvas>(image);
        canvas->Pen.Color = kInk;
        // The painter is bound anew each time, because the canvas it had before no longer exists.
        painter.SetCanvas(*canvas);
        painter.SetView(view);
    }

    // Ends painting; the image is final.
    const QImage& Done()
    {
        canvas.reset();
        return image;
    }

    // Any colour other than the paper counts. An RGB32 image returns its pixels with full alpha,
    // which is why kPaper carries 0xFF on top.
    bool Set(int x, int y) const { return image.pixel(x, y) != kPaper; }

    // The set pixels are exactly those for which `inside` holds.
    void ExpectExactly(const std::function<bool(int, int)>& inside)
    {
        Done();
        // Every mismatch is counted, but only the first five are reported, so a displaced figure
        // does not flood the log.
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Set(x, y) != inside(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << (Set(x, y) ? "set" : "clear");
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(QtCanvasTest, LinesAndPolylinesLeaveOutTheirEndPixel)
{
    canvas->MoveTo(10, 20);
    canvas->LineTo(30, 20);
    const TPoint corner[] = {{10, 50}, {20, 50}, {20, 60}};
    canvas->Polyline(corner);
    canvas->MoveTo(70, 70);
    canvas->LineTo(70, 70); // no length: nothing
    // The corner (20, 50) is set because the second segment starts there; only the last point of
    // the whole polyline, (20, 60), stays clear.
    ExpectExactly([](int x, int y) {
        return (y == 20 && x >= 10 && x < 30) || (y == 50 && x >= 10 && x <= 20) || (x == 20 && y >= 50 && y < 60);
    });
}

TEST_F(QtCanvasTest, DenseCurvesLoseNoPixelToTheirShortening)
{
    // 10001 points over 90 pixel columns, wandering up and down.
    std::vector<TPoint> curve;
    QPolygon full;
    // A fixed seed gives the same curve in every run; the unsigned arithmetic wraps around by
    // definition.
    uint32_t seed = 12345;
    int32_t y = 50;
    for (int i = 0; i < 10001; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Each step is -3 to 3, and the clamp keeps the curve inside the image. With about 110
        // points in a column there is plenty to shorten.
        y = std::clamp<int32_t>(y + static_cast<int32_t>(seed >> 16) % 7 - 3, 5, 95);
        curve.push_back({5 + i * 90 / 10000, y});
        full << QPoint(curve.back().X, curve.back().Y);
    }
    canvas->Polyline(curve);
    const QImage& shortened = Done();

    // The reference: QPainter draws all points itself with a thin pen of the same colour. Equal
    // images mean that the shortening changed no pixel.
    QImage direct(100, 100, QImage::Format_RGB32);
    direct.fill(kPaper);
    QPainter painter(&direct);
    QPen pen(ToQColor(kInk), 0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawPolyline(full);
    painter.end();
    EXPECT_TRUE(shortened == direct);
}

TEST_F(QtCanvasTest, ThickLinesCoverTheirKindsBlock)
{
    struct Case {
        int kind;
        // Kind n is n pixels thick. The growth alternates, first right and down, then left and up:
        // rows 20, 20..21, 19..21, 19..22.
        int left, top, right, bottom; // covered block, inclusive
    };
    // A line from (10, 20) to (30, 20): the canvas sets x 10..29.
    const Case cases[] = {{1, 10, 20, 29, 20}, {2, 10, 20, 30, 21}, {3, 9, 19, 30, 21}, {4, 9, 19, 31, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        // An unusual width set beforehand shows whether DrawThickLine puts the pen back as it
        // found it.
        canvas->Pen.Width = 3;
        painter.DrawThickLine(c.kind, 10, 20, 30, 20);
        EXPECT_EQ(canvas->Pen.Width, 3);
        ExpectExactly([&](int x, int y) { return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom; });
    }
}

TEST_F(QtCanvasTest, ThickRectanglesAreRingsOfTheirWidth)
{
    struct Case {
        int kind;
        int outer; // first and last covered pixel: outer .. 19 - outer + 15
        int hole;  // first uncovered pixel inside
    };
    // Rectangle (5, 5, 15, 15) covers pixels 5..14 with kind 1.
    const Case cases[] = {{1, 5, 6}, {2, 5, 7}, {3, 4, 7}, {4, 4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        // The brush is solid on purpose: the inside must stay clear even so.
        canvas->Brush.Color = kFill;
        canvas->Brush.Style = TBrushStyle::Solid;
        painter.DrawThickRectangle(c.kind, 5, 5, 15, 15);
        // Pixels 5..14 lie symmetrically, 5 + 14 = 19, so each last pixel is 19 minus the first.
        // Kind 3 covers 4..15 around a hole of 7..12, a ring three pixels wide.
        const int outerLast = 19 - c.outer;
        const int holeLast = 19 - c.hole;
        ExpectExactly([&](int x, int y) {
            const bool inOuter = x >= c.outer && x <= outerLast && y >= c.outer && y <= outerLast;
            const bool inHole = x >= c.hole && x <= holeLast && y >= c.hole && y <= holeLast;
            return inOuter && !inHole;
        });
    }
}

TEST_F(QtCanvasTest, RectangleFillsWithTheBrushInsideThePenOutline)
{
    canvas->Brush = {kFill, TBrushStyle::Solid};
    canvas->Rectangle(10, 10, 20, 15);
    const QImage& done = Done();
    EXPECT_EQ(done.pixel(10, 10), ToQColor(kInk).rgb() | 0xFF000000);
    EXPECT_EQ(done.pixel(19, 14), ToQColor(kInk).rgb() | 0xFF000000);
    EXPECT_EQ(done.pixel(15, 12), ToQColor(kFill).rgb() | 0xFF000000);
    // The right and bottom coordinates, 20 and 15, are the first pixels outside.
    EXPECT_EQ(done.pixel(20, 12), kPaper);
    EXPECT_EQ(done.pixel(15, 15), kPaper);
}

TEST_F(QtCanvasTest, ArcsRunCounterClockwiseInsideTheirBox)
{
    // A whole circle of radius 10 about (50, 50): box (40, 40, 61, 61).
    canvas->Arc(40, 40, 61, 61, 40, 50, 40, 50);
    // The upper half of a circle about (50, 80): from the right radial to the left.
    canvas->Arc(40, 70, 61, 91, 60, 80, 40, 80);
    Done();
    // The box ends at 61 exclusively, so the circle's outermost pixels are 40 and 60.
    for (const auto& [x, y] : {std::pair{40, 50}, {60, 50}, {50, 40}, {50, 60}, {50, 70}})
        EXPECT_TRUE(Set(x, y)) << x << ", " << y;
    // Centres, pixels just outside the box, and (50, 90), the bottom of the second circle, which a
    // clockwise arc would have drawn.
    for (const auto& [x, y] : {std::pair{50, 50}, {39, 50}, {61, 50}, {50, 61}, {50, 90}, {50, 80}})
        EXPECT_FALSE(Set(x, y)) << x << ", " << y;
}

TEST_F(QtCanvasTest, HugeFiguresDrawTheirVisiblePart)
{
    // The line is 4,000,000,000 pixels long, more than an int32_t can hold.
    canvas->MoveTo(-2000000000, 50);
    canvas->LineTo(2000000000, 50);
    // A circle of radius 100000 whose left edge passes through x = 30.
    canvas->Arc(30, -99950, 230031, 100051, 30, 50, 30, 50);
    Done();
    for (int x = 0; x < 100; ++x)
        EXPECT_TRUE(Set(x, 50)) << x;
    // Fifty rows from its centre line the circle has moved away by only 50² / 200000 = 0.0125
    // pixel, so it looks like a straight column; rounding may put it in 30 or 31.
    for (int y : {0, 25, 75, 99})
        EXPECT_TRUE(Set(30, y) || Set(31, y)) << y;
    // Inside the circle but off its outline: an arc is not filled.
    EXPECT_FALSE(Set(40, 10));
}

TEST_F(QtCanvasTest, TextBoxIsOpaqueOnlyWithASolidBrush)
{
    canvas->Font.Size = 8;
    // A blank has no ink, so any pixel set later must come from the text's background box.
    const int32_t w = canvas->TextWidth(" ");
    const int32_t h = canvas->TextHeight("H");
    ASSERT_GT(w, 0);
    EXPECT_EQ(h, canvas->TextHeight("")); // one height for every text
    canvas->Brush = {kFill, TBrushStyle::Solid};
    canvas->TextOut(10, 10, " ");
    canvas->Brush.Style = TBrushStyle::Clear;
    canvas->TextOut(10, 60, " ");
    ExpectExactly([&](int x, int y) { return x >= 10 && x < 10 + w && y >= 10 && y < 10 + h; });
}

} // namespace
} // namespace zl
