// Marker searches and analyses on 10001-point traces: a resonance at 600 MHz
// (Q 50) over 100..1100 MHz, clean or with 0.05 dB of noise (argument 1).
//   UpdateMarkers  what every paint runs: 8 traces, each with 15 tracking
//                  markers and the reference marker (MAX, MIN, the peak and
//                  target searches in turn), plus statistics; the target is
//                  under 5 ms per paint;
//   Bandwidth      the band-pass search round the maximum;
//   Statistics     the whole trace, and a range of half the sweep;
//   AllPeaks, AllTargets  the analysis functions APE and ATAR.
#include "tests/traces/TraceChannel.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

using zl::TComplex;

constexpr int kPoints = 10001;

double Resonance(double f) { return -10 * std::log10(1 + std::pow(2 * 50 * (f - 600) / 600, 2)); }

struct Traces {
    explicit Traces(bool noisy) : channel(zl::kSweepLin, 100.0, 1100.0, kPoints)
    {
        zl::TraceParts = &realParts;
        uint32_t seed = 12345;
        channel.SetS([&](int, double f) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = noisy ? 0.1 * (seed / 4294967296.0 - 0.5) : 0.0;
            return TComplex(Resonance(f) + noise, 0.0);
        });
        for (int t = 0; t < 8; ++t) {
            zl::TMeasurement& trace = channel.Add(zl::kMeasS11, zl::kFormatReal);
            trace.Recalculate();
            traces[t] = &trace;
        }
    }
    ~Traces() { zl::TraceParts = &channel.parts; }

    void AddTrackingMarkers()
    {
        for (zl::TMeasurement* trace : traces) {
            zl::TMarkerList& list = *trace->Markers();
            for (int m = 0; m < 15; ++m) {
                list.AddMarker();
                zl::TMarker& marker = *list.GetMarker(m);
                marker.SetRelativeX(m / 15.0);
                marker.SetMarkerSearch(m % 9);
                marker.SetTargetValue(-10.0);
                marker.SetTracking(true);
            }
            list.SetEnableReference(true);
            list.GetReferenceMarker()->SetTracking(true);
            list.SetStatistics(true);
        }
    }

    zl::test::TraceChannel channel;
    zl::ITracePartsFactory realParts;
    zl::TMeasurement* traces[8] = {};
};

void BM_UpdateMarkers(benchmark::State& state)
{
    Traces t(state.range(0) != 0);
    t.AddTrackingMarkers();
    for (auto _ : state)
        for (zl::TMeasurement* trace : t.traces)
            trace->Markers()->UpdateMarkers();
}
BENCHMARK(BM_UpdateMarkers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Bandwidth(benchmark::State& state)
{
    Traces t(state.range(0) != 0);
    zl::TMarkerList& list = *t.traces[0]->Markers();
    list.SetBandwidthSearch(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.BandwidthFigures());
}
BENCHMARK(BM_Bandwidth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TraceStatistics(benchmark::State& state)
{
    Traces t(state.range(0) != 0);
    zl::TMeasurement::TStatistics s;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.traces[0]->CalcTraceStatistics(true, s));
}
BENCHMARK(BM_TraceStatistics)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RangeStatistics(benchmark::State& state)
{
    Traces t(state.range(0) != 0);
    zl::TMeasurement::TStatistics s;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.traces[0]->CalcStatistics(350.3, 850.7, true, s));
}
BENCHMARK(BM_RangeStatistics)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AllPeaks(benchmark::State& state)
{
    Traces t(state.range(0) != 0);
    zl::TMeasurement& trace = *t.traces[0];
    trace.SetFunctionPeakPolarity(2);
    trace.SetFunctionPeakExcursion(0.01);
    trace.SetFunctionType("APE");
    for (auto _ : state)
        trace.RunAnalysisFunction();
    state.counters["peaks"] = static_cast<double>(trace.AnalysisResults.size());
}
BENCHMARK(BM_AllPeaks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AllTargets(benchmark::State& state)
{
    Traces t(state.range(0) != 0);
    zl::TMeasurement& trace = *t.traces[0];
    trace.SetFunctionTarget(-3.0);
    trace.SetFunctionType("ATAR");
    for (auto _ : state)
        trace.RunAnalysisFunction();
    state.counters["crossings"] = static_cast<double>(trace.AnalysisResults.size());
}
BENCHMARK(BM_AllTargets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
