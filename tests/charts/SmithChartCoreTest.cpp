/*
 * Drives the chart core without a window: a recording host takes the notices, a byte buffer the
 * raster and a recording canvas the texts. A test sets size, data and markers, draws, and then
 * compares pixels, text operations or getters with values worked out in the test itself. The
 * source is linked by address, so a test that later changes its fields calls UpdateChart to have
 * the core take them up. Disc and slider positions are read after drawing at the current size, and
 * pixel checks refer to the latest Draw.
 */
#include "charts/SmithChartCore.h"
#include "display/RecordingCanvas.h"
#include "tests/charts/SeriesRlcSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace zl {
namespace {

// Keeps the core's notices in call order. A call that must leave the picture alone is checked by
// the picture count staying the same, not merely by an unchanged getter.
struct CountingHost final : ISmithChartHost {
    int pictures = 0;
    std::vector<double> shown;
    std::vector<bool> links;
    void PictureChanged() override { ++pictures; }
    void ShowFrequency(double hz) override { shown.push_back(hz); }
    void LinkChanged(bool linked) override { links.push_back(linked); }
};

// The chart with its picture buffer and a recording canvas for the texts.
struct Chart {
    // Declared before the core, which is given its address, so the host is built first and
    // destroyed last.
    CountingHost host;
    TSmithChartCore core{&host};
    test::SeriesRlcSource source;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> rows;
    TRecordingCanvas canvas;
    int w = 0, h = 0;

    // Redraws into a cleared buffer and a cleared canvas, so that later checks see one drawing and
    // no leftovers from an earlier one. The size is read again on each call because a test may
    // have resized the core in between.
    void Draw()
    {
        // The rectangle's right and bottom edges belong to it, hence the + 1 in both sizes.
        const TChartRect r = core.OffScrRect();
        w = r.Right - r.Left + 1;
        h = r.Bottom - r.Top + 1;
        bytes.assign(static_cast<size_t>(3 * w * h), 0);
        // The row pointers point into bytes, which may have moved when it was resized, so they are
        // rebuilt after the assign. Rows lie 3 * w bytes apart, without padding.
        rows.clear();
        for (int y = 0; y < h; ++y)
            rows.push_back(bytes.data() + 3 * w * y);
        canvas.Clear();
        core.DrawOffScr({rows.data(), w, h}, canvas);
    }
    // Puts the three bytes of a pixel together as a TColor: the third byte becomes the low one,
    // the first goes to bits 16 to 23. There is no range check, so x and y must lie inside the
    // last picture.
    TColor At(int x, int y) const
    {
        const uint8_t* p = rows[y] + 3 * x;
        return p[2] | (p[1] << 8) | (static_cast<TColor>(p[0]) << 16);
    }
    // Maps a reflection coefficient to picture pixels with the core's own view. X0 and Y0 are the
    // chart coordinates of the picture's top-left corner, and the imaginary axis points up while
    // rows count down. With X0 = -1.3, Y0 = 1.26 and 100 pixels per unit, Γ = 0 lands on (130,
    // 126).
    TPoint Pixel(TscComplex g) const
    {
        return {static_cast<int>(std::lround((g.real() - core.X0()) * core.PixelsPerUnit())),
                static_cast<int>(std::lround((core.Y0() - g.imag()) * core.PixelsPerUnit()))};
    }
    // A pixel of one of the colours within one pixel of the point.
    bool Near(TscComplex g, std::initializer_list<TColor> colors) const
    {
        // The 3 x 3 block absorbs rounding differences between the core's curves and the exact
        // formula. The point must lie at least one pixel inside the picture, as At reads the
        // neighbours unchecked.
        const TPoint p = Pixel(g);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (TColor c : colors)
                    if (At(p.X + dx, p.Y + dy) == c)
                        return true;
        return false;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Text))
            out.push_back(op.Text);
        return out;
    }
};

