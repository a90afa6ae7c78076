// Fixture simulation on a 10,001-point sweep: one pass with every operation
// on both ports, the resampling of a 10,001-line network, reading one, and
// applying a set that names four such files against one that names none.
#include "bench/BenchDir.h"
#include "model/FixtParam.h"
#include "model/FixtRange.h"
#include "model/Range.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using zl::TComplex;
constexpr int kPoints = 10001;

// Four 10,001-line lossy lines over the instrument's range; the path of one.
const std::string& NetworkFile(int k = 0)
{
    static zl::bench::BenchDir dir;
    static std::string paths[4];
    std::string& path = paths[k];
    if (path.empty()) {
        const std::string p = dir.path + "line" + std::to_string(k) + ".s2p";
        std::ofstream out(p);
        out << "! 10001 frequencies\n# MHz S RI R 50\n";
        char line[256];
        for (int i = 0; i < kPoints; ++i) {
            const double f = 0.1 + i * 0.13;
            const TComplex t = std::polar(0.9 - f / 20000 - 0.01 * k, -f / 150);
            const TComplex r = std::polar(0.05, f / 300);
            std::snprintf(line, sizeof line, "%.9g %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g\n", f, r.real(),
                          r.imag(), t.real(), t.imag(), t.real(), t.imag(), -r.real(), r.imag());
            out << line;
        }
        path = p;
    }
    return path;
}

zl::FOwned<zl::TRange> WideRange(bool networks)
{
    auto range = zl::CreateOwned<zl::TRange>(nullptr);
    zl::RangeParam p;
    zl::TSegments s;
    range->GetParams(p, s);
    p.NPoints = kPoints;
    if (networks) {
        p.DeembFile = {NetworkFile(0), NetworkFile(1)};
        p.EmbFile = {NetworkFile(2), NetworkFile(3)};
        p.DeembEnabled = {true, true};
        p.EmbEnabled = {true, true};
        p.ZConvEnabled = true;
        p.ZConvValue = {75.0, 35.0};
    }
    range->ApplyParams(true, s, p);
    return range;
}

void BM_PassWithEveryOperation(benchmark::State& state)
{
    auto range = WideRange(true);
    if (!range->ZConvActive || !range->DeembActive || !range->EmbActive)
        state.SkipWithError("fixture not active");
    auto pass = [&] {
        for (int i = 0; i < kPoints; ++i) {
            range->SetPointSParam(0, i, TComplex(0.3, -0.1));
            range->SetPointSParam(1, i, TComplex(0.2, 0.5));
            range->ProcessPoint(i);
        }
    };
    pass(); // the resampled networks are built on first use
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PassWithEveryOperation)->Unit(benchmark::kMillisecond);

void BM_ResampleNetwork(benchmark::State& state)
{
    auto range = WideRange(false);
    zl::TFixtParam network;
    network.LoadTouchstone2Port(NetworkFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(zl::LoadFixtureRange(*range, network));
}
BENCHMARK(BM_ResampleNetwork)->Unit(benchmark::kMillisecond);

// The cost of a first reading, which an applied set pays only for a file
// that is new or changed.
void BM_ReadNetworkFile(benchmark::State& state)
{
    for (auto _ : state) {
        zl::TFixtParam network;
        network.LoadTouchstone2Port(NetworkFile());
        benchmark::DoNotOptimize(network.Frequencies.data());
    }
}
BENCHMARK(BM_ReadNetworkFile)->Unit(benchmark::kMillisecond);

void BM_ApplySet(benchmark::State& state)
{
    const bool networks = state.range(0) != 0;
    auto range = WideRange(networks);
    zl::RangeParam p;
    zl::TSegments s;
    range->GetParams(p, s);
    for (auto _ : state)
        range->ApplyParams(true, s, p);
}
BENCHMARK(BM_ApplySet)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
