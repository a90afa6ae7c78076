// The spur search's judgement of one sweep, and a whole power calibration
// on the simulated instrument (the manual loop makes every wait free).
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/NeedleFinder.h"
#include "model/FakeSweepServices.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "platform/Sleeper.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/calibration/SimulatedInstrument.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

class Bench final : public ICalibrationHost {
public:
    Bench() : loop(clock), device(false)
    {
        Device = &device;
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [this] {
            auto made = std::make_unique<TFakeScannerLink>();
            link = made.get();
            return made;
        });
        instrument = std::make_unique<test::TSimulatedInstrument>(link, loop);
        services = std::make_unique<ScopedSweepServices>(scanner.get(), instrument.get());
        scanner->Connect();
        calibrator.DataModuleCreate();
        calibrator.Host = this;
    }
    ~Bench()
    {
        calibrator.DataModuleDestroy();
        services.reset();
        instrument.reset();
        scanner.reset();
        Device = nullptr;
    }
    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return scanner.get(); }
    ModalWait* WaitWindow() override { return &wait; }
    MainLoop* Loop() override { return &loop; }
    UiServices* Dialogs() override { return &ui; }

    ManualClock clock;
    ManualLoop loop;
    RecordingSleeper sleeper;
    TDevice device;
    test::InstalledSynthPlan plan;
    TFakeScannerLink* link = nullptr;
    FOwned<TScanner> scanner;
    std::unique_ptr<test::TSimulatedInstrument> instrument;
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

} // namespace
} // namespace zl