TEST(SmithChartCore, NewControlFitsTheUnitDiscIntoItsPlotArea)
{
    Chart c;
    EXPECT_EQ(c.core.Width(), 242);
    EXPECT_EQ(c.core.Height(), 222);
    c.Draw();
    const TChartRect plot = c.core.SmithChartRect();
    EXPECT_EQ(plot.Left, 30);
    EXPECT_EQ(plot.Top, 26);
    EXPECT_EQ(plot.Right, 221);
    EXPECT_EQ(plot.Bottom, 191);
    // The disc touches the shorter side and is centred in the plot area.
    EXPECT_DOUBLE_EQ(c.core.PixelsPerUnit(), 165 / 2.0);
    EXPECT_NEAR(c.core.DiscX(), (30 + 221) / 2.0, 1);
    EXPECT_EQ(c.core.DiscY(), (26 + 191 + 1) / 2);
    EXPECT_EQ(c.core.DiscR(), 82);
    // Without data: strip texts only.
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{"Start  0 Hz", "Stop  0 Hz"}));
    EXPECT_EQ(c.At(c.core.DiscX(), c.core.DiscY() - c.core.DiscR()), c.core.GridImportantColor()); // the rim
    EXPECT_EQ(c.At(c.core.DiscX() - 40, c.core.DiscY()), c.core.GridImportantColor()); // the diameter
}

// The scale is held within 0.001 to 1000, and a notice goes to the host when the view really
// changes. Values that are not finite are dropped without touching the scale.
TEST(SmithChartCore, ZoomIsClampedAndRecentres)
{
    Chart c;
    c.Draw();
    // Taken after the first Draw, so that notices from setting up the chart do not count.
    const int before = c.host.pictures;
    c.core.SetUScale(0);
    EXPECT_EQ(c.core.Scale(), 0.001);
    c.core.SetUScale(5000);
    EXPECT_EQ(c.core.Scale(), 1000);
    EXPECT_EQ(c.host.pictures, before + 2);
    // None of these six calls may raise a notice: the scale already is 1000, a factor of 1 changes
    // nothing, and the rest are NaN or infinite.
    c.core.SetUScale(1000);
    c.core.ScaleBy(1);
    c.core.SetUScale(std::nan(""));
    c.core.ScaleBy(std::nan(""));
    c.core.SetX0(std::numeric_limits<double>::infinity());
    c.core.SetY0(std::nan(""));
    EXPECT_EQ(c.host.pictures, before + 2);
    EXPECT_EQ(c.core.Scale(), 1000);

    c.core.SetUScale(1);
    c.core.SetX0(c.core.X0() + 0.3); // moved off centre
    // The scale is the inverse of the magnification: zooming in by 2 halves it from 1 to 0.5 and
    // doubles the pixels per unit.
    const double ppu = c.core.PixelsPerUnit();
    c.core.ScaleBy(2);
    EXPECT_EQ(c.core.Scale(), 0.5);
    EXPECT_DOUBLE_EQ(c.core.PixelsPerUnit(), 2 * ppu);
    const TChartRect plot = c.core.SmithChartRect();
    // Zooming discards the 0.3 shift and puts Γ = 0 back in the middle. The expected value halves
    // the difference first, as whole numbers: (221 - 30) / 2 + 30 = 125.
    const TPoint centre = c.Pixel(0);
    EXPECT_EQ(centre.X, (plot.Right - plot.Left) / 2 + plot.Left);
    EXPECT_EQ(centre.Y, (plot.Bottom - plot.Top) / 2 + plot.Top);
}

TEST(SmithChartCore, EmptyPlotAreaDrawsNothingAndRecovers)
{
    Chart c;
    // Smaller than the margins alone: 30 + 21 = 51 pixels across and 26 + 31 = 57 down, so no plot
    // area is left.
    c.core.SetSize(45, 50);
    EXPECT_TRUE(c.core.PlotEmpty());
    // An empty vector gives no usable row pointer, so the core must touch neither the rows nor the
    // canvas here.
    std::vector<uint8_t*> none;
    c.core.DrawOffScr({none.data(), 0, 0}, c.canvas);
    EXPECT_EQ(c.core.DiscR(), -1);
    EXPECT_TRUE(c.canvas.Ops().empty());
    // The pixels per unit must stay finite and positive even without a plot area, because
    // coordinates are multiplied by them; a later resize then fits the disc again.
    EXPECT_TRUE(std::isfinite(c.core.PixelsPerUnit()) && c.core.PixelsPerUnit() > 0);
    c.core.SetSize(400, 300);
    c.Draw();
    // The usual margins apply again: 300 - 30 - 26 - 1 = 243 pixels of height, which gives a
    // radius of 121.
    EXPECT_EQ(c.core.DiscR(), (300 - 30 - 26 - 1) / 2);
}

