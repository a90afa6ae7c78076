// The synthesizer lookup tables: build time of the fraction table and of its
// bucket index, and the memory they hold and need at the peak of a build.
// The point plan: rebuild time of 10001-point ranges planned by the
// synthesizer, with the gaps it found.
#include "acquisition/SynthPointPlanner.h"
#include "acquisition/SynthesizerBase.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/Range.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Heap bytes in use and the highest mark since the last reset.
std::atomic<long long> gInUse{0};
std::atomic<long long> gPeak{0};

// Takes a positive delta for an allocation and a negative one for a release. Both totals are
// atomic because any thread may allocate.
void Count(long long delta)
{
    const long long now = gInUse += delta;
    long long peak = gPeak.load();
    // A failed exchange loads the current peak into `peak`, and the test runs again. With now at
    // 120 and peak at 100, another thread storing 130 makes the exchange fail, and the loop ends
    // with 130 kept.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

// The mark restarts from what is in use now, not from zero, so a caller subtracts the level it
// noted beforehand.
void ResetPeak() { gPeak = gInUse.load(); }

} // namespace

// Replaces the global operator new for the whole program, so memory taken by standard containers
// is counted too. Direct malloc calls and the over-aligned forms of new bypass it.
void* operator new(std::size_t size)
{
    // malloc(0) may return null, which would look like a failure, while new must return a valid
    // pointer for size 0.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // The usable size can exceed the request, but delete can ask for the same figure again, so
    // additions and subtractions cancel out.
    Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

void operator delete(void* p) noexcept
{
    if (p) {
        // The size has to be read before free, after which the pointer is no longer valid.
        Count(-static_cast<long long>(malloc_usable_size(p)));
        std::free(p);
    }
}

// The given size is ignored, so both forms of delete subtract the same figure that new added.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// Both table benchmarks build with these limits, so the index is measured over the same fractions
// as the first one reports.
void BuildStartup(zl::TMultiplierBase& table)
{
    using Base = zl::TSynthesizerBase;
    table.BuildMultiplierTable(Base::kMinDenominator, Base::kMaxDenominator, Base::kUpperRatio, Base::kLowerRatio);
}

void BM_BuildFractionTable(benchmark::State& state)
{
    long long peak = 0;
    size_t bytes = 0;
    int count = 0;
    for (auto _ : state) {
        // Noted before the table exists: with 40 MB in use here and a peak of 100 MB, the build
        // needed 60 MB, its temporary memory included.
        const long long before = gInUse.load();
        ResetPeak();
        // A new table per pass makes each build start from nothing; its destruction at the end of
        // the pass is timed as well.
        zl::TMultiplierBase table;
        BuildStartup(table);
        peak = gPeak.load() - before;
        bytes = table.MemoryBytes();
        count = table.Count();
        benchmark::DoNotOptimize(table.CMults().data());
    }
    state.counters["fractions"] = count;
    state.counters["table_MB"] = static_cast<double>(bytes) / kMB;
    state.counters["build_peak_MB"] = static_cast<double>(peak) / kMB;
}

void BM_BuildAddressTable(benchmark::State& state)
{
    zl::TMultiplierBase fractions;
    // Built once outside the loop, so neither the time nor the peak of the index includes the
    // fractions.
    BuildStartup(fractions);
    long long peak = 0;
    size_t bytes = 0;
    int64_t buckets = 0;
    double frequency = 10e6;
    for (auto _ : state) {
        const long long before = gInUse.load();
        ResetPeak();
        zl::TAddressBase index;
        index.BuildAddressTable(&fractions, frequency);
        frequency += 1; // never the same frequency twice
        peak = gPeak.load() - before;
        bytes = index.MemoryBytes();
        buckets = index.BucketCount();
    }
    state.counters["buckets"] = static_cast<double>(buckets);
    state.counters["index_MB"] = static_cast<double>(bytes) / kMB;
    state.counters["build_peak_MB"] = static_cast<double>(peak) / kMB;
}

// The start-up tables, the synthesizer parameters and their planner, installed once.
struct Instrument {
    zl::TSynthesizerBase tables;
    zl::FOwned<zl::TSynthesizerZL2650> synth;
    std::unique_ptr<zl::TSynthPointPlanner> planner;

    // Each step uses the one before: the tables are published before the synthesizer is created,
    // and the planner takes the synthesizer by reference.
    Instrument()
    {
        tables.BuildStartupTable();
        zl::SynthesizerBase = &tables;
        synth = zl::CreateOwned<zl::TSynthesizerZL2650>(nullptr);
        zl::SynthesizerZL2650 = synth.get();
        synth->UpdateChannels();
        planner = std::make_unique<zl::TSynthPointPlanner>(*synth);
        zl::PointPlanner = planner.get();
    }
};

void UseInstrument()
{
    static Instrument instrument;
}

enum class Sweep { Lin, Segm };
// Offset mode with the receiver at half the source frequency, or the source
// adjusted by -0.452 MHz, which takes the start point's below 0 Hz.
enum class Offset { None, HalfReceiver, AdjustedPastTheStart };

// The instrument is installed first, so that a planner is in place when the parameters are applied
// at the end.
zl::FOwned<zl::TRange> MakeRange(Sweep sweep, Offset offset)
{
    UseInstrument();
    auto range = zl::CreateOwned<zl::TRange>(nullptr);
    zl::RangeParam p;
    zl::TSegments segments;
    range->GetParams(p, segments);
    p.NPoints = 10001;
    p.MinFrequency = 0.3;
    p.MaxFrequency = 1300;
    if (sweep == Sweep::Segm) {
        p.SweepMode = zl::kSweepSegm;
        // The segments add up to 3 * 2500 + 2501 = 10001 points, the same number as the linear
        // sweep, so their times can be compared.
        segments = {zl::Segment{0.3, 100, 2500, 10000, 0, -10}, zl::Segment{100.1, 400, 2500, 10000, 0, -10},
                    zl::Segment{400.1, 900, 2500, 10000, 0, -10}, zl::Segment{900.1, 1300, 2501, 10000, 0, -10}};
    }
    // Entry 1 is the receiver: at a source frequency of 1300 MHz it is tuned to 1300 * 1 / 2 = 650
    // MHz.
    if (offset == Offset::HalfReceiver) {
        p.FOMState = true;
        p.FOMMultiplier = {1, 1};
        p.FOMDivider = {1, 2};
    }
    // The start point becomes 0.3 - 0.452 = -0.152 MHz, so the plan has to deal with frequencies
    // below zero.
    if (offset == Offset::AdjustedPastTheStart) {
        p.FOMState = true;
        p.FOMAdjust = true;
        p.FOMAdjPort = 0;
        p.FOMAdjValue[0] = -0.452;
    }
    range->ApplyParams(true, segments, p);
    return range;
}

void BM_Rebuild(benchmark::State& state, Sweep sweep, Offset offset)
{
    auto range = MakeRange(sweep, offset);
    for (auto _ : state)
        range->Rebuild();
    // A segment sweep takes its planned number from the segments, a linear one from NPoints. If
    // 9,990 of 10,001 points remain, "missing" is 11.
    const int planned = sweep == Sweep::Lin ? range->Params().NPoints : range->GetSegmentTotalPoints();
    state.counters["planned"] = planned;
    state.counters["points"] = range->PointCount();
    state.counters["missing"] = planned - range->PointCount();
    state.counters["gaps"] = static_cast<double>(range->FailedPoints.size());
}

// A setting applied to a measured range of 10001 points in offset mode,
// back and forth: Contin. Adjust, and the point delay (whose new plan keeps
// what the points measured).
enum class Setting { AutoAdjust, PointDelay };

void BM_ApplySetting(benchmark::State& state, Setting setting)
{
    auto range = MakeRange(Sweep::Lin, Offset::HalfReceiver);
    range->SetEnabled(true);
    bool on = false;
    for (auto _ : state) {
        // Refilling the points is preparation, so the clock is stopped for it. It is repeated each
        // pass because the setting applied before may have replaced the values.
        state.PauseTiming();
        for (int i = 0; i < range->PointCount(); ++i)
            range->SetPointSParam(0, i, zl::TComplex(0.5, 0.1));
        state.ResumeTiming();
        // The first pass switches on or sets a delay of 1, the next goes back, so every pass
        // changes the setting.
        on = !on;
        if (setting == Setting::AutoAdjust)
            range->SetFOMAutoAdjust(on);
        else
            range->SetMeasDelay(on ? 1.0 : 0.0);
    }
    state.counters["points"] = range->PointCount();
    // The value written has a magnitude of about 0.51, so a middle point still above 0.1 after the
    // last pass reports 1, otherwise 0.
    state.counters["kept"] = std::abs(range->Point(range->PointCount() / 2)->MeasuredSParam[0]) > 0.1;
}

BENCHMARK(BM_BuildFractionTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAddressTable)->Unit(benchmark::kMillisecond);
// The second argument becomes the suffix of the benchmark's name, and the rest are passed on to
// BM_Rebuild.
BENCHMARK_CAPTURE(BM_Rebuild, Lin10001, Sweep::Lin, Offset::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rebuild, Segm10001, Sweep::Segm, Offset::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rebuild, Lin10001OffsetMode, Sweep::Lin, Offset::HalfReceiver)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rebuild, Segm10001OffsetMode, Sweep::Segm, Offset::HalfReceiver)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rebuild, Lin10001AdjustedPastTheStart, Sweep::Lin, Offset::AdjustedPastTheStart)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ApplySetting, AutoAdjust, Setting::AutoAdjust)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ApplySetting, PointDelay, Setting::PointDelay)->Unit(benchmark::kMillisecond);

} // namespace
