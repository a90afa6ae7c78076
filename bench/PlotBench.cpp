// Paint time of one channel's plot, 1000 x 700 pixels, with 8 traces of
// 10001 points each drawn into the RGB32 back buffer through the QPainter
// canvas: the data and memory pen widths 1 (one polyline per curve) and 4
// (twelve shifted copies per curve), without and with one memory trace of
// 10001 points per trace; and with 15 markers and a reference marker on
// every trace, each trace with its marker table. Also the refresh of those
// 8 x 16 markers alone, as every sweep and paint runs it. And the mouse on
// that plot (8 traces of 16 markers, every table shown): one hover
// evaluation, a press and release on the empty grid, and the press with the
// colour pick over the last paint's pixels, as the widget makes it.
#include "display/FontInstaller.h"
#include "display/MouseInput.h"
#include "display/ViewProperties.h"
#include "display/plane/DrawingPlane.h"
#include "display/qt/QtCanvas.h"
#include "display/qt/QtFontInstaller.h"
#include "model/FPoint.h"
#include "model/Range.h"
#include "platform/Clock.h"
#include "platform/ManualLoop.h"
#include "traces/FakeRangeViewHost.h"
#include "traces/LimitLine.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int kPoints = 10001;

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "zl2650-bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    static zl::QtFontInstaller fonts;
    static bool installed = (fonts.InstallFont(zl::kPlotFontResource, zl::kPlotFontFace), true);
    (void)installed;
    return app;
}

// The program's own trace parts, memories included.
zl::ITracePartsFactory& Parts()
{
    static zl::ITracePartsFactory parts;
    zl::TraceParts = &parts;
    return parts;
}

struct Plot {
    zl::ITracePartsFactory& parts = Parts();
    zl::TViewProperties view;
    zl::ManualClock clock;
    zl::ManualLoop loop{clock};
    zl::FOwned<zl::TRangeView> channel = zl::CreateOwned<zl::TRangeView>(loop, nullptr);
    zl::TDrawingPlane plane{*channel};
    QImage image{1000, 700, QImage::Format_RGB32};
    zl::FakeRangeViewHost host;

    // markers: 0 none, 1 on every trace and every trace's shown, 2 on every
    // trace with only the active trace's shown (the channel's default), 3 no
    // markers but limit and ripple tables of 100 segments on every trace.
    Plot(int width, bool memories, int markers = 0)
    {
        App();
        zl::ViewProperties = &view;
        view.SetDataWidth(width);
        view.SetMemoryWidth(width);
        zl::TRange& range = channel->Range();
        range.SetStartFrequency(100);
        range.SetStopFrequency(1100);
        range.SetPoints(kPoints);
        Fill(0.0);
        const struct {
            uint8_t measMode, format;
        } traces[] = {{zl::kMeasS21, zl::kFormatLogMag},   {zl::kMeasS11, zl::kFormatSmithRX},
                      {zl::kMeasS21, zl::kFormatPhase},    {zl::kMeasS11, zl::kFormatSwr},
                      {zl::kMeasS21, zl::kFormatGroupDelay}, {zl::kMeasS11, zl::kFormatExpandPhase},
                      {zl::kMeasS21, zl::kFormatLinMag}};
        zl::TMeasureList& list = channel->Measurements();
        for (const auto& t : traces)
            list.AddMeasurement(t.measMode, t.format);
        list.SetActiveMeasurement(0);
        Recalculate();
        if (memories) {
            for (int i = 0; i < list.MeasurementCount(); ++i)
                list.GetMeasurement(i)->Memories()->Memorize();
            // The live data moves away from the memories.
            Fill(2e-9);
            Recalculate();
        }
        if (markers == 3)
            AddLimitTables();
        else if (markers)
            AddMarkers(markers == 1);
    }

    void AddMarkers(bool showAll)
    {
        channel->AttachHost(&host);
        channel->SetOneMeasurementMarkers(!showAll);
        zl::TMeasureList& list = channel->Measurements();
        for (int t = 0; t < list.MeasurementCount(); ++t) {
            zl::TMarkerList& markers = *list.GetMeasurement(t)->Markers();
            for (int i = 0; i < zl::TMarkerList::kMaxMarkers; ++i) {
                markers.AddMarker();
                markers.GetMarker(i)->SetRelativeX((i + 0.5) / zl::TMarkerList::kMaxMarkers);
            }
            markers.SetEnableReference(true);
            markers.TableRect = {60 + 110 * t, 40 + 30 * t, 60 + 110 * t, 40 + 30 * t};
        }
    }

