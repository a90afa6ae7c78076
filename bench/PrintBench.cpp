// Printing: the graph area rendered for paper per colour mode (1920 x 1080,
// four channels of eight traces of 10001 points; the display refreshes the
// print colours raise are counted), the preview's page painted at 100% and
// at Full Page, and one page printed into a PDF file.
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

// Points per trace; with eight traces in four channels a render covers 4 x 8 x 10001 = 320,040
// points.
constexpr int kPoints = 10001;
constexpr int kTraces = 8;

// Creates the application on the first call and returns the same one afterwards. QApplication
// keeps referring to argc and argv, so they are static too. The platform is chosen during
// construction, so the variable must be set before it; a value already in the environment is kept
// and no screen file is written.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "zl_bench_print";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) {
        // A screen large enough for a full-HD graph area.
        const std::string config = std::filesystem::temp_directory_path() / "zl2650-bench-print-screen.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Qt reads it.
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
    // The page setup, previewer and outlets each refer to members declared above them, so this
    // order must stay.
    TPageSetupFrm pageSetup{printer};
    TPreviewer previewer{printer, pageSetup, nullptr};
    TQtPrintOutlets outlets{previewer};
    int refreshes = 0;

    // The global pointers are set before the main window is shown, and the refresh hook goes in
    // after that, so that it wraps whatever handler is installed by then.
    Window()
    {
        TraceParts = &parts;
        ViewProperties = &view;
        LangModule = &lang;
        folder = std::filesystem::temp_directory_path() / "zl2650-bench-print/";
        std::filesystem::create_directories(folder);
        printer.SetOutputFile(QString::fromStdString(folder + "page.pdf"));
        window = test::ShowMainWindow(frm, loop);
        frm.PrintOutlets = &outlets;
        // Every display refresh the print colours raise, counted.
        TNotifyEvent refresh = view.OnChange;
        // Calls the copy taken above; calling view.OnChange here would recurse without end.
        view.OnChange = [this, refresh](TFObject* sender) {
            ++refreshes;
            if (refresh)
                refresh(sender);
        };
        FillChannels();
    }
    // The window goes while the global pointers are still set, and the outlets are detached first
    // because the frame only borrows them.
    ~Window()
    {
        frm.PrintOutlets = nullptr;
        window.reset();
        ViewProperties = nullptr;
        LangModule = nullptr;
        TraceParts = nullptr;
        std::filesystem::remove_all(folder);
    }

    void FillChannels() { bench::FillFourChannels(frm, *window, kPoints, kTraces); }
};

// One window serves all the benchmarks, so settings carry over from one to the next and each sets
// PrintColor before it renders. The application finishes construction inside the window's
// constructor, so at exit it is destroyed after the window.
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
    // Drops refreshes counted earlier, during the filling of the channels or a previous run.
    w.refreshes = 0;
    // Declared outside the loop because the label below reads the last bitmap's size.
    TBitmap bitmap;
    for (auto _ : state) {
        bitmap = w.frm.RenderPrintBitmap();
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    // Divided by the iteration count: 30 refreshes in 10 iterations are reported as 3.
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
    // The rendered bitmap is a temporary that ends with this statement; copy() gives the picture
    // pixels of its own.
    const QImage picture = ImageOf(w.frm.RenderPrintBitmap()).copy();
    w.previewer.SetPicture(picture);
    w.previewer.resize(1280, 900);
    w.previewer.show();
    // Lets the show and resize take effect before the zoom is chosen; the second call does the
    // same for the zoom, so the loop does not time pending layout work.
    QApplication::processEvents();
    w.previewer.SelectZoom(static_cast<int>(state.range(0)));
    QApplication::processEvents();
    // Found by object name, so this string must match the name the preview gives its page widget.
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

// The picture is rendered once before the loop, so only printing is timed. Each iteration prints
// to the output file set in the Window constructor, and the label gives its size after the last
// one.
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
