// The spur search's judgement of one sweep, and a whole power calibration
// on the simulated instrument: the emulation with pacing off behind the
// link threads, the meter on its fake sensor library (the manual loop makes
// the program's waits free).
#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/UsbStartup.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/NeedleFinder.h"
#include "model/FakeSweepServices.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "platform/Sleeper.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/calibration/SimulatedInstrument.h"
#include "tests/support/ScopedProgramClock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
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

} // namespace
} // namespace zl
