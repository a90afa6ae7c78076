// Picture time of the Smith chart control at 1920 x 1080: a 10001-point
// trace with four markers, the grids alone zoomed to Scale 0.001 (Smith
// in modes 0 and 4, polar), and one circle of a billion pixels crossing
// a view of radius 500 on its own.
#include "charts/ClircledCircle.h"
#include "charts/qt/SmithChart.h"
#include "tests/charts/SeriesRlcSource.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "zl2650-bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

void PictureWithTrace(benchmark::State& state)
{
    App();
    zl::test::SeriesRlcSource source;
    source.count = 10001;
    zl::TrvSmithChart chart;
    chart.resize(1920, 1080);
    chart.SetTitle("Series RLC");
    chart.LinkSmithChartData(&source);
    chart.AddRefMarker()->SetFreq(20e6);
    for (double f : {40e6, 50.3e6, 90e6})
        chart.AddMarker()->SetFreq(f);
    chart.Core().UpdateChart();
    for (auto _ : state)
        chart.DrawOffScr();
}
BENCHMARK(PictureWithTrace)->Unit(benchmark::kMillisecond);

void GridsZoomedIn(benchmark::State& state)
{
    App();
    zl::TrvSmithChart chart;
    chart.resize(1920, 1080);
    if (state.range(0) == 2)
        chart.SetType(zl::sctPolar);
    else
        chart.SetMode(state.range(0) == 1 ? 4 : 0);
    chart.SetUScale(0.001);
    for (auto _ : state)
        chart.DrawOffScr();
    state.SetLabel(state.range(0) == 2 ? "polar" : state.range(0) == 1 ? "Smith, mode 4" : "Smith, mode 0");
}
BENCHMARK(GridsZoomedIn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BillionPixelCircle(benchmark::State& state)
{
    std::vector<uint8_t> bytes(1920 * 1080 * 3);
    std::vector<uint8_t*> rows;
    for (int y = 0; y < 1080; ++y)
        rows.push_back(bytes.data() + 1920 * 3 * y);
    zl::TrvClircledCircle circle(rows.data(), 960, 540, 500);
    const int r = 1000000000;
    circle.CircleX = 960 + 300;
    circle.CircleY = 540 - r + 200;
    circle.CircleRadius = r;
    circle.RecalcCircleRect();
    for (auto _ : state)
        circle.DrawCircle();
}
BENCHMARK(BillionPixelCircle)->Unit(benchmark::kMicrosecond);

} // namespace
