#include "acquisition/Scanner.h"

#include "acquisition/ReadingCorrection.h"
#include "model/CalibratorServices.h"
#include "model/Range.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// The reply records of the running pass become point data of the ranges.
namespace zl {

namespace {

// Logarithms and divisions never see 0: an exact zero becomes 1e-9 + 1e-9 j,
// then an exactly real value gets the imaginary part 1e-9.
TComplex GuardZero(TComplex v)
{
    if (v.real() == 0.0 && v.imag() == 0.0)
        return {1e-9, 1e-9};
    if (v.imag() == 0.0)
        return {v.real(), 1e-9};
    return v;
}

double LevelDb(const TComplex& v)
{
    return 20.0 * std::log10(std::abs(v));
}

} // namespace

int TScanner::DecodeReply(const TCmdReply& reply)
{
    const uint16_t code = reply.Code();
    if (code == CmdCode::Temperature) {
        temperature_ = DecodeTemperature(reply);
        Raise(OnChange, this);
        return 0;
    }
    TRange* range = CurrentRange();
    if (!range || (code != CmdCode::EndOfPass && code >= range->PointCount()))
        return 0;
    lastIndex_ = code;

    if (code == CmdCode::EndOfPass) {
        lastPassMaxA_ = passMaxA_;
        lastPassMaxB_ = passMaxB_;
        passMaxA_ = kNoLevel;
        passMaxB_ = kNoLevel;
        if (lastPassMaxA_ < kOverloadLevel && lastPassMaxB_ < kOverloadLevel && overload_) {
            overload_ = false;
            Raise(OnChange, this);
        }
        return -1;
    }
    if (range->Busy())
        return 1;

    std::array<TComplex, 3> v = DecodeReceiverValues(reply);
    // Bits from the device that are no number leave the point as it was.
    for (const TComplex& x : v)
        if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
            return 1;
    for (TComplex& x : v)
        x = GuardZero(x);

    const TReplyReceivers rx = ReplyReceivers();
    passMaxA_ = std::max(passMaxA_, LevelDb(v[rx.a]));
    passMaxB_ = std::max(passMaxB_, LevelDb(v[rx.b]));
    if ((passMaxA_ > kOverloadLevel || passMaxB_ > kOverloadLevel) && !overload_) {
        overload_ = true;
        Raise(OnChange, this);
    }

    const int i = code;
    TFPoint* point = range->Point(i);
    if (!point)
        return 1;

    // Ratios to the reference receiver; the frequency-offset mode has no
    // common reference, so magnitudes stand in.
    const bool fom = range->Params().FOMState;
    TPointReading reading;
    const int port[2] = {rx.a, rx.b};
    for (size_t k = 0; k < 2; ++k) {
        const TComplex& x = v[port[k]];
        reading.Ratio[k] = fom ? TComplex(std::abs(x)) : SmithDivide(x, v[rx.r]);
        reading.Magnitude[k] = std::abs(x);
    }
    reading.Reference = std::abs(v[rx.r]);
    // The average is of what the receivers read, so that it can be corrected
    // anew whenever the corrections in force change; a point whose values
    // were put there otherwise starts it afresh.
    if (point->HasReading) {
        const TPointReading& before = point->Reading;
        for (size_t k = 0; k < 2; ++k) {
            reading.Ratio[k] = range->AverageValue(before.Ratio[k], reading.Ratio[k]);
            reading.Magnitude[k] = range->AverageValue(before.Magnitude[k], reading.Magnitude[k]);
        }
        reading.Reference = range->AverageValue(before.Reference, reading.Reference);
    }
    // The fixture simulation of the point is applied afresh (ProcessPoint).
    range->StoreReading(i, reading, CorrectReading(*range, i, point->Frequency, reading, rx));
    range->ProcessPoint(i);
    return 1;
}

void TScanner::ProcessReplies()
{
    if (!connected_ || !threads_)
        return;
    // The replies are out of the reader's hands before anything is decoded:
    // decoding may pump messages, and whatever runs then may stop the link.
    std::vector<TCmdReply> batch = std::move(spareBatch_);
    batch.clear();
    if (!threads_->TakeReplies(batch)) {
        spareBatch_ = std::move(batch);
        return;
    }
    const uint64_t epoch = epoch_;
    bool endOfPass = false;
    bool pointSeen = false;
    for (const TCmdReply& reply : batch) {
        // A stop or resync meanwhile: the rest belongs to a pass that no longer runs.
        if (!connected_ || epoch_ != epoch)
            break;
        const int result = DecodeReply(reply);
        endOfPass = endOfPass || result < 0;
        pointSeen = pointSeen || result > 0;
    }
    spareBatch_ = std::move(batch);
    if (!connected_)
        return;

    TRange* range = CurrentRange();
    if (!range)
        return;
    // A point-by-point step acts on the step point's own reply only: the
    // replies to the control records of point 0 can come in a batch of
    // their own, and a step taken on them would restart the step forever.
    const bool stepArrived =
        epoch_ == epoch && range->StepMode && pointSeen && range->StepPoint == lastIndex_;
    if (stepArrived) {
        if (range->PowerMeterMode) {
            range->MeasurePowerMeterPoint(range->StepPoint);
            // The reading pumps messages: the link may be gone, the range with it.
            if (!connected_ || !threads_ || !Listed(range))
                return;
        }
        range->ProcessPoint(range->StepPoint);
    }
    if (!connected_ || !Listed(range))
        return;
    Raise(range->OnDataArrived, this);
    FinishBatch(range, epoch, stepArrived, endOfPass);
}

void TScanner::FinishBatch(TRange* range, uint64_t epoch, bool stepArrived, bool endOfPass)
{
    // After a stop or resync (or another item started meanwhile) the step,
    // pass and item bookkeeping belongs to whoever restarted the sweep.
    if (epoch_ != epoch || CurrentRange() != range)
        return;

    if (range->StepMode) {
        if (!stepArrived)
            return;
        if (range->FailedReadings == 0) {
            ++range->StepPoint;
            if (range->StepPoint >= range->PointCount()) {
                range->StepPoint = 0;
                endOfPass = true;
                BuildRangeCommands(scanList_[static_cast<size_t>(currentItem_)]);
            }
        }
        if (range->StepPoint >= range->PointCount())
            range->StepPoint = 0;
        // After a failed reading the same point is measured again.
        if (!endOfPass && sweeping_ != kSweepIdle)
            range->DoStep();
    }
    if (!endOfPass)
        return;

    if (CalibratorServices && CalibratorServices->FomAdjustBusy()) {
        Raise(OnSweepDone, this);
        return;
    }
    const bool complete = range->SweepCompleted();
    if (epoch_ != epoch || CurrentRange() != range)
        return;
    if (!complete) {
        StartScanItem(currentItem_); // averaging: the same range again
        return;
    }
    // The periodic adjustment that comes due here is part of this sweep: it
    // borrows the sweep and gives it back to this pass end, which goes on.
    const TPassEnd outer = std::exchange(passEnd_, TPassEnd::Open);
    bool adjusting = false;
    try {
        adjusting = range->CheckFOMAutoAdjust();
    } catch (...) {
        // Given back, but nothing will take the next step: it starts over.
        if (std::exchange(passEnd_, outer) == TPassEnd::GivenBack && connected_ && epoch_ == givenBackEpoch_) {
            StopSweep();
            StartSweep(0);
        }
        throw;
    }
    const TPassEnd passEnd = std::exchange(passEnd_, outer);
    if (adjusting || !PassEndGoesOn(range, epoch, passEnd))
        return;
    if (static_cast<size_t>(currentItem_) + 1 < scanList_.size()) {
        StartScanItem(currentItem_ + 1);
        return;
    }
    sweeping_ = kSweepIdle;
    const bool users = !lent_;
    if (users)
        ++completedSweeps_;
    Raise(OnSweepDone, this);
    if (users)
        Raise(OnUserSweepEnd, this);
}

bool TScanner::PassEndGoesOn(const TRange* range, uint64_t epoch, TPassEnd passEnd)
{
    switch (passEnd) {
    case TPassEnd::Open: // nothing borrowed the sweep
        return epoch_ == epoch;
    case TPassEnd::GivenBack: {
        // Stopped or started since it was given back (an ABORt answered as
        // the procedure ended, a lost link): the sweep is whoever's did that.
        if (!connected_ || epoch_ != givenBackEpoch_)
            return false;
        const int item = ItemOf(range);
        if (item < 0) {
            StopSweep();
            StartSweep(0);
            return false;
        }
        currentItem_ = item;
        return true;
    }
    default: // still borrowed
        return false;
    }
}

} // namespace zl
