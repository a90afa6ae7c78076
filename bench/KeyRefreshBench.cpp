// The key refreshes the model's change events run: every stimulus key from
// the active range, and the trigger keys with their status cells from the
// scanner, on the real soft-key pages. Each pass switches between two
// channels (or two scanners) that differ in every shown setting, so every
// text is rewritten; "Unchanged" repeats one channel, which writes nothing.
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "display/qt/KavButtonBar.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/SoftKeyTable.h"
#include "ui/keys/StimulusKeys.h"
#include "ui/keys/TriggerKeys.h"
#include "ui/keys/MainMenuTable.h"
#include "ui/keys/qt/MainMenuBar.h"
#include "ui/keys/qt/QtSoftKeyView.h"
#include "ui/keys/qt/SoftKeyPages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

using namespace zl;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "zl_bench_key_refresh";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

FOwned<TScanner> MakeScanner(ManualLoop& loop, ISleeper& sleeper)
{
    return CreateOwned<TScanner>(nullptr, loop, sleeper, [] { return std::make_unique<TFakeScannerLink>(); });
}

// The soft-key column, the menu and the three status cells of the window, two
// channels and two scanners to switch between.
struct Window : IKeyTargets {
    Window()
    {
        Device = &device;
        auto* column = new QWidget(&window);
        column->setGeometry(0, 0, 120, 616);
        auto* status = new QWidget(&window);
        auto* layout = new QHBoxLayout(status);
        for (const char* cell : {"lbTriggerMode", "lbTemperature"}) {
            auto* label = new QLabel(status);
            label->setObjectName(cell);
            layout->addWidget(label);
        }
        auto* overload = new QWidget(status);
        overload->setObjectName("bOverload");
        (new QLabel(overload))->setObjectName("lbOverload");
        layout->addWidget(overload);
        stimulus.Register(handlers);
        trigger.Register(handlers);
        pages = BuildSoftKeyPages(column, SoftKeyTable(), handlers, 120);
        for (auto& [name, page] : pages.pages)
            page->setGeometry(0, 0, 120, 616);
        BuildMainMenu(new QMenuBar(&window), MainMenuTable(), pages, handlers);
        pages.Page("bbStimulus")->SetTopmost(true);
        window.show();

        ranges[0] = CreateOwned<TRange>(nullptr);
        ranges[1] = CreateOwned<TRange>(nullptr);
        TRange& other = *ranges[1];
        other.SetStartFrequency(10);
        other.SetStopFrequency(20);
        other.SetPoints(51);
        other.SetIFBandwidth(300);
        other.SetMeasDelay(1.5);
        other.SetOutputPower(-5);
        other.SetFOMState(true);
        other.SetFOMMultiplier(1, 2);
        other.SetAverageEnabled(true);
        other.SetSweepType(kSweepLog);

        scanners[0] = MakeScanner(loop, sleeper);
        scanners[1] = MakeScanner(loop, sleeper);
        scanners[1]->SetTriggerMode(kTriggerContinuous);
        scanners[1]->SetTriggerSource(kTriggerBus);
        scanners[1]->SetRFOff(true);
    }
    ~Window() override { Device = nullptr; }

    TRange* ActiveRange() override { return ranges[active].get(); }
    TScanner* Scanner() override { return scanners[active].get(); }

    QApplication& app = App(); // before any widget
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    TDevice device{false};
    QWidget window;
    TKeyHandlers handlers;
    TSoftKeyPages pages;
    TQtSoftKeyView view{pages, &window};
    TStimulusKeys stimulus{*this, view};
    TTriggerKeys trigger{*this, view};
    std::array<FOwned<TRange>, 2> ranges;
    std::array<FOwned<TScanner>, 2> scanners;
    int active = 0;
};

Window& TheWindow()
{
    static Window window;
    return window;
}

void BM_UpdateStimulusButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    for (auto _ : state) {
        w.active ^= 1;
        w.stimulus.UpdateStimulusButtons();
    }
    w.active = 0;
}
BENCHMARK(BM_UpdateStimulusButtons)->Unit(benchmark::kMicrosecond);

void BM_UpdateStimulusButtonsUnchanged(benchmark::State& state)
{
    Window& w = TheWindow();
    w.stimulus.UpdateStimulusButtons();
    for (auto _ : state)
        w.stimulus.UpdateStimulusButtons();
}
BENCHMARK(BM_UpdateStimulusButtonsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UpdateTriggerButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    for (auto _ : state) {
        w.active ^= 1;
        w.trigger.UpdateTriggerButtons();
    }
    w.active = 0;
}
BENCHMARK(BM_UpdateTriggerButtons)->Unit(benchmark::kMicrosecond);

void BM_UpdateTriggerButtonsUnchanged(benchmark::State& state)
{
    Window& w = TheWindow();
    w.trigger.UpdateTriggerButtons();
    for (auto _ : state)
        w.trigger.UpdateTriggerButtons();
}
BENCHMARK(BM_UpdateTriggerButtonsUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
