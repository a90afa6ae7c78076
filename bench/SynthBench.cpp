// The synthesizer lookup tables: build time of the fraction table and of its
// bucket index, and the memory they hold and need at the peak of a build.
#include "acquisition/SynthesizerBase.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Heap bytes in use and the highest mark since the last reset.
std::atomic<long long> gInUse{0};
std::atomic<long long> gPeak{0};

void Count(long long delta)
{
    const long long now = gInUse += delta;
    long long peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void ResetPeak() { gPeak = gInUse.load(); }

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

void operator delete(void* p) noexcept
{
    if (p) {
        Count(-static_cast<long long>(malloc_usable_size(p)));
        std::free(p);
    }
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr double kMB = 1024.0 * 1024.0;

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
        const long long before = gInUse.load();
        ResetPeak();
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

BENCHMARK(BM_BuildFractionTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAddressTable)->Unit(benchmark::kMillisecond);

} // namespace
