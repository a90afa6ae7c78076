#include "calibration/SweepBorrow.h"

#include "acquisition/Scanner.h"
#include "model/FPoint.h"
#include "model/Range.h"

#include <algorithm>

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
            kept.points.push_back(
                {p.Frequency, p.AbsValue, p.MeasuredSParam, p.SParam, p.RefValue, p.PowerLevel, p.Reading, p.HasReading});
        }
    }
}

// A range planned anew over other frequencies, or freed, keeps nothing.
void TSweepBorrow::RestoreMeasured()
{
    const TMembers& members = scanner_.Members();
    for (const TKeptRange& kept : kept_) {
        TRange* range = kept.range;
        if (std::find(members.begin(), members.end(), range) == members.end() ||
            range->PointCount() != static_cast<int>(kept.points.size()))
            continue;
        bool same = true;
        for (int i = 0; same && i < range->PointCount(); ++i)
            same = range->Point(i)->Frequency == kept.points[static_cast<size_t>(i)].frequency;
        if (!same)
            continue;
        for (int i = 0; i < range->PointCount(); ++i) {
            TFPoint& p = *range->Point(i);
            const TMeasured& m = kept.points[static_cast<size_t>(i)];
            p.AbsValue = m.absValue;
            p.MeasuredSParam = m.measuredSParam;
            p.SParam = m.sParam;
            p.RefValue = m.refValue;
            p.PowerLevel = m.powerLevel;
            p.Reading = m.reading;
            p.HasReading = m.hasReading;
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
    RestoreMeasured();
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
