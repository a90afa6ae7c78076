// The display keys' refresh after a soft-key font change (every one of the
// 101 pages takes the font and lays its keys out again), the status cells
// sized to their texts as after every sweep, and pictures of a
// 1920 x 1080 graph area with four channels of eight traces of 10001 points,
// painted afresh and encoded as PNG (zlib level 9) or BMP, then written.
#include "bench/FourChannels.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <complex>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

namespace {

using namespace zl;

constexpr int kPoints = 10001;
constexpr int kTraces = 8;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "zl_bench_display";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// The started main window on screen with its display settings.
struct Window {
    ITracePartsFactory parts;
    TViewProperties view;
    TLangModule lang;
    ManualClock clock;
    ManualLoop loop{clock};
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
    std::string folder;

    Window()
    {
        App();
        TraceParts = &parts;
        ViewProperties = &view;
        LangModule = &lang;
        folder = std::filesystem::temp_directory_path() / "zl2650-bench-display/";
        std::filesystem::create_directories(folder);
        window = test::ShowMainWindow(frm, loop);
    }
    ~Window()
    {
        window.reset();
        ViewProperties = nullptr;
        LangModule = nullptr;
        TraceParts = nullptr;
        std::filesystem::remove_all(folder);
    }

    void FillChannels() { bench::FillFourChannels(frm, *window, kPoints, kTraces); }
};

void BM_UpdateDisplayButtonsAfterAFontChange(benchmark::State& state)
{
    Window w;
    int points = 8;
    for (auto _ : state) {
        points = points == 8 ? 12 : 8;
        // The setter's change event runs the refresh.
        w.view.SetButtonFontSize(points);
    }
}
BENCHMARK(BM_UpdateDisplayButtonsAfterAFontChange)->Unit(benchmark::kMillisecond);

// What the end of every sweep does to the status bar: new texts in two
// cells, then every cell sized to its text.
void BM_ArrangeStatusBarAfterASweep(benchmark::State& state)
{
    Window w;
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        w.window->SetCellText(TStatusCell::SweepTime, longer ? "1.234 s" : "123 ms");
        w.window->SetCellText(TStatusCell::Temperature, longer ? "41.5 \u00b0C" : "41 \u00b0C");
        w.window->ArrangeStatusBar();
    }
}
BENCHMARK(BM_ArrangeStatusBarAfterASweep)->Unit(benchmark::kMicrosecond);

void BM_SavePicture(benchmark::State& state)
{
    Window w;
    w.FillChannels();
    const std::string name = w.folder + (state.range(0) ? "picture.png" : "picture.bmp");
    for (auto _ : state)
        w.frm.SavePicture(name);
    const QSize area = w.window->GraphArea()->size();
    state.SetLabel(std::string(state.range(0) ? "PNG " : "BMP ") + std::to_string(area.width()) + "x" +
                   std::to_string(area.height()) + ", " + std::to_string(std::filesystem::file_size(name)) +
                   " bytes");
}
BENCHMARK(BM_SavePicture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