TEST(SmithChartCore, ViewMovedAwayDrawsNoRaster)
{
    Chart c;
    c.Draw();
    // At 82.5 pixels per unit the disc's centre would be some 8e10 pixels away, more than a 32-bit
    // int holds, so the core has to give up the disc before it turns the position into pixels. A
    // radius of -1 stands for no disc.
    c.core.SetX0(-1e9); // Γ = 0 far to the right
    c.Draw();
    EXPECT_EQ(c.core.DiscR(), -1);
    EXPECT_EQ(c.At(120, 100), c.core.BackColor());
}

// Every grid circle lies within a pixel of the analytic chart: resistance r
// on centre r/(1+r) with radius 1/(1+r), reactance x on centre (1, 1/x)
// with radius 1/x; mirrored in mode 4.
TEST(SmithChartCore, GridCirclesFollowTheAnalyticChart)
{
    // The large size gives (560 - 57) / 2 = 251.5 pixels per unit, which keeps neighbouring grid
    // lines far enough apart for a one-pixel tolerance to mean something.
    for (int mode : {0, 4}) {
        Chart c;
        c.core.SetMode(mode);
        c.core.SetSize(600, 560);
        c.Draw();
        // Mirroring turns the sign of the real part, so resistance 1 is centred on 0.5 in mode 0
        // and on -0.5 in mode 4, with radius 0.5 in both.
        const double sigma = mode == 4 ? -1 : 1;
        const std::initializer_list<TColor> grid = {c.core.GridCommonColor(), c.core.GridImportantColor()};
        // Walks a circle in half-degree steps and wants grid ink at the points inside the disc. A
        // failed ASSERT leaves just this lambda, so one bad circle gives one message and the next
        // circle is still checked.
        auto check = [&](TscComplex centre, double radius, const char* what, double value) {
            int tested = 0;
            for (int k = 0; k < 720; ++k) {
                const TscComplex g = centre + std::polar(radius, k * std::numbers::pi / 360);
                // Parts outside the disc are not drawn, and close to the rim the rim's own ink
                // would satisfy the check.
                if (std::abs(g) > 0.97)
                    continue;
                ++tested;
                ASSERT_TRUE(c.Near(g, grid)) << "mode " << mode << " " << what << " " << value << " at " << g;
            }
            // Guards against an empty check: a wrong centre or radius could put nearly the whole
            // circle outside the disc, and the loop would then pass without testing anything.
            EXPECT_GT(tested, 20) << what << " " << value;
        };
        for (double r : {0.2, 0.5, 1.0, 2.0, 5.0})
            check({sigma * r / (1 + r), 0}, 1 / (1 + r), "resistance", r);
        // The first two reactances are tan 15° and tan 30°. The arc of x meets the rim at 180° - 2
        // atan x, so these end at 150° and 120°, and x = 1 ends at 90°.
        for (double x : {1 / (2 + std::sqrt(3.0)), 1 / std::sqrt(3.0), 1.0, 1.5, 3.0})
            for (double sign : {1.0, -1.0})
                check({sigma, sign / x}, 1 / x, "reactance", sign * x);
    }
}

