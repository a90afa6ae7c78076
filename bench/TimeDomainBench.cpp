// The time-domain step of one trace after a sweep: the bandpass transform,
// the lowpass step transform, and gating followed by the bandpass transform,
// at 201, 1601 and 10001 points. Warm: the trace's window, gate, buffers and
// the transform caches are kept from the previous pass (a running sweep).
// Cold: everything is built anew in every pass (the first pass after a change).
#include "traces/Fft.h"
#include "traces/TimeDomain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using zl::TComplex;

enum class Op { Bandpass, LowpassStep, GateAndTransform };

struct Trace {
    std::vector<double> frequencies;
    zl::TTimeDomainSweep sweep;
    zl::TTimeDomainSettings settings;
    std::vector<TComplex> data;
    std::vector<TComplex> timeData;

    Trace(int n, Op op)
    {
        const double stop = 1000.0;
        const double start = op == Op::LowpassStep ? stop / n : 100.0;
        for (int i = 0; i < n; ++i)
            frequencies.push_back(start + (stop - start) * i / (n - 1));
        sweep = {frequencies, start, stop};
        settings.ResponseType = op == Op::LowpassStep ? 2 : 0;
        settings.TransformStart = -20e-9;
        settings.TransformStop = 80e-9;
        settings.GatingStart = -5e-9;
        settings.GatingStop = 25e-9;
        for (int i = 0; i < n; ++i)
            data.push_back(0.8 * std::polar(1.0, -2.0 * std::numbers::pi * frequencies[i] * 1e6 * 12e-9)
                + 0.1 * std::polar(1.0, -2.0 * std::numbers::pi * frequencies[i] * 1e6 * 40e-9));
    }

    void Run(Op op, zl::TTimeDomainState& state, zl::TChirpZScratch& scratch)
    {
        if (op == Op::GateAndTransform) {
            zl::ApplyGating(data, timeData, sweep, settings, state);
            zl::TransformToTimeDomain(timeData, timeData, sweep, settings, state, scratch);
        } else {
            zl::TransformToTimeDomain(data, timeData, sweep, settings, state, scratch);
        }
    }
};

template <Op op, bool Warm>
void BM_TimeDomain(benchmark::State& s)
{
    Trace trace(static_cast<int>(s.range(0)), op);
    zl::TTimeDomainState state;
    zl::TChirpZScratch scratch;
    if (Warm)
        trace.Run(op, state, scratch);
    for (auto _ : s) {
        if (!Warm) {
            zl::ClearChirpZCaches();
            state = zl::TTimeDomainState();
            scratch = zl::TChirpZScratch();
        }
        trace.Run(op, state, scratch);
        benchmark::DoNotOptimize(trace.timeData.data());
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(201)->Arg(1601)->Arg(10001)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TimeDomain<Op::Bandpass, false>)->Name("Bandpass/cold")->Apply(Sizes);
BENCHMARK(BM_TimeDomain<Op::Bandpass, true>)->Name("Bandpass/warm")->Apply(Sizes);
BENCHMARK(BM_TimeDomain<Op::LowpassStep, false>)->Name("LowpassStep/cold")->Apply(Sizes);
BENCHMARK(BM_TimeDomain<Op::LowpassStep, true>)->Name("LowpassStep/warm")->Apply(Sizes);
BENCHMARK(BM_TimeDomain<Op::GateAndTransform, false>)->Name("GateAndTransform/cold")->Apply(Sizes);
BENCHMARK(BM_TimeDomain<Op::GateAndTransform, true>)->Name("GateAndTransform/warm")->Apply(Sizes);

} // namespace
