// The segment grid with large tables: a swap of the range shown (each pass
// alternates between two tables of the same size) with the paint of the
// rows on screen, and the stimulus refresh of the main window with the
// segment page on top and 10,001 segments in the active channel.
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/ScannerModule.h"
#include "display/LangModule.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"
#include "ui/qt/Cellar.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/SegmentEdit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace zl;

// Two benchmarks share one lazily built QApplication and one way of filling a range with one-point
// segments. The first gives a bare segment editor two prepared ranges in turn; the second installs
// a device, a scanner module and the program's global pointers, then builds the main window on
// them. Both show their widgets and process pending events before timing, and both paint inside
// the loop, so drawing is part of the measured cost.
QApplication& App()
{
    // QApplication takes argc by reference and needs it and argv for its whole life, so they are
    // static too.
    static int argc = 1;
    static char name[] = "zl_bench_segment_table";
    static char* argv[] = {name, nullptr};
    // The platform is read when QApplication is constructed, so the default must be in the
    // environment before that; a value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// `count` one-point segments 0.1 MHz apart from `first` on, every list on.
void FillTable(TRange& range, int count, double first)
{
    TSegments table;
    for (int i = 0; i < count; ++i)
        table.push_back({first + i * 0.1, first + i * 0.1, 1, 1000, 0.5, -10});
    // Starting from the range's current parameters leaves the fields not set below as they were;
    // its old segments are read out and dropped.
    RangeParam p;
    TSegments old;
    range.GetParams(p, old);
    p.SweepMode = kSweepSegm;
    p.SegmentListIFBW = p.SegmentListPower = p.SegmentListDelay = true;
    range.ApplyParams(false, std::move(table), p);
}

void BM_SetRangeAndPaint(benchmark::State& state)
{
    App();
    const int count = static_cast<int>(state.range(0));
    FOwned<TRange> ranges[2] = {CreateOwned<TRange>(nullptr), CreateOwned<TRange>(nullptr)};
    FillTable(*ranges[0], count, 1.0);
    FillTable(*ranges[1], count, 2.0);
    TCellar cellar;
    auto* edit = new TSegmentEdit(&cellar);
    cellar.AddEditor(edit);
    cellar.resize(680, TCellar::kDefaultHeight);
    cellar.show();
    edit->SetShown(true);
    edit->SetRange(ranges[0].get());
    QApplication::processEvents();
    int which = 0;
    for (auto _ : state) {
        // Range 0 is already shown, so the first pass switches to 1, the next to 0, and no pass
        // sets the range it already has.
        which ^= 1;
        edit->SetRange(ranges[which].get());
        // repaint() paints at once, where update() would leave the work to a later event outside
        // the timing.
        edit->Grid()->viewport()->repaint();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_SetRangeAndPaint)->Arg(5000)->Arg(10001)->Unit(benchmark::kMillisecond);

void BM_UpdateStimulusButtonsWithTheSegmentPage(benchmark::State& state)
{
    QApplication& app = App();
    (void)app;
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    TDevice device{false};
    ITracePartsFactory parts;
    TLangModule lang;
    Device = &device;
    TraceParts = &parts;
    LangModule = &lang;
    auto module = CreateOwned<TScannerModule>(loop, sleeper, [] { return std::make_unique<TFakeScannerLink>(); });
    module->DataModuleCreate();
    ScannerModule = module.get();
    {
        TMainFrm frm{loop};
        auto window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        window->ShowPage("bbSegmEdit");
        FillTable(*frm.ActiveRange(), 10001, 1.0);
        QApplication::processEvents();
        for (auto _ : state) {
            frm.UpdateStimulusButtons();
            window->SegmentEdit()->Grid()->viewport()->repaint();
        }
        window.reset();
    }
    // These globals point at objects owned by this function, so they are cleared before those go,
    // and after the window and frame of the inner scope.
    ScannerModule = nullptr;
    LangModule = nullptr;
    TraceParts = nullptr;
    Device = nullptr;
}
BENCHMARK(BM_UpdateStimulusButtonsWithTheSegmentPage)->Unit(benchmark::kMillisecond);

} // namespace
