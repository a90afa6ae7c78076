// The synthesizer's service settings from the keys and the dialog: a
// measured reference typed into its key with the correction on, and the
// dialog's Apply, each replanning four 10001-point channels; and the two
// refreshes of the service keys.
#include "acquisition/SweepControl.h"
#include "acquisition/SynthPointPlanner.h"
#include "acquisition/SynthesizerBase.h"
#include "acquisition/SynthesizerForm.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/Range.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/ServiceKeys.h"
#include "ui/keys/ServiceTargets.h"
#include "ui/keys/SoftKeyView.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// Counts what a window would be asked to show.
class CountingView final : public zl::ISoftKeyView {
public:
    void SetKeyCaption(const std::string&, const std::string&) override { ++calls; }
    // The comparison adds 1 for a text and 0 for an empty one, so clearing a sub-caption isn't
    // counted.
    void SetKeySubCaption(const std::string&, const std::string& text) override { calls += text.size() > 0; }
    void SetKeyShortSubCaption(const std::string&, const std::string& text) override { calls += text.size() > 0; }
    void SetKeyChecked(const std::string&, bool) override { ++calls; }
    void SetKeyEnabled(const std::string&, bool) override { ++calls; }
    // Key presses, page changes and menu states do nothing here and leave the count alone.
    void PressKey(const std::string&) override {}
    void CheckKeyByTag(const std::string&, int) override { ++calls; }
    void CheckKeyAt(const std::string&, int) override { ++calls; }
    void CheckNoKey(const std::string&) override { ++calls; }
    void SetTitleSubCaption(const std::string&, const std::string&) override { ++calls; }
    void ShowPage(const std::string&) override {}
    void ReturnFromPage(const std::string&) override {}
    void SetMenuChecked(const std::string&, bool) override {}
    void SetMenuEnabled(const std::string&, bool) override {}
    void SetLabelText(const std::string&, const std::string&) override { ++calls; }
    void SetPanelVisible(const std::string&, bool) override { ++calls; }
    void ArrangeStatusBar() override { ++calls; }
    long calls = 0;
};

// Four 10001-point channels that the synthesizer's changes replan.
class FourChannels final : public zl::ISweepControl {
public:
    // Each range keeps its own defaults except for the point count and the 0.3 to 1300 MHz span.
    // Instrument creates this object only after its planner is installed.
    FourChannels()
    {
        for (auto& range : ranges) {
            range = zl::CreateOwned<zl::TRange>(nullptr);
            zl::RangeParam p;
            zl::TSegments segments;
            range->GetParams(p, segments);
            p.NPoints = 10001;
            p.MinFrequency = 0.3;
            p.MaxFrequency = 1300;
            range->ApplyParams(true, segments, p);
        }
    }
    // No sweep runs in this benchmark, so stopping and starting are empty and the rebuild between
    // them carries the cost.
    void StopSweep() override {}
    void RebuildAllRanges() override
    {
        for (auto& range : ranges)
            range->Rebuild();
    }
    void StartSweep(int) override {}
    std::array<zl::FOwned<zl::TRange>, 4> ranges;
};

// The globals and the keys refer to members of this object, so it must stay in place while they
// are used. The targets and the view are declared before the keys, which are constructed from
// them.
struct Instrument {
    zl::TSynthesizerBase tables;
    zl::FOwned<zl::TSynthesizerZL2650> synth;
    std::unique_ptr<zl::TSynthPointPlanner> planner;
    std::unique_ptr<FourChannels> channels;
    zl::TAppServiceTargets targets{nullptr};
    CountingView view;
    zl::TKeyHandlers handlers;
    zl::TServiceKeys keys{targets, view};

    Instrument()
    {
        // The order matters: the tables are built and published first, then the synthesizer and
        // its channels, then the planner that takes the synthesizer, and last the channels to be
        // planned.
        tables.BuildStartupTable();
        zl::SynthesizerBase = &tables;
        synth = zl::CreateOwned<zl::TSynthesizerZL2650>(nullptr);
        zl::SynthesizerZL2650 = synth.get();
        synth->UpdateChannels();
        planner = std::make_unique<zl::TSynthPointPlanner>(*synth);
        zl::PointPlanner = planner.get();
        channels = std::make_unique<FourChannels>();
        zl::SweepControl = channels.get();
        // Fills the handler table, from which a benchmark fetches a key's action by name.
        keys.Register(handlers);
    }
};

Instrument& Use()
{
    // Built on the first call, which each benchmark makes before its loop, so the set-up isn't
    // timed. Later benchmarks get the same object with whatever settings were left in it.
    static Instrument instrument;
    return instrument;
}

void BM_ReferenceOffsetEntered(benchmark::State& state)
{
    Instrument& i = Use();
    i.synth->SetReferenceCorrectionEnabled(true);
    // The handler is looked up once, so the loop times the entry and not the search by name.
    const auto set = i.handlers.SetValue("btReferenceValueSetValue");
    double offset = 50;
    for (auto _ : state) {
        set(10e6 + offset);
        // The entries alternate between 10,000,050 and 9,999,950, so each pass enters a value
        // different from the one before.
        offset = -offset;
    }
    // The instrument is shared, so the correction is switched off again for the benchmarks that
    // follow.
    i.synth->SetReferenceCorrectionEnabled(false);
    state.counters["points"] = 4 * 10001;
}

void BM_SynthesizerDialogApply(benchmark::State& state)
{
    Instrument& i = Use();
    // The form is read from the synthesizer once, so every pass applies the same values.
    const zl::TSynthesizerForm form = zl::SynthesizerFormOf(*i.synth);
    for (auto _ : state)
        benchmark::DoNotOptimize(zl::ApplySynthesizerForm(form, *i.synth));
    state.counters["points"] = 4 * 10001;
}

void BM_PowerMeterRefresh(benchmark::State& state)
{
    Instrument& i = Use();
    for (auto _ : state)
        i.keys.UpdatePowerMeterButtons();
    // The view's count grows over all passes and is read here, which keeps the counting from being
    // optimized away.
    benchmark::DoNotOptimize(i.view.calls);
}

void BM_RefOffsetRefresh(benchmark::State& state)
{
    Instrument& i = Use();
    for (auto _ : state)
        i.keys.UpdateRefOffsetButtons();
    benchmark::DoNotOptimize(i.view.calls);
}

} // namespace

BENCHMARK(BM_ReferenceOffsetEntered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthesizerDialogApply)->Unit(benchmark::kMillisecond);
// The two refreshes set no unit and so report in the library's default, nanoseconds.
BENCHMARK(BM_PowerMeterRefresh);
BENCHMARK(BM_RefOffsetRefresh);
