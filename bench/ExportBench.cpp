// Export files of a 10,001-point sweep: a two-port Touchstone file written
// and read back in each format, and a trace's CSV file. Wall time includes
// the atomic writer's fsync; bench/export_compare.py sets the CPU times
// beside scikit-rf and NumPy doing the same.
#include "bench/BenchDir.h"
#include "model/FakeModelEnvironment.h"
#include "model/FixtParam.h"
#include "model/Range.h"
#include "traces/FakeRangeView.h"
#include "traces/Measurement.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>

namespace {

using namespace zl;

std::string BenchFolder()
{
    // The directory is made on the first call and shared by all the cases until the process ends.
    // Callers append bare file names to the path, so it has to end with a separator.
    static bench::BenchDir dir;
    return dir.path;
}

FakeModelEnvironment& Environment()
{
    static FakeModelEnvironment env;
    // Declared after `env` so that, statics being destroyed in reverse order, the installation is
    // undone while the environment it points to still exists.
    static ScopedModelEnvironment installed(&env);
    return env;
}

FakeRangeView& Channel()
{
    static std::unique_ptr<FakeRangeView> view = [] {
        FOwned<TRange> range = CreateOwned<TRange>(nullptr);
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        // Only these three fields change; GetParams has filled in the rest, and ApplyParams takes
        // the whole set.
        p.NPoints = 10001;
        p.MinFrequency = 0.3;
        p.MaxFrequency = 1300.0;
        range->ApplyParams(true, s, p);
        for (int i = 0; i < range->PointCount(); ++i) {
            const double f = range->Point(i)->Frequency;
            // The phase of a 3.7 ns delay, with MHz turned into Hz: at 100 MHz it is -2 pi * 0.37,
            // about -2.32 rad. Parameter 0 gets twice that phase, as for a path there and back.
            // The magnitude of parameter 1 falls from nearly 1 to 1e-5 at 1300 MHz, so the
            // exported numbers span many decades.
            const double phase = -2.0 * std::numbers::pi * f * 1e6 * 3.7e-9;
            range->SetPointSParam(0, i, std::polar(0.3 * std::exp(-f / 400.0), 2.0 * phase));
            range->SetPointSParam(1, i, std::polar(std::pow(10.0, -f / 260.0), phase));
        }
        auto channel = std::make_unique<FakeRangeView>(std::move(range));
        // The trace is recalculated only after the points are filled, so its values come from
        // them.
        channel->AddTrace(kMeasS21, kFormatLogMag)->Recalculate();
        return channel;
    }();
    return *view;
}

// The index is also the format number given to ExportTouchstone, so this order must follow that
// method's numbering or the labels would be wrong.
const char* kForms[3] = {"ri", "ma", "db"};

void BM_WriteTouchstone(benchmark::State& state)
{
    Environment();
    const int format = static_cast<int>(state.range(0));
    const std::string path = BenchFolder() + "w_" + kForms[format] + ".s2p";
    for (auto _ : state)
        Channel().Range().ExportTouchstone(path, 1, format, 0);
    state.SetLabel(kForms[format]);
}
BENCHMARK(BM_WriteTouchstone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ReadTouchstone(benchmark::State& state)
{
    Environment();
    const int format = static_cast<int>(state.range(0));
    const std::string path = BenchFolder() + "r_" + kForms[format] + ".s2p";
    // Written once before the loop, so that only reading is timed.
    Channel().Range().ExportTouchstone(path, 1, format, 0);
    TFixtParam net;
    for (auto _ : state) {
        net.LoadTouchstone2Port(path);
        benchmark::DoNotOptimize(net.Frequencies.data());
    }
    // Each pass loads into the same `net`, so this also catches a load that appends to the
    // previous one.
    if (net.Frequencies.size() != 10001)
        state.SkipWithError("the file did not read back");
    state.SetLabel(kForms[format]);
}
BENCHMARK(BM_ReadTouchstone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_WriteCsv(benchmark::State& state)
{
    const TMeasurement& trace = *Channel().List().GetMeasurement(0);
    const std::string path = BenchFolder() + "trace.csv";
    for (auto _ : state)
        trace.SaveToCsv(path);
}
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond);

} // namespace
