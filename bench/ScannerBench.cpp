// The sweep path. Demo throughput with pacing off: a whole pass of records
// through the writer thread, the emulated instrument, the reader thread and
// the reply processing. The decode cost per point reply, and per reply of a
// whole pass processed in one batch, without threads, also with averaging and
// de-embedding on.
#include "acquisition/Device.h"
#include "acquisition/EmulationBackend.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthPointPlanner.h"
#include "acquisition/SynthesizerBase.h"
#include "acquisition/SynthesizerZL2650.h"
#include "bench/BenchDir.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zl;

constexpr UsbIds kLoaderIds{0x1209, 0x2650, 0x0100};
constexpr UsbIds kAppIds{0x1209, 0x2650, 0x0101};

// A range of `points` points over the whole band, enabled, in `scanner`.
TRange* MakeRange(TScanner& scanner, int points)
{
    auto* range = TFObject::Create<TRange>(&scanner);
    range->SetPoints(points);
    range->SetEnabled(true);
    return range;
}

// The demo instrument on the link threads, with the synthesizer's plan.
struct DemoChain {
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper; // pacing off: the writer's sleeps return at once
    TDevice device{true};
    TEmulationBackend emulation{loop, sleeper, kLoaderIds, kAppIds};
    TSynthesizerBase tables;
    FOwned<TSynthesizerZL2650> synth = CreateOwned<TSynthesizerZL2650>(nullptr);
    std::unique_ptr<TSynthPointPlanner> planner;
    std::unique_ptr<ScopedPointPlanner> installed;
    TScannerModule module{loop, sleeper};
    int sweeps = 0;

    DemoChain()
    {
        Device = &device;
        UsbBackend = &emulation;
        SynthesizerBase = &tables;
        SynthesizerZL2650 = synth.get();
        PrepareFrequencyPlan();
        planner = std::make_unique<TSynthPointPlanner>(*synth);
        installed = std::make_unique<ScopedPointPlanner>(planner.get());
        module.DataModuleCreate();
        module.Scanner->OnSweepDone = [this](TFObject*) { ++sweeps; };
    }
    ~DemoChain()
    {
        module.DataModuleDestroy();
        installed.reset();
        SynthesizerZL2650 = nullptr;
        SynthesizerBase = nullptr;
        UsbBackend = nullptr;
        Device = nullptr;
    }
    void Connect()
    {
        module.Scanner->Connect();
        loop.PumpFor(1000);
        if (!module.Scanner->Connected())
            throw std::runtime_error("the emulated instrument did not come up");
    }
    void Sweep()
    {
        const int before = sweeps;
        module.Scanner->StartSweep(0);
        if (!loop.PumpUntil([&] { return sweeps > before; }, 120000))
            throw std::runtime_error("the sweep did not end");
    }
};

void BM_DemoThroughput(benchmark::State& state)
{
    DemoChain chain;
    MakeRange(*chain.module.Scanner, static_cast<int>(state.range(0)));
    chain.Connect();
    const size_t records = chain.module.Scanner->ScanList()[0].Commands.size();
    for (auto _ : state)
        chain.Sweep();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
    state.counters["records"] = static_cast<double>(records);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoThroughput)->Arg(201)->Arg(1601)->Arg(10001)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sequencer on a scripted link: no threads, replies handed over directly.
struct ScriptedChain {
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    TDevice device{false};
    TFakeScannerLink* link = nullptr;
    FOwned<TScanner> scanner;

    ScriptedChain()
    {
        Device = &device;
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [this] {
            auto made = std::make_unique<TFakeScannerLink>();
            link = made.get();
            return made;
        });
    }
    ~ScriptedChain()
    {
        scanner.reset();
        Device = nullptr;
    }
    static std::vector<TCmdReply> PassReplies(int points)
    {
        std::vector<TCmdReply> replies;
        for (int i = 0; i < points; ++i)
            replies.push_back(MakePointReply(static_cast<uint16_t>(i),
                                             {TComplex(0.5 + 1e-4 * i, 0.25), TComplex(0.01, -0.02), TComplex(1, 0.1)}));
        replies.push_back(MakeReply(CmdCode::EndOfPass));
        return replies;
    }
};

void BM_DecodePointReply(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    ScriptedChain chain;
    TRange* range = MakeRange(*chain.scanner, points);
    range->SetAverageEnabled(state.range(1) != 0);
    chain.scanner->Connect();
    chain.scanner->StartSweep(0);
    std::vector<TCmdReply> replies = ScriptedChain::PassReplies(points);
    replies.pop_back();
    for (auto _ : state)
        for (const TCmdReply& r : replies)
            benchmark::DoNotOptimize(chain.scanner->DecodeReply(r));
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_DecodePointReply)->Args({1601, 0})->Args({1601, 1})->Args({10001, 0});

// Times the processing of one whole pass of the chain's range, its replies
// delivered in one batch.
void TimePassInOneBatch(benchmark::State& state, ScriptedChain& chain, int points)
{
    chain.scanner->Connect();
    const std::vector<TCmdReply> replies = ScriptedChain::PassReplies(points);
    for (auto _ : state) {
        state.PauseTiming();
        chain.link->sent.clear();
        chain.scanner->StartSweep(0);
        for (const TCmdReply& r : replies)
            chain.link->Push(r);
        state.ResumeTiming();
        chain.link->Deliver();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}

void BM_ProcessPassInOneBatch(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    ScriptedChain chain;
    MakeRange(*chain.scanner, points);
    TimePassInOneBatch(state, chain, points);
}
BENCHMARK(BM_ProcessPassInOneBatch)->Arg(1601)->Arg(10001)->Unit(benchmark::kMicrosecond);

// A lossy, slightly mismatched line of 201 frequencies over the band.
std::string WriteLine(const bench::BenchDir& dir)
{
    const std::string path = dir.path + "line.s2p";
    std::ofstream out(path);
    out << "# MHz S RI R 50\n";
    char line[256];
    for (int i = 0; i <= 200; ++i) {
        const double f = 0.3 + i * 6.5;
        const TComplex t = std::polar(0.95 - f / 30000, -f / 150);
        const TComplex r = std::polar(0.05, f / 300);
        std::snprintf(line, sizeof line, "%.9g %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g\n", f, r.real(),
                      r.imag(), t.real(), t.imag(), t.real(), t.imag(), r.real(), r.imag());
        out << line;
    }
    return path;
}

// The pass of BM_ProcessPassInOneBatch on a range that averages 4 passes
// and de-embeds a network at both ports.
void BM_ProcessAveragedDeembeddedPass(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    bench::BenchDir dir;
    const std::string line = WriteLine(dir);
    ScriptedChain chain;
    TRange* range = MakeRange(*chain.scanner, points);
    for (int port = 0; port < 2; ++port) {
        range->LoadDeembeddingFile(port, line);
        range->SetDeembedding(port, true);
    }
    range->SetAverageFactor(4);
    range->SetAverageEnabled(true);
    if (!range->DeembActive)
        state.SkipWithError("de-embedding not active");
    TimePassInOneBatch(state, chain, points);
}
BENCHMARK(BM_ProcessAveragedDeembeddedPass)->Arg(10001)->Unit(benchmark::kMicrosecond);

} // namespace
