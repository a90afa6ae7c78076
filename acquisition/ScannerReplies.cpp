#include "acquisition/Scanner.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerCalibrator.h"
#include "model/CalibratorServices.h"
#include "model/Range.h"
#include "model/ReceiverIndices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// The reply records of the running pass become point data of the ranges.
namespace zl {

namespace {

struct Receivers {
    int a = kReflectionReceiver;
    int b = kTransmissionReceiver;
    int r = kReferenceReceiver;
};

// The device's receiver indices, when they name three different values of a reply.
Receivers DeviceReceivers()
{
    Receivers rx;
    if (!Device)
        return rx;
    const int a = Device->ReflectionReceiver, b = Device->TransmissionReceiver, r = Device->ReferenceReceiver;
    auto valid = [](int i) { return i >= 0 && i < 3; };
    if (valid(a) && valid(b) && valid(r) && a != b && a != r && b != r)
        rx = {a, b, r};
    return rx;
}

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

    const Receivers rx = DeviceReceivers();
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
    const bool fom = range->Params().FOMState;
    const TCorrectionPoint at{point->Frequency, range, i};

    // Ratios to the reference receiver; the frequency-offset mode has no
    // common reference, so magnitudes stand in and the factory terms do not apply.
    std::array<TComplex, 3> s{};
    if (fom) {
        s[rx.a] = std::abs(v[rx.a]);
        s[rx.b] = std::abs(v[rx.b]);
    } else {
        s[rx.a] = SmithDivide(v[rx.a], v[rx.r]);
        s[rx.b] = SmithDivide(v[rx.b], v[rx.r]);
        if (ScannerCalibrator)
            ScannerCalibrator->ApplySystemCorrection(rx.a, s[rx.a], s[rx.b], rx.b, at);
    }
    std::array<TComplex, 3> user = s;
    std::array<TComplex, 3> m{std::abs(v[0]), std::abs(v[1]), std::abs(v[2])};
    if (ScannerCalibrator) {
        ScannerCalibrator->ApplyUserCorrection(rx.a, user[rx.a], user[rx.b], rx.b, at);
        ScannerCalibrator->ApplyReceiverCorrection(rx.a, m[rx.a], m[rx.r], rx.r, m[rx.b], rx.b, at);
    }

    const bool corrected = range->UserCorrection;
    const int port[2] = {rx.a, rx.b};
    for (int k = 0; k < 2; ++k) {
        const int x = port[k];
        const TComplex absValue = corrected ? m[x] : TComplex(std::abs(v[x]));
        const TComplex sValue = corrected ? user[x] : s[x];
        range->SetPointAbsValue(k, i, range->AverageValue(point->AbsValue[k], absValue));
        // The average is of what was measured; the fixture simulation of the
        // point is applied to it afresh (ProcessPoint).
        range->SetPointSParam(k, i, range->AverageValue(point->MeasuredSParam[k], sValue));
    }
    const TComplex refValue = corrected ? m[rx.r] : TComplex(std::abs(v[rx.r]));
    range->SetPointRefValue(i, range->AverageValue(point->RefValue, refValue));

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
