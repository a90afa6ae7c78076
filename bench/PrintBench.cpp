// Printing: the graph area rendered for paper per colour mode (1920 x 1080,
// four channels of eight traces of 10001 points; the display refreshes the
// print colours raise are counted), the preview's page painted at 100% and
// at Full Page, and one page printed into a PDF file.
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
#include "ui/PrintOptions.h"
#include "ui/qt/GraphAreaPicture.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PageSetupForm.h"
#include "ui/qt/PrintPreview.h"
#include "ui/qt/Printer.h"
#include "ui/qt/QtPrintOutlets.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    static char name[] = "zl_bench_print";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) {
        // A screen large enough for a full-HD graph area.
        const std::string config = std::filesystem::temp_directory_path() / "zl2650-bench-print-screen.json";
        std::ofstream(config) << R"({"screens":[{"name":"S","x":0,"y":0,"width":2400,"height":1500,)"
                                 R"("logicalDpi":96,"physicalWidth":600,"physicalHeight":375}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    }
    static QApplication app(argc, argv);
    return app;
}

// The started main window with four full channels, a PDF printer and the
// print windows.
struct Window {
    QApplication& app = App(); // before any widget
    ITracePartsFactory parts;
    TViewProperties view;
    TLangModule lang;
    ManualClock clock;
    ManualLoop loop{clock};
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
    std::string folder;
    TQtPrinter printer;
    TPageSetupFrm pageSetup{printer};
    TPreviewer previewer{printer, pageSetup, nullptr};
    TQtPrintOutlets outlets{previewer};
    int refreshes = 0;

    Window()
    {
        TraceParts = &parts;
        ViewProperties = &view;
        LangModule = &lang;
        folder = std::filesystem::temp_directory_path() / "zl2650-bench-print/";
        std::filesystem::create_directories(folder);
        printer.SetOutputFile(QString::fromStdString(folder + "page.pdf"));
        window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        QApplication::processEvents();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        QApplication::processEvents();
        frm.PrintOutlets = &outlets;
        // Every display refresh the print colours raise, counted.
        TNotifyEvent refresh = view.OnChange;
        view.OnChange = [this, refresh](TFObject* sender) {
            ++refreshes;
            if (refresh)
                refresh(sender);
        };
        FillChannels();
    }
    ~Window()
    {
        frm.PrintOutlets = nullptr;
        window.reset();
        ViewProperties = nullptr;
        LangModule = nullptr;
        TraceParts = nullptr;
        std::filesystem::remove_all(folder);
    }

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

Window& TheWindow()
{
    static Window window;
    return window;
}

void BM_RenderPrintBitmap(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.PrintColor = static_cast<int>(state.range(0));
    w.frm.PrintInverted = true;
    w.frm.PrintTime = true;
    w.refreshes = 0;
    TBitmap bitmap;
    for (auto _ : state) {
        bitmap = w.frm.RenderPrintBitmap();
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    state.counters["refreshes"] = benchmark::Counter(w.refreshes, benchmark::Counter::kAvgIterations);
    state.SetLabel(PrintColorText(w.frm.PrintColor) + " " + std::to_string(bitmap.width) + "x" +
                   std::to_string(bitmap.height));
}
BENCHMARK(BM_RenderPrintBitmap)->Arg(kPrintColor)->Arg(kPrintGrayScale)->Arg(kPrintBlackWhite)
    ->Unit(benchmark::kMillisecond);

void BM_PreviewPagePaint(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.PrintColor = kPrintBlackWhite;
    const QImage picture = ImageOf(w.frm.RenderPrintBitmap()).copy();
    w.previewer.SetPicture(picture);
    w.previewer.resize(1280, 900);
    w.previewer.show();
    QApplication::processEvents();
    w.previewer.SelectZoom(static_cast<int>(state.range(0)));
    QApplication::processEvents();
    auto* page = w.previewer.PagePanel()->findChild<QWidget*>("pbPage");
    for (auto _ : state) {
        const QPixmap shot = page->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.SetLabel(std::string(state.range(0) == kZoomFullPage ? "Full Page " : "100% ") +
                   std::to_string(page->width()) + "x" + std::to_string(page->height()));
    w.previewer.hide();
}
BENCHMARK(BM_PreviewPagePaint)->Arg(kZoomInitial)->Arg(kZoomFullPage)->Unit(benchmark::kMillisecond);

void BM_PrintPdfPage(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.PrintColor = kPrintBlackWhite;
    const QImage picture = ImageOf(w.frm.RenderPrintBitmap()).copy();
    const std::string file = w.folder + "page.pdf";
    for (auto _ : state)
        w.previewer.PrintBitmap(picture);
    state.SetLabel(std::to_string(std::filesystem::file_size(file)) + " bytes");
}
BENCHMARK(BM_PrintPdfPage)->Unit(benchmark::kMillisecond);

} // namespace