TEST(SmithChartCore, PolarGridHasRingsSpokesAndTheVerticalDiameter)
{
    Chart c;
    c.core.SetType(sctPolar);
    c.core.SetSize(600, 560);
    c.Draw();
    const std::initializer_list<TColor> common = {c.core.GridCommonColor()};
    for (int ring = 1; ring <= 3; ++ring) {
        // Rings sit at 0.25, 0.5 and 0.75, and each starts its own set of spokes: 4, 8 and 16. The
        // sets start at 45°, 22.5° and 11.25° and share no direction, so 28 spokes reach the rim.
        const int spokes = ring == 1 ? 4 : ring == 2 ? 8 : 16;
        for (int k = 0; k < 64; ++k)
            EXPECT_TRUE(c.Near(std::polar(ring / 4.0, k * std::numbers::pi / 32 + 0.01), common)) << ring;
        // Each spoke runs from its ring to the rim; none crosses inside the ring.
        for (int k = 0; k < spokes; ++k) {
            // Radius 0.9 lies outside the third ring, where the spokes of all three sets must be
            // present.
            const double a = std::numbers::pi / spokes + k * 2 * std::numbers::pi / spokes;
            EXPECT_TRUE(c.Near(std::polar(0.9, -a), common)) << spokes << " " << k;
        }
    }
    // No spoke inside the first ring, off the vertical diameter.
    for (int k = 0; k < 16; ++k) {
        const double a = std::numbers::pi / 16 + k * 2 * std::numbers::pi / 16;
        // Leaves out the four directions within 11.25° of the vertical, where cos is 0.195; the
        // other twelve are tested. At radius 0.12 a spoke drawn right to the centre would be hit.
        if (std::abs(std::cos(a)) > 0.2) {
            EXPECT_FALSE(c.Near(std::polar(0.12, -a), common)) << k;
        }
    }
    for (double v : {-0.8, -0.3, 0.4, 0.9})
        EXPECT_TRUE(c.Near({0, v}, {c.core.GridImportantColor()})) << v;
    // The point is 0.4996 from (0.5, 0), so it would lie on the resistance 1 circle. In polar form
    // it is radius 0.64 at 50°, between the rings at 0.5 and 0.75 and about 14 pixels from the 45°
    // spoke.
    EXPECT_FALSE(c.Near({0.413, 0.492}, common)); // no Smith circle (resistance 1)
}

