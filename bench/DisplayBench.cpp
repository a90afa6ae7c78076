// The display keys' refresh after a soft-key font change (every one of the
// 101 pages takes the font and lays its keys out again), and pictures of a
// 1920 x 1080 graph area with four channels of eight traces of 10001 points,
// painted afresh and encoded as PNG (zlib level 9) or BMP, then written.
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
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
        window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        QApplication::processEvents();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        QApplication::processEvents();
    }
    ~Window()
    {
        window.reset();
        ViewProperties = nullptr;
        LangModule = nullptr;
        TraceParts = nullptr;
        std::filesystem::remove_all(folder);
    }

    // Four channels of eight measured traces over a graph area of 1920 x 1080.
    void FillChannels()
    {
        frm.SetChannelLayout(5);
        frm.SetChannelCount(4);
        const QSize area = window->GraphArea()->size();
        window->resize(window->width() + 1920 - area.width(), window->height() + 1080 - area.height());
        QApplication::processEvents();
        for (int c = 0; c < 4; ++c) {
            TRangeView& channel = *frm.GetView(c);
            TRange& range = channel.Range();
            range.SetStartFrequency(100);
            range.SetStopFrequency(1100);
            range.SetPoints(kPoints);
            for (int i = 0; i < range.PointCount(); ++i) {
                TFPoint& p = *range.Point(i);
                const double w = 2.0 * std::numbers::pi * p.Frequency * 1e6;
                p.SParam[0] = 0.3 * std::polar(1.0, -w * (4e-9 + c * 1e-9)) + 0.05 * std::polar(1.0, -w * 31e-9);
                p.SParam[1] = 0.8 * std::polar(1.0, -w * 12e-9) * (1.0 + 0.1 * std::sin(w * 5e-9));
            }
            TMeasureList& list = channel.Measurements();
            const uint8_t formats[] = {kFormatLogMag, kFormatPhase, kFormatSwr, kFormatLinMag};
            while (list.MeasurementCount() < kTraces)
                list.AddMeasurement(list.MeasurementCount() % 2 ? kMeasS21 : kMeasS11,
                                    formats[list.MeasurementCount() % 4]);
            for (int t = 0; t < list.MeasurementCount(); ++t)
                list.GetMeasurement(t)->RecalculateAll();
        }
        QApplication::processEvents();
    }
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
