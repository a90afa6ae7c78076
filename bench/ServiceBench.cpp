// The spur search's judgement of one sweep, a whole power calibration and a
// procedure's borrow of four measured channels on the simulated instrument:
// the emulation with pacing off behind the link threads, the meter on its
// fake sensor library (the manual loop makes the program's waits free).
#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/UsbStartup.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/NeedleFinder.h"
#include "calibration/SweepBorrow.h"
#include "model/FPoint.h"
#include "model/Range.h"
#include "model/FakeSweepServices.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "platform/Sleeper.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/calibration/SimulatedInstrument.h"
#include "tests/support/ScopedProgramClock.h"
#include "traces/FakeRangeView.h"
#include "traces/MeasMode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zl {
namespace {

void BM_NeedleSweep10001(benchmark::State& state)
{
    std::vector<double> values(10001), stimuli(10001);
    for (size_t i = 0; i < values.size(); ++i) {
        stimuli[i] = 15 + 0.0015 * static_cast<double>(i);
        values[i] = 0.01 * std::sin(static_cast<double>(i) * 0.7);
    }
    values[5000] = 1.0;
    values[5030] = -0.8;
    TNeedleTest test;
    for (auto _ : state) {
        auto groups = FindNeedles(values, stimuli, test);
        benchmark::DoNotOptimize(groups);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_NeedleSweep10001);

// The power meter writes its settings on closing: into a scratch folder.
void UseScratchHome()
{
    static const std::string home = [] {
        char folder[] = "/tmp/zl_bench_service_XXXXXX";
        const char* made = mkdtemp(folder);
        const std::string path = made ? made : "/tmp";
        setenv("ZL2650_HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        return path;
    }();
}

class Bench final : public ICalibrationHost {
public:
    Bench() : loop(clock), device(false)
    {
        UseScratchHome();
        Device = &device;
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, instrument.LinkFactory());
        services = std::make_unique<ScopedSweepServices>(scanner.get(), &instrument.Meter());
        scanner->Connect();
        loop.PumpFor(1000);
        loop.PumpUntil([this] { return scanner->Connected(); });
        calibrator.DataModuleCreate();
        calibrator.Host = this;
    }
    ~Bench()
    {
        calibrator.DataModuleDestroy();
        services.reset();
        scanner.reset();
        Device = nullptr;
    }
    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return scanner.get(); }
    ModalWait* WaitWindow() override { return &wait; }
    MainLoop* Loop() override { return &loop; }
    UiServices* Dialogs() override { return &ui; }

    ManualClock clock;
    test::ScopedProgramClock useClock{clock};
    ManualLoop loop;
    RecordingSleeper sleeper;
    TDevice device;
    test::InstalledSynthPlan plan;
    test::TSimulatedInstrument instrument{loop, sleeper, ModelLoaderIds(device, 0), ModelAppIds(device, 0)};
    FOwned<TScanner> scanner;
    std::unique_ptr<ScopedSweepServices> services;
    TCalibratorModule calibrator;
    ScriptedModalWait wait{loop};
    FakeUiServices ui;
};

// 89 sweeps of 432 points: the reference one point by point with the meter.
void BM_PowerCalibration(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        bench.calibrator.PowerCalibration();
        if (bench.calibrator.NewPowerTable.size() != 432)
            state.SkipWithError("no table");
    }
}
BENCHMARK(BM_PowerCalibration)->Unit(benchmark::kMillisecond);

// A procedure borrows the sweep of four measured 10001-point channels,
// plans them anew and gives them back: what every point measured kept, then
// matched back to it, with the scan list rebuilt (the bus trigger, so no
// pass runs meanwhile). Arg 1: the new plan moves one point of each channel,
// as an adjustment can, so every other point is matched by its frequency
// and each channel's two traces compute the points given back anew.
// channels_kept counts the channels whose points got their values back.
void BM_BorrowFourChannels(benchmark::State& state)
{
    Bench bench;
    bench.scanner->SetTriggerSource(kTriggerBus);
    std::vector<TRange*> channels;
    std::vector<std::unique_ptr<FakeRangeView>> views;
    for (int c = 0; c < 4; ++c) {
        auto* range = TFObject::Create<TRange>(bench.scanner.get());
        RangeParam p;
        TSegments segments;
        range->GetParams(p, segments);
        p.NPoints = 10001;
        range->ApplyParams(true, segments, p);
        for (int i = 0; i < range->PointCount(); ++i)
            range->Point(i)->MeasuredSParam[0] = TComplex(0.5, 0.001 * i);
        range->SetEnabled(true);
        channels.push_back(range);
        auto& view = views.emplace_back(std::make_unique<FakeRangeView>(*range));
        view->AddTrace(kMeasS11, kFormatLogMag);
        view->AddTrace(kMeasS11, kFormatPhase);
    }
    bench.scanner->RebuildScanList();
    const bool moveOne = state.range(0) != 0;
    int64_t kept = 0;
    for (auto _ : state) {
        {
            TSweepBorrow borrow(*bench.scanner, SweepHolder::StandardMeasurement);
            // What a new plan leaves of the points.
            for (TRange* range : channels)
                for (int i = 0; i < range->PointCount(); ++i)
                    range->Point(i)->MeasuredSParam[0] = TComplex(kFreshPointValue, 0);
            if (moveOne)
                for (TRange* range : channels)
                    range->Point(5000)->Frequency += 0.001;
        }
        for (TRange* range : channels) {
            kept += range->Point(1)->MeasuredSParam[0] == TComplex(0.5, 0.001) ? 1 : 0;
            if (moveOne)
                range->Point(5000)->Frequency -= 0.001;
        }
    }
    state.counters["channels_kept"] = static_cast<double>(kept) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BorrowFourChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zl