// The masks as drawn: downward pin, upward pin, filled and hollow triangle.
std::vector<std::string> Block(const Chart& c, int x, int y, int w, int h, TColor ink)
{
    // Turns a rectangle of the picture, given by its top-left corner, into one string per row, so
    // that a failed comparison prints the shape. Other colours, grid and background alike, become
    // dots.
    std::vector<std::string> out;
    for (int i = 0; i < h; ++i) {
        std::string row;
        for (int k = 0; k < w; ++k)
            row += c.At(x + k, y + i) == ink ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

TEST(SmithChartCore, PinsSitOnTheDiscSquareAndTrianglesOnTheSlider)
{
    Chart c;
    c.core.SetSize(500, 420);
    c.source.points = {TscComplex(0.1, 0.1), TscComplex(0.2, 0.1)};
    c.core.LinkSmithChartData(&c.source);
    // Both markers start at the start frequency; the one added last is the active one.
    TscMarker* inactive = c.core.AddMarker();
    TscMarker* active = c.core.AddMarker();
    ASSERT_EQ(c.core.ActiveMarker(), active);
    // Points far outside the view: pins on the corners of the disc's square.
    inactive->SetPoint({-50, -50});
    active->SetPoint({50, 50});
    c.Draw();
    // The corners of the square around the disc. A pin's tip is held on this square, so (-50, -50)
    // goes to the bottom left corner and (50, 50) to the top right.
    const int l = c.core.DiscX() - c.core.DiscR(), t = c.core.DiscY() - c.core.DiscR();
    const int r = c.core.DiscX() + c.core.DiscR(), b = c.core.DiscY() + c.core.DiscR();
    const TColor ink = c.core.GraphColor();
    // The tip is the last of the 11 rows, on row t, and the middle of 7 columns, on column r; the
    // pin stands above the square. The other one hangs below it, with its tip in the first row on
    // b.
    EXPECT_EQ(Block(c, r - 3, t - 10, 7, 11, ink),
              (std::vector<std::string>{"#######", "##...##", ".#...#.", ".#...#.", ".##.##.", "..#.#..",
                                        "..#.#..", "..#.#..", "..###..", "...#...", "...#..."}));
    EXPECT_EQ(Block(c, l - 3, b, 7, 11, ink),
              (std::vector<std::string>{"...#...", "...#...", "..###..", "..#.#..", "..#.#..", "..#.#..",
                                        ".##.##.", ".#...#.", ".#...#.", "##...##", "#######"}));
    // Both frequencies at the start: triangles at the slider's left end, the active one filled on top.
    EXPECT_EQ(Block(c, c.core.SliderLeft() - 6, c.core.SliderY(), 13, 7, ink),
              (std::vector<std::string>{"......#......", ".....###.....", "....#####....", "...#######...",
                                        "..#########..", ".###########.", "#############"}));
    c.core.SetActiveMarker(inactive);
    c.Draw();
    // Row 3 tells the two shapes apart: filled it is seven pixels wide, hollow it has just two
    // edge pixels. It stays filled after the switch, so the new active marker is drawn last
    // although it has the lower slot.
    EXPECT_EQ(Block(c, c.core.SliderLeft() - 6, c.core.SliderY(), 13, 7, ink)[3], "...#######...");
    active->SetFreq(c.source.stop);
    c.Draw();
    EXPECT_EQ(Block(c, c.core.SliderRight() - 6, c.core.SliderY(), 13, 7, ink),
              (std::vector<std::string>{"......#......", ".....#.#.....", "....#...#....", "...#.....#...",
                                        "..#.......#..", ".#.........#.", "#############"}));
}

TEST(SmithChartCore, MarkerLinesShowTheReadOutsAndLabelsFollowThePins)
{
    Chart c;
    c.core.SetSize(600, 500);
    c.core.SetTitle("Load");
    c.core.LinkSmithChartData(&c.source);
    c.core.AddRefMarker();
    TscMarker* m = c.core.AddMarker();
    // The reference stays at the start, 1 MHz, so this marker's line reads 51 - 1 = 50.00 MHz,
    // while its other columns belong to the true 51 MHz.
    m->SetFreq(51e6);
    c.core.UpdateChart();
    c.Draw();
    const auto texts = c.Texts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Load");
    // Reference line: label R, then the absolute frequency and three columns.
    const std::vector<TCanvasOp> ops = c.canvas.OpsOf(TCanvasOpKind::Text);
    const TCanvasOp* ref = nullptr;
    const TCanvasOp* one = nullptr;
    for (const TCanvasOp& op : ops) {
        if (op.Text == "R  1.000 MHz  10.00 Ohm -15.91 kOhm  1000. mU")
            ref = &op;
        if (op.Text == ">1  50.00 MHz  10.00 Ohm  8.374 Ohm  674.6 mU")
            one = &op;
    }
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(one, nullptr);
    // Heights and widths depend on the canvas font, so the marker font is selected before
    // measuring.
    c.canvas.Font = TSmithChartCore::MarkerFont();
    const int h = c.canvas.TextHeight("000");
    EXPECT_EQ(c.core.HeaderHeight(), 5 + h);
    // The header with the title takes 5 + h, and the n-th marker line starts n text heights below
    // it. The ">" of the active marker is put to the left of column 20, which keeps the numbers of
    // both lines aligned.
    EXPECT_EQ(ref->Points[0], (TPoint{20, 5 + 2 * h}));
    EXPECT_EQ(one->Points[0], (TPoint{20 - c.canvas.TextWidth(">"), 5 + 3 * h}));
    // Mode 1 has two columns: the list stops at the empty name.
    c.core.SetMode(1);
    c.Draw();
    bool twoColumns = false;
    // Compares the whole text, so a leftover third column would fail.
    for (const std::string& t : c.Texts())
        twoColumns |= t == ">1  50.00 MHz  10.00 Ohm  8.374 Ohm";
    EXPECT_TRUE(twoColumns);
    c.core.SetMode(7); // ignored
    EXPECT_EQ(c.core.Mode(), 1);
}

TEST(SmithChartCore, MarkerSlotsAndTheReferenceMarker)
{
    Chart c;
    EXPECT_EQ(c.core.AddMarker(), nullptr);
    EXPECT_EQ(c.core.AddRefMarker(), nullptr);
    // Slot 0 exists from the start and is reserved for the reference marker; ordinary markers take
    // slots from 1.
    EXPECT_EQ(c.core.SlotCount(), 1u);
    c.core.LinkSmithChartData(&c.source);
    EXPECT_EQ(c.host.links, std::vector<bool>{true});
    TscMarker* m1 = c.core.AddMarker();
    TscMarker* m2 = c.core.AddMarker();
    TscMarker* m3 = c.core.AddMarker();
    EXPECT_EQ(c.core.Slot(0), nullptr);
    EXPECT_EQ(c.core.Slot(1), m1);
    EXPECT_EQ(c.core.Slot(3), m3);
    EXPECT_EQ(m3->Freq(), c.source.start);
    EXPECT_STREQ(m3->Param(0).GetUnit(), "Hz");
    EXPECT_EQ(c.core.ActiveMarker(), m3);
    EXPECT_FALSE(m1->Active());
    EXPECT_TRUE(m3->Active());

    // A marker the chart does not hold is refused, and a refused deletion leaves the active marker
    // alone.
    TscMarker stranger;
    EXPECT_FALSE(c.core.DeleteMarker(&stranger));
    EXPECT_FALSE(c.core.DeleteMarker(nullptr));
    EXPECT_EQ(c.core.ActiveMarker(), m3);
    EXPECT_TRUE(c.core.DeleteMarker(m2));
    EXPECT_EQ(c.core.Slot(2), nullptr);
    // A successful deletion leaves no active marker, even though m3 was active and m2 was deleted.
    // The slot is emptied without moving m3, and the next AddMarker fills the lowest gap.
    EXPECT_EQ(c.core.ActiveMarker(), nullptr);
    TscMarker* fresh = c.core.AddMarker();
    EXPECT_EQ(c.core.Slot(2), fresh);
    EXPECT_EQ(c.core.GetMarkerCount(), 3);
    // GetMarkers counts the markers present and skips empty slots: with slot 0 empty, m1 is 0,
    // fresh is 1 and m3 is 2. Once the reference exists it takes index 0 and the others move up.
    EXPECT_EQ(c.core.GetMarkers(1), fresh);
    EXPECT_EQ(c.core.GetMarkers(3), nullptr);
    EXPECT_EQ(c.core.GetMarkers(-1), nullptr);

    TscMarker* ref = c.core.AddRefMarker();
    EXPECT_EQ(c.core.Slot(0), ref);
    EXPECT_EQ(c.core.AddRefMarker(), ref);
    EXPECT_EQ(c.core.GetMarkers(0), ref);

    // Reference-relative frequencies.
    ref->SetFreq(100e6);
    fresh->SetFreq(105e6);
    // A marker's frequency is shown as its distance from the reference, 105 - 100 = 5 MHz, but the
    // reference itself stays absolute. DeltaFreqToFreq undoes this in place.
    EXPECT_EQ(c.core.MrkFreqToDeltaFreq(fresh), 5e6);
    EXPECT_EQ(c.core.MrkFreqToDeltaFreq(ref), 100e6);
    double f = 5e6;
    c.core.DeltaFreqToFreq(f, fresh);
    EXPECT_EQ(f, 105e6);

    // Unlinked, the markers stay but every operation answers none.
    c.core.UnlinkSmithChartData();
    EXPECT_EQ(c.host.links, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.core.GetMarkerCount(), 0);
    EXPECT_EQ(c.core.AddMarker(), nullptr);
    EXPECT_FALSE(c.core.DeleteMarker(fresh));
    c.core.LinkSmithChartData(&c.source);
    // The reference, m1, fresh and m3 come back with the link.
    EXPECT_EQ(c.core.GetMarkerCount(), 4);
    c.core.DeleteAllMarkers();
    EXPECT_EQ(c.core.GetMarkerCount(), 0);
    EXPECT_EQ(c.core.ActiveMarker(), nullptr);
}

TEST(SmithChartCore, DraggingAndTypingStayInTheTraceRange)
{
    Chart c;
    c.core.SetSize(500, 400);
    c.core.LinkSmithChartData(&c.source);
    TscMarker* m = c.core.AddMarker();
    c.Draw();
    // The triangle is 7 rows high with its tip on SliderY, so 4 rows down is inside it and 3 rows
    // above the tip is a miss.
    const int y = c.core.SliderY() + 4;
    // A press on the triangle starts a drag; past the right end it stops at the stop frequency.
    EXPECT_EQ(c.core.GetSliderFromCursorPos(c.core.SliderLeft(), y), m);
    EXPECT_EQ(c.core.GetSliderFromCursorPos(c.core.SliderLeft(), c.core.SliderY() - 3), nullptr);
    c.core.LeftDown(c.core.SliderLeft(), y, c.canvas);
    EXPECT_TRUE(c.core.Dragging());
    const int span = c.core.SliderRight() - c.core.SliderLeft();
    c.core.MouseMove(c.core.SliderLeft() + span / 2, y);
    // A pixel stands for (stop - start) / span hertz, which is also the error allowed for the
    // halved position.
    EXPECT_NEAR(m->Freq(), (c.source.start + c.source.stop) / 2, (c.source.stop - c.source.start) / span);
    c.core.MouseMove(c.core.SliderLeft() + 3 * span, y);
    EXPECT_EQ(m->Freq(), c.source.stop);
    EXPECT_EQ(c.host.shown.back(), c.source.stop);
    c.core.LeftUp();
    EXPECT_FALSE(c.core.Dragging());

    // Typed values: relative to the reference, clamped, unreadable means the start.
    TscMarker* ref = c.core.AddRefMarker();
    ref->SetFreq(100e6);
    // ConfirmFreq works on the active marker. Its second argument says whether the value is an
    // offset from the reference: 5 MHz becomes 105 MHz with true and stays 5 MHz with false.
    c.core.SetActiveMarker(m);
    EXPECT_TRUE(c.core.ConfirmFreq(5e6, true));
    EXPECT_EQ(m->Freq(), 105e6);
    EXPECT_TRUE(c.core.ConfirmFreq(5e6, false));
    EXPECT_EQ(m->Freq(), 5e6);
    c.core.ConfirmFreq(1e12, false);
    EXPECT_EQ(m->Freq(), c.source.stop);
    c.core.ConfirmFreq(std::nullopt, true);
    EXPECT_EQ(m->Freq(), c.source.start);

    // No range to drag over: nothing moves.
    c.source.stop = c.source.start;
    c.core.UpdateChart();
    c.Draw();
    m->SetFreq(c.source.start);
    c.core.LeftDown(c.core.SliderLeft(), y, c.canvas);
    c.core.MouseMove(c.core.SliderLeft() + 50, y);
    EXPECT_EQ(m->Freq(), c.source.start);
    c.core.LeftUp();
}

TEST(SmithChartCore, ReadOutLineHitTests)
{
    Chart c;
    c.core.LinkSmithChartData(&c.source);
    TscMarker* a = c.core.AddMarker();
    TscMarker* b = c.core.AddMarker();
    c.Draw();
    c.canvas.Font = TSmithChartCore::MarkerFont();
    const int h = c.canvas.TextHeight("000");
    // Without a title and a reference the first line starts one text height down, and line n
    // covers n * h up to (n + 1) * h. The empty slot 0 takes no line.
    EXPECT_EQ(c.core.GetMarkerTextFromCursorPos(25, h + 2, c.canvas), a);
    EXPECT_EQ(c.core.GetMarkerTextFromCursorPos(25, 2 * h + 2, c.canvas), b);
    EXPECT_EQ(c.core.GetMarkerTextFromCursorPos(19, h + 2, c.canvas), nullptr); // left of column 20
    EXPECT_EQ(c.core.GetMarkerTextFromCursorPos(25, 3 * h + 2, c.canvas), nullptr); // below the last line
    EXPECT_EQ(c.core.GetMarkerTextFromCursorPos(25, 2, c.canvas), nullptr);
    EXPECT_EQ(c.core.GetMarkerTextFromCursorPos(25, -50, c.canvas), nullptr);
    int ex = 0, ey = 0;
    c.core.GetMarkerTextFromCursorPos(25, h + 2, c.canvas, &ex, &ey);
    // The position handed back is where an editor goes: the top of the line, to the right of a
    // label three characters wide.
    EXPECT_EQ(ex, c.canvas.TextWidth("000") + 20);
    EXPECT_EQ(ey, h);
    c.core.SetActiveMarker(b);
    c.core.LeftDown(25, h + 2, c.canvas);
    EXPECT_EQ(c.core.ActiveMarker(), a);
}

TEST(SmithChartCore, BadDataFromTheSource)
{
    Chart c;
    c.core.SetSize(400, 360);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN points break the trace; huge ones run to the edge along their segment.
    c.source.points = {TscComplex(0, 0), TscComplex(0.5, 0), TscComplex(nan, 0), TscComplex(0.5, 0.5),
                       TscComplex(1e300, 0)};
    c.source.start = std::numeric_limits<double>::infinity();
    c.source.stop = nan;
    c.core.LinkSmithChartData(&c.source);
    EXPECT_EQ(c.core.StartFreq(), 0);
    EXPECT_EQ(c.core.StopFreq(), 0);
    // Hides the grid, since the first segment runs along the horizontal diameter and would share
    // its pixels.
    c.core.SetGridCommonColor(c.core.BackColor());
    c.core.SetGridImportantColor(c.core.BackColor());
    c.Draw();
    const std::initializer_list<TColor> ink = {c.core.GraphColor()};
    EXPECT_TRUE(c.Near({0.25, 0}, ink));
    EXPECT_FALSE(c.Near({0.5, 0.25}, ink)); // across the NaN point
    // This point is 1.03 from the centre, outside the disc but inside its square; the trace is cut
    // at the square, not at the rim.
    EXPECT_TRUE(c.Near({0.9, 0.5}, ink));
    const int right = c.core.DiscX() + c.core.DiscR();
    EXPECT_EQ(c.At(right, c.Pixel({0, 0.5}).Y), c.core.GraphColor()); // ends on the square's right edge
    EXPECT_EQ(c.At(right - 3, c.Pixel({0, 0.5}).Y), c.core.GraphColor());

    // A negative count draws nothing; a marker without a point draws no pin.
    c.source.points.clear();
    c.source.count = -5;
    c.source.start = 2e6;
    c.source.stop = 1e6; // upside down: markers sit at the start
    c.core.UpdateChart();
    TscMarker* m = c.core.AddMarker();
    // Set again after ConfirmFreq below, which assigns the marker's frequency, so that the drawing
    // is sure to meet a point that is NaN.
    m->SetPoint({nan, 0});
    c.core.MouseMove(0, 0);
    c.core.ConfirmFreq(1.5e6, false);
    EXPECT_EQ(m->Freq(), 2e6);
    m->SetPoint({nan, 0});
    c.Draw();
    int inked = 0;
    // Stops above the slider, because the marker's triangle is drawn there in the same colour.
    // Texts go to the canvas and not into these pixels.
    for (int y = 0; y < c.core.SliderY(); ++y)
        for (int x = 0; x < c.w; ++x)
            inked += c.At(x, y) == c.core.GraphColor();
    EXPECT_EQ(inked, 0);
}

TEST(SmithChartCore, RussianTexts)
{
    Chart c;
    c.core.SetSize(600, 400);
    c.core.LinkSmithChartData(&c.source);
    c.core.AddMarker()->SetFreq(12.5e6);
    c.core.SetLocale(sclRussian);
    c.Draw();
    const auto texts = c.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Старт  1 МГц"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Стоп  150 МГц"), texts.end());
    bool line = false;
    for (const std::string& t : texts)
        line |= t.rfind(">1  12.50 МГц  ", 0) == 0;
    EXPECT_TRUE(line);
    EXPECT_STREQ(c.core.ParamAttrs().Attrs(0).GetName(), "Частота");
}

} // namespace
} // namespace zl
