// The power table's lookup per point, a 10001-point command build that looks
// up every point in a 432-row table, and the memory image built, written and
// read back through the scripted link on a simulated memory.
#include "acquisition/CommandBuilder.h"
#include "acquisition/EmulatedMemory.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/PowerCorrection.h"
#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "tests/calibration/PowerTableRows.h"
#include "tests/model/SweepRange.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zl;

// The frequency moves by 0.77 after each lookup, so successive calls land at different places in
// the table. From 0.3 it climbs to about 1299.29, the first value not below 1299.0, which is still
// looked up once before the frequency returns to 0.3.
void BM_DacCodeForLevel(benchmark::State& state)
{
    TCalibratorModule calibrator;
    calibrator.PowerTable = test::MakePowerTable(432);
    double f = 0.3;
    int attenuator = 0, dac = 0;
    for (auto _ : state) {
        calibrator.DacCodeForLevel(attenuator, dac, -7.5, f);
        benchmark::DoNotOptimize(dac);
        f = f < 1299.0 ? f + 0.77 : 0.3;
    }
}
BENCHMARK(BM_DacCodeForLevel);

void BM_CommandBuild10001With432Rows(benchmark::State& state)
{
    TCalibratorModule calibrator;
    calibrator.PowerTable = test::MakePowerTable(432);
    // The pointer is global and the calibrator local, so the old value is put back before the
    // function ends; otherwise the global would be left pointing at a destroyed object.
    IPowerCorrection* saved = PowerCorrection;
    PowerCorrection = &calibrator;
    FOwned<TRange> range = test::SweepRange(kSweepLin, 0.3, 1300.0, 10001);
    TRecordSettings settings;
    TCmdList records;
    for (auto _ : state) {
        records.clear();
        TCommandBuilder().BuildRangeCommands(*range, settings, records);
        benchmark::DoNotOptimize(records.data());
    }
    PowerCorrection = saved;
    // Items are points, not command records, so the reported rate is points per second.
    state.SetItemsProcessed(state.iterations() * 10001);
}
BENCHMARK(BM_CommandBuild10001With432Rows)->Unit(benchmark::kMillisecond);

// Hands the calibrator a scanner and a loop it does not own, so both must outlive their use
// through it. The active range and the wait window are null.
class Host final : public ICalibrationHost {
public:
    Host(TScanner& scanner, MainLoop& loop) : scanner_(scanner), loop_(loop) {}
    TRange* ActiveRange() override { return nullptr; }
    TScanner* Scanner() override { return &scanner_; }
    ModalWait* WaitWindow() override { return nullptr; }
    MainLoop* Loop() override { return &loop_; }
    UiServices* Dialogs() override { return &ui; }
    FakeUiServices ui;

private:
    TScanner& scanner_;
    MainLoop& loop_;
};

// A 432-row table and an empty factory set: the image is about 157 KB.
void BM_ImageWriteAndRead(benchmark::State& state)
{
    // Locals are destroyed in reverse order, so the clock, loop, sleeper and memory outlive the
    // scanner, whose link holds a plain pointer to the memory.
    ManualClock clock;
    ManualLoop loop(clock);
    RecordingSleeper sleeper;
    TEmulatedMemory memory;
    FOwned<TSynthesizerZL2650> synth = CreateOwned<TSynthesizerZL2650>(nullptr);
    SynthesizerZL2650 = synth.get();
    FOwned<TScanner> scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [&memory] {
        auto link = std::make_unique<TFakeScannerLink>();
        link->simulated = &memory;
        return link;
    });
    scanner->Connect();
    Host host(*scanner, loop);
    TCalibratorModule calibrator;
    calibrator.Host = &host;
    calibrator.PowerTable = test::MakePowerTable(432);
    for (auto _ : state) {
        calibrator.SaveToEeprom();
        calibrator.LoadFromEeprom();
        if (calibrator.PowerTable.size() != 432)
            state.SkipWithError("image not read back");
    }
    // The scanner is destroyed while the global synthesizer pointer is still set and its object
    // alive. After this the host must not be asked for its scanner.
    scanner.reset();
    SynthesizerZL2650 = nullptr;
}
BENCHMARK(BM_ImageWriteAndRead)->Unit(benchmark::kMillisecond);

} // namespace
