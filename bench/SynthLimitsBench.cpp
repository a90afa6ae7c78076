// The state recall and the preset with the synthesizer values at the edges
// of what they load to, beside the defaults: every value a state file can
// hold must plan about as fast as the defaults do.
//   Recall  RecallState in service mode of four channels of 10001 points
//           (0.3 to 1300 MHz) whose file carries the values in "Synth2650";
//   Preset  the main window's preset in user mode, which keeps the values:
//           four channels of 201 points planned with them.
// The label names the values; "missing" counts the points of the four
// channels that could not be planned.
#include "acquisition/SynthesizerZL2650.h"
#include "bench/BenchApp.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "traces/RangeView.h"
#include "ui/ChannelLayout.h"
#include "ui/MainFrm.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

namespace {

using namespace zl;

constexpr int kPoints = 10001;

// The keys of "Synth2650" that differ from the defaults.
struct Values {
    const char* label;
    const char* keys;
    void (*apply)(TSynthParams&);
};

const Values kCases[] = {
    {"defaults", "", [](TSynthParams&) {}},
    {"IF 3 MHz (lowest)", "IntermediateFreq=3\r\n", [](TSynthParams& s) { s.IntermediateFreq = 3; }},
    {"IF 10 MHz", "IntermediateFreq=10\r\n", [](TSynthParams& s) { s.IntermediateFreq = 10; }},
    {"IF 100 MHz (highest)", "IntermediateFreq=100\r\n", [](TSynthParams& s) { s.IntermediateFreq = 100; }},
    {"reference 10 MHz (lowest)", "ReferenceFreq=10\r\n", [](TSynthParams& s) { s.ReferenceFreq = 10; }},
    {"reference 100 MHz (highest)", "ReferenceFreq=100\r\n", [](TSynthParams& s) { s.ReferenceFreq = 100; }},
    {"tolerances 0.1 Hz (lowest)", "MinStep=1e-7\r\nIFAccuracy=1e-7\r\n",
     [](TSynthParams& s) { s.MinStep = s.IFAccuracy = 1e-7; }},
    {"tolerances 1 MHz (highest)", "MinStep=1\r\nIFAccuracy=1\r\n",
     [](TSynthParams& s) { s.MinStep = s.IFAccuracy = 1; }},
    {"all lowest", "IntermediateFreq=3\r\nReferenceFreq=10\r\nMinStep=1e-7\r\nIFAccuracy=1e-7\r\n",
     [](TSynthParams& s) {
         s.IntermediateFreq = 3;
         s.ReferenceFreq = 10;
         s.MinStep = s.IFAccuracy = 1e-7;
     }},
    {"all highest", "IntermediateFreq=100\r\nReferenceFreq=100\r\nMinStep=1\r\nIFAccuracy=1\r\n",
     [](TSynthParams& s) {
         s.IntermediateFreq = 100;
         s.ReferenceFreq = 100;
         s.MinStep = s.IFAccuracy = 1;
     }},
};
constexpr int kCaseCount = static_cast<int>(std::size(kCases));

struct Setup : bench::BenchApp {
    std::string fourChannels; // a saved state of four 10001-point channels

    Setup()
    {
        MainFrm->SetChannelLayout(5);
        MainFrm->SetChannelCount(4);
        for (int c = 0; c < kChannelSlots; ++c)
            MainFrm->GetView(c)->Range().SetPoints(kPoints);
        MainFrm->SaveState("four");
        fourChannels = ReadFileBytes(home.path + "State/four.cfg");
    }
};

Setup& Environment()
{
    static Setup setup;
    return setup;
}

// Planned and missing points of the four channels.
void CountPoints(benchmark::State& state)
{
    int planned = 0, missing = 0;
    for (int c = 0; c < kChannelSlots; ++c) {
        const TRange& range = MainFrm->GetView(c)->Range();
        planned += range.PointCount();
        missing += range.Params().NPoints - range.PointCount();
    }
    state.counters["points"] = planned;
    state.counters["missing"] = missing;
}

void BM_Recall(benchmark::State& state)
{
    Setup& setup = Environment();
    const Values& values = kCases[state.range(0)];
    SetModeFlags({.service = true});
    // A second section of the name wins: the values of the case, the rest defaults.
    WriteFileAtomic(DataSubfolder("State", true) + "case.cfg",
                    setup.fourChannels + "[Synth2650]\r\n" + values.keys + "\r\n");
    for (auto _ : state)
        MainFrm->RecallState("case");
    CountPoints(state);
    state.SetLabel(values.label);
    SynthesizerZL2650->Preset();
}

void BM_Preset(benchmark::State& state)
{
    Environment();
    const Values& values = kCases[state.range(0)];
    SetModeFlags({});
    SynthesizerZL2650->SetSynthDefaults();
    values.apply(*SynthesizerZL2650);
    SynthesizerZL2650->ValidateSettings();
    SynthesizerZL2650->ApplySettings();
    // Every channel is planned again, shown or not.
    for (auto _ : state)
        MainFrm->Preset();
    CountPoints(state);
    state.SetLabel(values.label);
    SynthesizerZL2650->SetSynthDefaults();
    SynthesizerZL2650->ApplySettings();
}

BENCHMARK(BM_Recall)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preset)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMillisecond);

} // namespace
