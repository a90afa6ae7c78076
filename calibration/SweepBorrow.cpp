#include "calibration/SweepBorrow.h"

#include "acquisition/Scanner.h"
#include "model/FPoint.h"
#include "model/Range.h"

#include <algorithm>
#include <compare>
#include <numeric>
#include <vector>

namespace zl {

TSweepBorrow::TSweepBorrow(TScanner& scanner, SweepHolder holder)
    : ownHold_(std::in_place, holder), scanner_(scanner), savedSweepDone_(std::move(scanner.OnSweepDone))
{
    Park();
}

TSweepBorrow::TSweepBorrow(TScanner& scanner, const TSweepHold&)
    : scanner_(scanner), savedSweepDone_(std::move(scanner.OnSweepDone))
{
    Park();
}

void TSweepBorrow::Park()
{
    // A procedure inside another's hold (the spur search's recalibration)
    // gives the sweep back still lent.
    wasLent_ = scanner_.Lent();
    atPassEnd_ = scanner_.LendAtPassEnd();
    scanner_.SetLent(true);
    scanner_.OnSweepDone = nullptr;
    scanner_.StopSweep();
    for (TFObject* member : scanner_.Members())
        if (auto* range = dynamic_cast<TRange*>(member)) {
            if (range->Enabled())
                parked_.push_back(range);
            range->SetEnabled(false);
        }
    // A procedure may plan a user's range anew (the frequency offset
    // adjustment stores its value): its traces must not read that plan's
    // unmeasured points until the sweep has measured them.
    KeepMeasured();
}

void TSweepBorrow::KeepMeasured()
{
    for (TRange* range : parked_) {
        TKeptRange& kept = kept_.emplace_back(TKeptRange{range, {}});
        kept.points.reserve(static_cast<size_t>(range->PointCount()));
        for (int i = 0; i < range->PointCount(); ++i) {
            const TFPoint& p = *range->Point(i);
            kept.points.push_back({p.Frequency, p.Power, p.AbsValue, p.MeasuredSParam, p.SParam, p.RefValue, p.PowerLevel,
                                   p.Reading, p.HasReading});
        }
    }
}

namespace {

struct TStimulus {
    double frequency;
    double power;
    auto operator<=>(const TStimulus&) const = default;
};

} // namespace

void TSweepBorrow::PutBack(TFPoint& p, const TMeasured& m)
{
    p.AbsValue = m.absValue;
    p.MeasuredSParam = m.measuredSParam;
    p.SParam = m.sParam;
    p.RefValue = m.refValue;
    p.PowerLevel = m.powerLevel;
    p.Reading = m.reading;
    p.HasReading = m.hasReading;
}

// A range planned anew gets back, at each point, what was measured at that
// point's frequency and level, whatever else the plan changed; a point new to
// the plan waits for a pass. Equal frequencies (a power sweep's, overlapping
// segments') pair in their order. True when the points stand as they were lent.
bool TSweepBorrow::RestoreMeasured(TRange& range, const std::vector<TMeasured>& kept)
{
    const auto stimulus = [](const auto& p) { return TStimulus{p.frequency, p.power}; };
    const auto pointStimulus = [&range](int i) { return TStimulus{range.Point(i)->Frequency, range.Point(i)->Power}; };
    const int n = range.PointCount();
    // Mostly the points stand as they stood.
    bool same = n == static_cast<int>(kept.size());
    for (int i = 0; same && i < n; ++i)
        same = pointStimulus(i) == stimulus(kept[static_cast<size_t>(i)]);
    if (same) {
        for (int i = 0; i < n; ++i)
            PutBack(*range.Point(i), kept[static_cast<size_t>(i)]);
        return true;
    }
    // Otherwise by stimulus; each run of equal ones handed out in order.
    std::vector<size_t> order(kept.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return stimulus(kept[a]) < stimulus(kept[b]); });
    std::vector<size_t> handedOut(order.size(), 0);
    for (int i = 0; i < n; ++i) {
        const TStimulus wanted = pointStimulus(i);
        const auto run = std::lower_bound(order.begin(), order.end(), wanted,
                                          [&](size_t k, const TStimulus& s) { return stimulus(kept[k]) < s; });
        const size_t first = static_cast<size_t>(run - order.begin());
        if (first == order.size())
            continue;
        const size_t next = first + handedOut[first];
        if (next == order.size() || stimulus(kept[order[next]]) != wanted)
            continue;
        ++handedOut[first];
        PutBack(*range.Point(i), kept[order[next]]);
    }
    return false;
}

void TSweepBorrow::GiveBackMeasured()
{
    const TMembers& members = scanner_.Members();
    for (const TKeptRange& kept : kept_) {
        // A range freed meanwhile keeps nothing.
        if (std::find(members.begin(), members.end(), kept.range) == members.end())
            continue;
        TRange& range = *kept.range;
        const bool asLent = RestoreMeasured(range, kept.points);
        // A range planned anew meanwhile (an adjustment stored its value):
        // its traces follow the points given back, each value at its own
        // point, before anything else reads them (a held sweep sends none).
        // Points neither moved nor planned anew are what the traces read.
        try {
            if (asLent)
                range.RaiseHeldPointsChange();
            else
                range.RaisePointsChange();
        } catch (...) {
        }
    }
}

TSweepBorrow::~TSweepBorrow()
{
    // Each step runs whatever the one before it did: the user's sweep must come back.
    try {
        scanner_.StopSweep();
    } catch (...) {
    }
    for (TRange* range : own_)
        TFObject::Destroy(range);
    const TMembers& members = scanner_.Members();
    for (TRange* range : parked_)
        // A parked range freed meanwhile (the channels went) is not touched.
        if (std::find(members.begin(), members.end(), range) != members.end())
            range->SetEnabled(true);
    GiveBackMeasured();
    try {
        scanner_.RebuildScanList();
    } catch (...) {
    }
    scanner_.OnSweepDone = std::move(savedSweepDone_);
    scanner_.SetLent(wasLent_);
    try {
        scanner_.GiveBack(atPassEnd_);
    } catch (...) {
    }
}

TRange& TSweepBorrow::AddRange(const TSegments& segments, const RangeParam& params)
{
    auto* range = TFObject::Create<TRange>(&scanner_);
    own_.push_back(range);
    range->ApplyParams(true, segments, params);
    range->SetUserCorrection(false);
    range->SetEnabled(true);
    scanner_.RebuildScanList();
    return *range;
}

} // namespace zl
