/*
 * Measures how far the mean reference level drops when MirrorIF2 is switched on. Start takes over
 * the scanner, setting aside its sweep handler and the enabled ranges, and sweeps a range of its
 * own. SweepDone takes one normal level, then mirror levels until the drop reaches kPassDb or the
 * sweeps run out, and Finish hands the scanner back.
 */
#include "calibration/IfImageCheck.h"

#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/ServiceSweep.h"
#include "model/Range.h"

#include <algorithm>
#include <cmath>

namespace zl {

// The floor of 1e-9 limits the result to -180 dB and keeps zero away from the logarithm.
double LevelDb(double magnitude) { return 20.0 * std::log10(std::max(magnitude, 1e-9)); }

namespace {

void SetMirror(bool on)
{
    if (SynthesizerZL2650)
        SynthesizerZL2650->MirrorIF2 = on;
}

} // namespace

TIfImageCheck::~TIfImageCheck()
{
    StopTimers();
    if (range_) {
        const TMembers& members = scanner_.Members();
        // The range may already have left the scanner, so its pointer is only compared until it is
        // found among the members.
        if (std::find(members.begin(), members.end(), range_) != members.end())
            TFObject::Destroy(range_);
        range_ = nullptr;
        SetMirror(false);
        scanner_.SetLent(false);
    }
}

void TIfImageCheck::StopTimers()
{
    if (watch_)
        loop_.StopTimer(watch_);
    if (pause_)
        loop_.StopTimer(pause_);
    watch_ = pause_ = 0;
}

void TIfImageCheck::Start()
{
    if (Running())
        return;
    savedSweepDone_ = std::move(scanner_.OnSweepDone);
    // A moved-from function object has no specified value, so the handler is emptied explicitly.
    scanner_.OnSweepDone = nullptr;
    scanner_.SetLent(true);
    scanner_.StopSweep();
    parked_.clear();
    for (TFObject* member : scanner_.Members())
        if (auto* range = dynamic_cast<TRange*>(member)) {
            // Only ranges that were on are noted, so Finish does not switch on those the user had
            // off.
            if (range->Enabled())
                parked_.push_back(range);
            range->SetEnabled(false);
        }
    NormalLevel = MirrorLevel = 0;
    Count = Rechecks = 0;
    range_ = TFObject::Create<TRange>(&scanner_);
    range_->SetUserCorrection(false);
    SetMirror(false);
    Replan();
    // The handler captures this, so the lifetime token turns away a call that comes after the
    // object is gone.
    scanner_.OnSweepDone = [this, alive = lifetime_.Token()](TFObject*) {
        if (!alive.expired())
            SweepDone();
    };
    // The check's sweeps do not wait for the user's trigger.
    scanner_.StartScanItem(0);
    watch_ = loop_.StartTimer(kWatchMs, true, lifetime_.Token(), [this] { Watch(); });
}

void TIfImageCheck::Replan()
{
    RangeParam p = range_->Params();
    p.NPoints = kPoints;
    p.CommonIFBW = kIFBandwidth;
    ReplanRange(scanner_, *range_, p);
}

double TIfImageCheck::MeanReferenceLevel() const
{
    const int n = range_->PointCount();
    if (n == 0)
        return 0;
    // Decibels are averaged, not magnitudes: 1 and 0.01 give 0 and -40 dB, a mean of -20.
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += LevelDb(std::abs(range_->Point(i)->RefValue));
    return sum / n;
}

void TIfImageCheck::Watch()
{
    // Polling notices a lost connection even if no sweep ends; SweepDone then finishes the check
    // without starting another sweep.
    if (Running() && !scanner_.Connected())
        SweepDone();
}

void TIfImageCheck::SweepDone()
{
    if (!Running())
        return;
    if (!scanner_.Connected()) {
        Finish(false);
        return;
    }
    // Count is the number of sweeps measured; the first, with the mirror off, is what the later
    // ones are compared with.
    if (Count == 0) {
        Count = 1;
        NormalLevel = MeanReferenceLevel();
        SetMirror(true);
        // The points are planned again with the mirror IF.
        Replan();
        scanner_.StartScanItem(0);
        return;
    }
    if (Count < kMaxSweeps) {
        ++Count;
        MirrorLevel = MeanReferenceLevel();
        // Levels of -10 dB normal and -50 dB mirrored make a drop of 40 dB.
        if (NormalLevel - MirrorLevel >= kPassDb) {
            Finish(true);
            return;
        }
        scanner_.SendCommandFFFA();
        ++Rechecks;
        pause_ = loop_.StartTimer(kPauseMs, false, lifetime_.Token(), [this] {
            // The timer has fired, so its handle is cleared to keep StopTimers from using it.
            pause_ = 0;
            if (Running() && scanner_.Connected())
                scanner_.StartScanItem(0);
        });
        return;
    }
    // Reached once kMaxSweeps sweeps have been measured without a pass; MirrorLevel keeps the last
    // one's level.
    Finish(true);
}

void TIfImageCheck::Finish(bool sweep)
{
    StopTimers();
    if (sweep)
        scanner_.StopSweep();
    range_->SetEnabled(false);
    TFObject::Destroy(range_);
    range_ = nullptr;
    // The mirror setting affects how points are planned, so it goes off before the parked ranges
    // come back.
    SetMirror(false);
    scanner_.OnSweepDone = std::move(savedSweepDone_);
    savedSweepDone_ = nullptr;
    scanner_.SetLent(false);
    const TMembers& members = scanner_.Members();
    // A parked range may have been removed during the check, so each is looked up before use.
    for (TRange* range : parked_)
        if (std::find(members.begin(), members.end(), range) != members.end()) {
            range->SetEnabled(true);
            // A client may have changed its points while the check swept.
            range->RaiseHeldPointsChange();
        }
    parked_.clear();
    scanner_.RebuildScanList();
    if (sweep)
        scanner_.StartSweep(0);
}

} // namespace zl
