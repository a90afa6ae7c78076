#include "calibration/SweepBorrow.h"

#include "acquisition/Scanner.h"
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
