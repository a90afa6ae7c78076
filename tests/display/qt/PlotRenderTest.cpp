/*
 * Paints whole plots of calculated networks into images and saves them for inspection by eye; the
 * only thing asserted is that each file could be written. The network functions take a frequency
 * in MHz and return a pair of S-parameters, which Fill puts into a PlaneChannel; the test then
 * sets formats, markers and memories, and Render paints the channel off screen. Several tests
 * paint one channel more than once, so a later picture builds on the settings made for the earlier
 * one. Without an output folder SetUp skips every test.
 */
#include "display/FontInstaller.h"
#include "display/qt/QtCanvas.h"
#include "display/qt/QtFontInstaller.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MemoryList.h"
#include "tests/display/plane/PlaneChannel.h"
#include "tests/support/QtTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>

namespace zl {
namespace {

constexpr double kPi = std::numbers::pi;

// S11 and S21 of a two-port given by its chain matrix, in a 50 ohm system.
struct Chain {
    // The default is the unit matrix, a plain through connection: delta is 2, which gives S11 = 0
    // and S21 = 1.
    TComplex A{1}, B{0}, C{0}, D{1};
    // The matrix product this * n, with n on the load side. The order matters, since matrix
    // products do not commute.
    Chain Then(const Chain& n) const
    {
        return {A * n.A + B * n.C, A * n.B + B * n.D, C * n.A + D * n.C, C * n.B + D * n.D};
    }
    // A series resistor of 50 ohm as an example: A = D = 1, B = 50, C = 0 gives delta = 3, S11 =
    // 1/3 and S21 = 2/3.
    std::pair<TComplex, TComplex> SParams() const
    {
        const double z0 = 50;
        const TComplex delta = A + B / z0 + C * z0 + D;
        return {(A + B / z0 - C * z0 - D) / delta, 2.0 / delta};
    }
};

// A three-pole Chebyshev bandpass filter (0.5 dB ripple) at 435 MHz with
// 10 % bandwidth: series resonator, shunt resonator, series resonator, each
// with a little loss.
std::pair<TComplex, TComplex> Bandpass(double f, double centre = 435)
{
    const double z0 = 50, w0 = 2 * kPi * centre * 1e6, bw = 0.1, g1 = 1.5963, g2 = 1.0967;
    const double w = 2 * kPi * f * 1e6;
    // Both products l1 * c1 and l2 * c2 come to 1 / w0², so all three resonators are tuned to the
    // centre. Moving `centre` shifts the whole passband.
    const double l1 = g1 * z0 / (bw * w0), c1 = bw / (g1 * z0 * w0);
    const double l2 = bw * z0 / (g2 * w0), c2 = g2 / (bw * z0 * w0);
    // At the centre frequency the two reactances cancel and only the 1.5 ohm of loss is left; in
    // the same way the shunt arm keeps only its 1e-4 siemens.
    const TComplex series(1.5, w * l1 - 1 / (w * c1));
    const TComplex shunt(1e-4, w * c2 - 1 / (w * l2));
    // A series impedance belongs in B, a shunt admittance in C.
    const Chain arm{1, series, 0, 1};
    const Chain leg{1, 0, shunt, 1};
    return arm.Then(leg).Then(arm).SParams();
}

// A mismatched load at the end of 45 cm of slightly lossy line.
std::pair<TComplex, TComplex> LineReflection(double f)
{
    // This makes 3 ns, so the phase turns once every 333 MHz, or one and a half times over a sweep
    // from 100 to 600. The magnitude falls slowly with frequency, to about 0.70 at 300 MHz, and
    // the curve spirals inwards.
    const double delay = 2 * 0.45 / 3e8; // there and back
    return {std::polar(0.85 * std::exp(-f / 1500), -2 * kPi * f * 1e6 * delay), TComplex(0.5, 0)};
}

// A series RLC load of 30 ohm resonating at 400 MHz, seen through 10 cm of line.
std::pair<TComplex, TComplex> ResonantLoad(double f)
{
    const double w = 2 * kPi * f * 1e6;
    // C follows from the resonance condition and comes to about 4 pF.
    const double l = 40e-9, c = 1 / (std::pow(2 * kPi * 400e6, 2) * l);
    const TComplex z(30, w * l - 1 / (w * c));
    // At 400 MHz z is the bare 30 ohm, so gamma is -20 / 80 = -0.25 before the line turns it.
    const TComplex gamma = (z - 50.0) / (z + 50.0);
    const TComplex line = std::polar(1.0, -2 * w * 0.1 / 3e8);
    return {gamma * line, std::polar(0.7, -w * 2e-9)};
}

struct PlotRenderTest : testing::Test {
    QtFontInstaller fonts;
    // Null when the variable is not set. Save uses it unchecked and relies on the skip in SetUp.
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");

