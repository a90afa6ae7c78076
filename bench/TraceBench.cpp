// The trace pipeline of one channel with 8 traces over 10001 points, as the
// reply processing drives it:
//   Reply    one point reply: the channel's point handler runs every trace's
//            per-point update (the time per iteration is the cost of one reply);
//   Pass     a whole pass: every point's update, then the end of the pass
//            (time domain, markers, tests) for every trace;
//   PassEnd  the end of a pass alone for every trace, the points swept before;
//   Settings a full recomputation of all 8 traces, as after a settings change.
// Each with smoothing (1 % aperture: 50 neighbours each side; the widest,
// 20 %: 1000 each side, where named) and the time domain (transform on every
// trace, the gate on four) off or on. The
// "allocs" counter is the number of heap allocations in one more reply (or
// pass) after the timed ones: the hot path should make none.
#include "model/FastIni.h"
#include "tests/model/SweepRange.h"
#include "traces/FakeRangeView.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

namespace {
std::atomic<long> allocations{0};
} // namespace

// Counts every allocation; the library's operator delete frees with free().
// Not inlined, so the compiler does not pair malloc with operator delete.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}


namespace {

// Heap allocations made by `work`.
template <typename Work>
long CountAllocations(Work work)
{
    const long before = allocations.load();
    work();
    return allocations.load() - before;
}

using zl::TComplex;

constexpr int kPoints = 10001;

struct Channel {
    zl::FakeRangeView view{zl::test::SweepRange(zl::kSweepLin, 100.0, 1100.0, kPoints)};

    Channel(bool smoothing, bool timeDomain, double aperture = 1.0)
    {
        zl::TRange& range = view.Range();
        for (int i = 0; i < kPoints; ++i) {
            zl::TFPoint& p = *range.Point(i);
            const double w = 2.0 * std::numbers::pi * p.Frequency * 1e6;
            p.SParam[0] = 0.3 * std::polar(1.0, -w * 4e-9) + 0.05 * std::polar(1.0, -w * 31e-9);
            p.SParam[1] = 0.8 * std::polar(1.0, -w * 12e-9);
        }
        const struct {
            uint8_t measMode, format;
        } traces[] = {{zl::kMeasS11, zl::kFormatLogMag}, {zl::kMeasS21, zl::kFormatLogMag},
            {zl::kMeasS11, zl::kFormatSmithRX}, {zl::kMeasS21, zl::kFormatPhase},
            {zl::kMeasS11, zl::kFormatSwr}, {zl::kMeasS21, zl::kFormatGroupDelay},
            {zl::kMeasS11, zl::kFormatExpandPhase}, {zl::kMeasS21, zl::kFormatLinMag}};
        int k = 0;
        for (const auto& t : traces) {
            zl::TMeasurement& trace = *view.AddTrace(t.measMode, t.format);
            trace.SetSmoothing(smoothing);
            trace.SetSmoAperture(aperture);
            if (timeDomain) {
                zl::TFastIni ini;
                trace.SaveToIni(ini, "T");
                ini.WriteBool("T", "EnableTransform", true);
                ini.WriteBool("T", "EnableGating", k % 2 == 0);
                ini.WriteFloat("T", "TransformStart", -10e-9);
                ini.WriteFloat("T", "TransformStop", 60e-9);
                ini.WriteFloat("T", "GatingStart", -2e-9);
                ini.WriteFloat("T", "GatingStop", 20e-9);
                trace.LoadFromIni(ini, "T");
            }
            ++k;
        }
        view.PointsChanged();
    }

    void Point(int i)
    {
        view.Range().CurrentPoint = i;
        view.PointArrived();
    }
};

template <bool Smoothing, bool TimeDomain>
void BM_Reply(benchmark::State& s)
{
    Channel channel(Smoothing, TimeDomain);
    int i = 0;
    for (auto _ : s) {
        channel.Point(i);
        i = i + 1 < kPoints ? i + 1 : 0;
    }
    s.counters["allocs"] = static_cast<double>(CountAllocations([&] { channel.Point(i); }));
}

template <bool Smoothing, bool TimeDomain>
void BM_Pass(benchmark::State& s)
{
    Channel channel(Smoothing, TimeDomain);
    auto pass = [&] {
        for (int i = 0; i < kPoints; ++i)
            channel.Point(i);
        channel.view.SweepEnded();
    };
    for (auto _ : s)
        pass();
    s.counters["allocs"] = static_cast<double>(CountAllocations(pass));
    s.counters["per_point"] = benchmark::Counter(static_cast<double>(s.iterations()) * kPoints,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <bool Smoothing, bool TimeDomain, int Aperture = 1>
void BM_PassEnd(benchmark::State& s)
{
    Channel channel(Smoothing, TimeDomain, Aperture);
    for (int i = 0; i < kPoints; ++i)
        channel.Point(i);
    for (auto _ : s)
        channel.view.SweepEnded();
    s.counters["allocs"] = static_cast<double>(CountAllocations([&] { channel.view.SweepEnded(); }));
}

template <bool Smoothing, bool TimeDomain>
void BM_Settings(benchmark::State& s)
{
    Channel channel(Smoothing, TimeDomain);
    for (auto _ : s)
        for (int t = 0; t < channel.view.List().MeasurementCount(); ++t)
            channel.view.List().GetMeasurement(t)->Recalculate();
}

BENCHMARK(BM_Reply<false, false>)->Name("Reply/plain")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Reply<true, false>)->Name("Reply/smoothing")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Reply<false, true>)->Name("Reply/time_domain")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Reply<true, true>)->Name("Reply/smoothing+time_domain")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Pass<false, false>)->Name("Pass/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pass<true, false>)->Name("Pass/smoothing")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pass<false, true>)->Name("Pass/time_domain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pass<true, true>)->Name("Pass/smoothing+time_domain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassEnd<false, false>)->Name("PassEnd/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassEnd<true, false>)->Name("PassEnd/smoothing")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassEnd<true, false, 20>)->Name("PassEnd/smoothing_20pct")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassEnd<true, true>)->Name("PassEnd/smoothing+time_domain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Settings<false, false>)->Name("Settings/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings<true, true>)->Name("Settings/smoothing+time_domain")->Unit(benchmark::kMillisecond);

} // namespace