    // Every trace: 100 upper and lower limit segments and 100 ripple bands
    // over the sweep, the tests and all drawing switches on.
    void AddLimitTables()
    {
        zl::TMeasureList& list = channel->Measurements();
        for (int t = 0; t < list.MeasurementCount(); ++t) {
            zl::TMeasurement& trace = *list.GetMeasurement(t);
            zl::TLimitLine& limit = *trace.LimitLine();
            zl::TRippleLine& ripple = *trace.RippleLine();
            const double v = trace.ValueAt(0);
            limit.BeginUpdate();
            ripple.BeginUpdate();
            for (int i = 0; i < 100; ++i) {
                const double b = 100.0 + 10.0 * i;
                limit.InsertSegment(i);
                limit.SetEndArgument(i, b + 10.0);
                limit.SetBegArgument(i, b);
                limit.SetBegValue(i, v + (i % 2 ? -0.5 : 0.5));
                limit.SetEndValue(i, v + (i % 2 ? -0.2 : 0.2));
                limit.SetLimitType(i, i % 2 ? zl::kLimitMin : zl::kLimitMax);
                ripple.InsertSegment(i);
                ripple.SetRippleEndArgument(i, b + 10.0);
                ripple.SetRippleBegArgument(i, b);
                ripple.SetRippleLimit(i, 0.5);
                ripple.SetRippleType(i, zl::kRippleOn);
            }
            ripple.EndUpdate();
            limit.EndUpdate();
            trace.SetLimitTest(true);
            trace.SetShowLimit(true);
            trace.SetShowFailSign(true);
            trace.SetRippleTest(true);
            trace.SetShowRippleLimit(true);
        }
    }

    void Fill(double shift)
    {
        zl::TRange& range = channel->Range();
        for (int i = 0; i < range.PointCount(); ++i) {
            zl::TFPoint& p = *range.Point(i);
            const double w = 2.0 * std::numbers::pi * p.Frequency * 1e6;
            p.SParam[0] = 0.3 * std::polar(1.0, -w * (4e-9 + shift)) + 0.05 * std::polar(1.0, -w * 31e-9);
            p.SParam[1] = 0.8 * std::polar(1.0, -w * 12e-9) * (1.0 + 0.1 * std::sin(w * (5e-9 + shift)));
        }
    }

    void Recalculate()
    {
        zl::TMeasureList& list = channel->Measurements();
        for (int i = 0; i < list.MeasurementCount(); ++i)
            list.GetMeasurement(i)->RecalculateAll();
    }
    ~Plot()
    {
        channel->AttachHost(nullptr);
        zl::ViewProperties = nullptr;
    }

    void Paint()
    {
        zl::TQtCanvas canvas(image);
        plane.PaintBoxPaint(canvas, {0, 0, image.width(), image.height()});
    }
};

void BM_Paint(benchmark::State& s)
{
    Plot plot(static_cast<int>(s.range(0)), s.range(1) != 0, static_cast<int>(s.range(2)));
    for (auto _ : s)
        plot.Paint();
}

void BM_UpdateMarkers(benchmark::State& s)
{
    Plot plot(1, false, 1);
    zl::TMeasureList& list = plot.channel->Measurements();
    for (auto _ : s)
        for (int t = 0; t < list.MeasurementCount(); ++t)
            list.GetMeasurement(t)->Markers()->UpdateMarkers();
}

void BM_Hover(benchmark::State& s)
{
    Plot plot(1, false, 1);
    plot.Paint();
    const zl::TRect grid = plot.plane.PlotRect;
    const zl::TRect table = plot.channel->Measurements().GetMeasurement(7)->Markers()->TableRect;
    // Alternating points: every event changes the kind and the highlights run.
    const zl::TPoint points[] = {{grid.Left + grid.Width() / 2, grid.Bottom - 4}, {table.Left + 2, table.Bottom - 2}};
    int i = 0;
    for (auto _ : s) {
        const zl::TPoint p = points[i++ & 1];
        plot.plane.PaintBoxMouseMove(0, p.X, p.Y);
    }
}

void BM_PressRelease(benchmark::State& s)
{
    Plot plot(1, false, 1);
    plot.Paint();
    const bool pick = s.range(0) != 0;
    const zl::TRect grid = plot.plane.PlotRect;
    const zl::TPoint p{grid.Left + grid.Width() / 2, grid.Bottom - 4};
    plot.plane.PaintBoxMouseMove(0, p.X, p.Y);
    for (auto _ : s) {
        if (pick) {
            QImage picture = plot.image;
            zl::TQtCanvas pixels(picture);
            plot.plane.PaintBoxMouseDown(zl::mbLeft, 0, p.X, p.Y, &pixels);
        } else {
            plot.plane.PaintBoxMouseDown(zl::mbLeft, 0, p.X, p.Y, nullptr);
        }
        plot.plane.PaintBoxMouseUp(zl::mbLeft, 0, p.X, p.Y);
    }
}

BENCHMARK(BM_Hover)->Name("Mouse/hover-8x16-markers")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressRelease)->Name("Mouse/press-release")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressRelease)->Name("Mouse/press-release+colour-pick")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint)->Name("Paint/width1")->Args({1, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Name("Paint/width4")->Args({4, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Name("Paint/width1+memories")->Args({1, 1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Name("Paint/width4+memories")->Args({4, 1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Name("Paint/width1+markers")->Args({1, 0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Name("Paint/width1+markers-active-shown")->Args({1, 0, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Name("Paint/width1+limit-and-ripple-tables")->Args({1, 0, 3})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateMarkers)->Name("UpdateMarkers/8x16")->Unit(benchmark::kMicrosecond);

} // namespace