    void SetUp() override
    {
        if (!folder)
            GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
        test::EnsureQApplication();
        fonts.InstallFont(kPlotFontResource, kPlotFontFace);
    }
    // This runs after a skip in SetUp as well, when there is no font to take back.
    void TearDown() override { fonts.RemoveFont(kPlotFontResource, kPlotFontFace); }

    static QImage Render(test::PlaneChannel& c, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        {
            // The inner block destroys the canvas, and so ends the painting, before the image is
            // returned.
            TQtCanvas canvas(image);
            c.plane.PaintBoxPaint(canvas, {0, 0, width, height});
        }
        return image;
    }

    void Save(const QImage& image, const char* name) const
    {
        EXPECT_TRUE(image.save(QString(folder) + "/" + name)) << name;
    }
};

TEST_F(PlotRenderTest, LogMagnitudeOfAFilterWithMemories)
{
    test::PlaneChannel c;
    c.Range().SetStartFrequency(300);
    c.Range().SetStopFrequency(600);
    c.Range().SetPoints(401);
    c.Range().SetAverageEnabled(true);
    c.Range().SetAverageCount(3);
    c.channel->SetMeasCaption("Bandpass filter 435 MHz");
    c.channel->SetShowCaption(true);
    c.Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    // Two earlier tunings of the filter kept as memories of S21, the first
    // also of S11.
    c.Fill([](double f) { return Bandpass(f, 415); });
    c.Trace(0).Memories()->Memorize();
    c.Trace(1).Memories()->Memorize();
    c.Fill([](double f) { return Bandpass(f, 425); });
    c.Trace(1).Memories()->Memorize();
    // Filled last and not memorized: the live traces show the filter at 435 while the memories
    // stay at 415 and 425.
    c.Fill([](double f) { return Bandpass(f); });
    TMeasurement& s21 = c.Trace(1);
    s21.SetRefPosition(1);
    TMeasurement& s11 = c.Trace(0);
    s11.SetRefPosition(1);
    s11.SetSmoothing(true);
    s21.SetElectricalDelay(1e-9);
    Save(Render(c, 900, 560), "plot-log-magnitude-memories.png");

    // Markers on the passband edges and centre, the reference marker on the
    // centre, marker 3 active; the table where the user dragged it.
    TMarkerList& markers = *s21.Markers();
    for (double f : {413.0, 435.0, 457.0}) {
        markers.AddMarker();
        // A new marker is taken to be the last in the list: after the first AddMarker the count is
        // 1 and index 0 gets its frequency.
        markers.GetMarker(markers.GetCount() - 1)->SetArgument(f);
    }
    markers.GetMarker(1)->MarkerToReferenceMarker();
    markers.SetActiveMarker(2);
    // The same corner is given twice, a rectangle without size, so only the table's position is
    // set.
    markers.TableRect = {560, 300, 560, 300};
    c.Trace(0).Markers()->AddMarker();
    c.Trace(0).Markers()->GetMarker(0)->SetArgument(435.0);
    Save(Render(c, 900, 560), "plot-log-magnitude-markers.png");
}

TEST_F(PlotRenderTest, FilterFiguresInTheMarkerTable)
{
    test::PlaneChannel c;
    c.Range().SetStartFrequency(300);
    c.Range().SetStopFrequency(600);
    c.Range().SetPoints(401);
    c.channel->SetMarkerAlign(2);
    c.Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    c.Traces().SetActiveMeasurement(1);
    c.Fill([](double f) { return Bandpass(f); });
    TMeasurement& s21 = c.Trace(1);
    s21.SetRefPosition(1);
    // Passband edges, then the stop band below it.
    TMarkerList& markers = *s21.Markers();
    // With 10 % bandwidth the passband runs from about 413 to 457 MHz, so 415 and 455 lie just
    // inside its edges, and 320 and 380 well below them.
    for (double f : {415.0, 455.0, 320.0, 380.0}) {
        markers.AddMarker();
        markers.GetMarker(markers.GetCount() - 1)->SetArgument(f);
    }
    markers.SetStatistics(true);
    markers.SetStatRange(true);
    markers.SetFlatness(true);
    markers.SetBandwidthSearch(true);
    markers.SetRFFilterStats(true);
    markers.TableRect = {520, 40, 520, 40};
    Save(Render(c, 900, 560), "plot-filter-analysis.png");
}

TEST_F(PlotRenderTest, MarkerTablesStackedDraggedAndOnTheSmithChart)
{
    test::PlaneChannel c;
    c.Range().SetStartFrequency(300);
    c.Range().SetStopFrequency(600);
    c.Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    c.Traces().AddMeasurement(kMeasS21, kFormatPhase);
    c.Fill([](double f) { return Bandpass(f); });
    c.Trace(0).SetRefPosition(1);
    c.Trace(1).SetRefPosition(1);
    c.channel->SetOneMeasurementMarkers(false);
    c.channel->SetMarkerAlign(0); // VERT
    c.Traces().SetActiveMeasurement(0);
    // Coupling is on before the first marker is added, and markers are added to the first trace
    // only.
    c.Traces().SetMarkerCouple(true);
    TMarkerList& first = *c.Trace(0).Markers();
    for (double f : {400.0, 435.0, 470.0}) {
        first.AddMarker();
        first.GetMarker(first.GetCount() - 1)->SetArgument(f);
    }
    first.TableRect = {420, 60, 420, 60};
    Save(Render(c, 900, 560), "plot-marker-tables-vertical.png");

    // Dragged far past the right edge: back inside, flush with the grid.
    c.Traces().SetMarkerCouple(false);
    c.channel->SetMarkerAlign(2); // NONE
    // The picture is only 900 pixels wide, so 2000 lies far outside it.
    first.TableRect = {2000, 400, 2000, 400};
    Save(Render(c, 900, 560), "plot-marker-table-right-edge.png");

    // A second channel, so that the sweep, tables and alignment set above do not carry over.
    test::PlaneChannel smith;
    smith.Range().SetStartFrequency(200);
    smith.Range().SetStopFrequency(600);
    smith.Fill(ResonantLoad);
    smith.Trace(0).SetTraceFormat(kFormatSmithRX);
    TMarkerList& markers = *smith.Trace(0).Markers();
    for (double f : {250.0, 400.0, 550.0}) {
        markers.AddMarker();
        markers.GetMarker(markers.GetCount() - 1)->SetArgument(f);
    }
    markers.GetMarker(0)->SetTracking(true); // labelled by its search
    Save(Render(smith, 800, 560), "plot-smith-markers.png");
}

TEST_F(PlotRenderTest, SmithAndPolarCharts)
{
    test::PlaneChannel c;
    c.Range().SetStartFrequency(200);
    c.Range().SetStopFrequency(600);
    c.Fill(ResonantLoad);
    c.Trace(0).SetTraceFormat(kFormatSmithLin);
    c.Traces().AddMeasurement(kMeasS11, kFormatSmithLin);
    // This has to equal the line delay in ResonantLoad, 0.67 ns. Trace 0 has the same data and
    // keeps the delay, so one picture shows the load both with and without its line.
    c.Trace(1).SetElectricalDelay(2 * 0.1 / 3e8); // the line taken off: the resistance circle of 0.6
    Save(Render(c, 700, 560), "plot-smith.png");

    c.Trace(0).SetTraceFormat(kFormatSmithGB);
    c.Trace(1).SetTraceFormat(kFormatSmithGB);
    c.Trace(0).SetScaleDiv(0.2); // full scale 2: the region beyond the unit circle
    c.Trace(1).SetScaleDiv(0.2);
    Save(Render(c, 700, 560), "plot-smith-admittance-full-scale-2.png");

    test::PlaneChannel p;
    p.Range().SetStartFrequency(100);
    p.Range().SetStopFrequency(600);
    p.Fill(LineReflection);
    p.Trace(0).SetTraceFormat(kFormatPolarLin);
    Save(Render(p, 700, 560), "plot-polar.png");
}

TEST_F(PlotRenderTest, FourFormatsSideBySide)
{
    const uint8_t formats[] = {kFormatLogMag, kFormatPhase, kFormatSwr, kFormatSmithLin};
    QImage sheet(1600, 1000, QImage::Format_RGB32);
    QPainter sheetPainter(&sheet);
    for (int i = 0; i < 4; ++i) {
        // A new channel for each format, so that the reference set for SWR does not reach the
        // Smith chart after it.
        test::PlaneChannel c;
        c.Range().SetStartFrequency(300);
        c.Range().SetStopFrequency(600);
        c.Fill([](double f) { return Bandpass(f); });
        c.Trace(0).SetTraceFormat(formats[i]);
        if (formats[i] == kFormatSwr) {
            // SWR has no values below 1, so 1 is the natural reference.
            c.Trace(0).SetRefValue(1);
            c.Trace(0).SetRefPosition(10);
        }
        // The tiles fill the sheet row by row: i = 1 goes to (800, 0), i = 2 to (0, 500) and i = 3
        // to (800, 500).
        sheetPainter.drawImage((i % 2) * 800, (i / 2) * 500, Render(c, 800, 500));
    }
    // Painting on the sheet has to end before it is saved.
    sheetPainter.end();
    Save(sheet, "plot-four-formats.png");
}

} // namespace
} // namespace zl
