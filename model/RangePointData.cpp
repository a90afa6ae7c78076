/*
 * Takes measured values into the points of a range and follows the progress of a sweep.
 * StoreReading keeps the raw reading beside the corrected values, which lets ShowReadingsAnew
 * apply another correction without measuring again. ProcessPoint applies the fixture to a point,
 * times the pass and raises OnPoint, and SweepCompleted counts passes for the average. In power
 * meter mode MeasurePowerMeterPoint fills in power levels instead, and a run of failures stops the
 * sweep.
 */
#include "model/Range.h"

#include "model/ModeFlags.h"
#include "model/SweepServices.h"
#include "platform/ProgramClock.h"
#include "platform/Saturate.h"

#include <algorithm>

// What happens to the points of a range while the instrument sweeps.
namespace zl {

namespace {

bool IsPort(int r)
{
    return r == 0 || r == 1;
}

void Show(TFPoint& p, const TCorrectedReading& shown)
{
    p.AbsValue = shown.AbsValue;
    p.MeasuredSParam = shown.SParam;
    // SParam starts again equal to the measured value; the fixture has to be applied afterwards,
    // as ShowReadingsAnew does at once and ProcessPoint does for a stored reading.
    p.SParam = shown.SParam;
    p.RefValue = shown.RefValue;
}

} // namespace

void TRange::StoreReading(int i, const TPointReading& reading, const TCorrectedReading& shown)
{
    TFPoint* p = Point(i);
    if (!p)
        return;
    p->Reading = reading;
    p->HasReading = true;
    Show(*p, shown);
}

bool TRange::ShowReadingsAnew(const TReadingCorrection& correct)
{
    bool any = false;
    for (int i = 0; i < PointCount(); ++i) {
        TFPoint* p = Point(i);
        // A point without a raw reading has nothing to correct and keeps its values; the result is
        // false when no point had one.
        if (!p || !p->HasReading)
            continue;
        Show(*p, correct(i, *p));
        ApplyFixture(i);
        any = true;
    }
    return any;
}

void TRange::SetPointAbsValue(int receiver, int i, const TComplex& value)
{
    if (TFPoint* p = Point(i); p && IsPort(receiver)) {
        p->AbsValue[static_cast<size_t>(receiver)] = value;
        // The value no longer comes from the stored reading. With the flag left set,
        // ShowReadingsAnew would overwrite it.
        p->HasReading = false;
    }
}

void TRange::SetPointSParam(int parameter, int i, const TComplex& value)
{
    if (TFPoint* p = Point(i); p && IsPort(parameter)) {
        p->MeasuredSParam[static_cast<size_t>(parameter)] = value;
        p->SParam[static_cast<size_t>(parameter)] = value;
        p->HasReading = false;
    }
}

void TRange::SetPointRefValue(int i, const TComplex& value)
{
    if (TFPoint* p = Point(i)) {
        p->RefValue = value;
        p->HasReading = false;
    }
}

void TRange::SetPointPowerLevel(int i, double dbm)
{
    // HasReading stays as it is, since a new correction does not touch the power level.
    if (TFPoint* p = Point(i))
        p->PowerLevel = dbm;
}

double TRange::GetPointPowerLevel(int i) const
{
    const TFPoint* p = Point(i);
    return p ? p->PowerLevel : kPowerNotMeasured;
}

int TRange::GetFailedPoint(int k) const
{
    // k counts gaps, not points. The list itself holds -1 for a gap before the first point, so a
    // result of -1 does not prove that k is out of range.
    if (k < 0 || static_cast<size_t>(k) >= FailedPoints.size())
        return -1;
    return FailedPoints[static_cast<size_t>(k)];
}

void TRange::ProcessPoint(int i)
{
    CurrentPoint = i;
    ApplyFixture(i);
    const int last = PointCount() - 1;
    const uint32_t now = TimeGetTime();
    if (i == 0)
        SweepStartTime = now;
    if (i == last) {
        // The clock is 32 bits wide and wraps: the difference is taken in 32 bits.
        const uint32_t elapsed = now - SaturateCast<uint32_t>(SweepStartTime);
        const int n = SweepTimeCount;
        // Running mean: two passes averaging 100 and a third of 130 give (2 * 100 + 130) / 3 =
        // 110. The count stops at kSweepTimePasses, so later passes keep a fixed weight and the
        // mean still follows a change.
        SweepTime = (n * SweepTime + elapsed) / (n + 1);
        if (n < kSweepTimePasses)
            SweepTimeCount = n + 1;
    }
    if (IsServiceMode())
        TrackReceivedPoints(i);
    if (!busy_)
        Raise(OnPoint, this);
}

void TRange::TrackReceivedPoints(int i)
{
    const int m = PointCount();
    if (i < 0 || i >= m)
        return;
    const size_t count = static_cast<size_t>(m);
    // The flags grow but do not shrink, so the steps below look at the first m and ignore
    // leftovers of a longer sweep.
    if (ReceivedPoints.size() < count)
        ReceivedPoints.assign(count, false);
    if (i == 0)
        std::fill_n(ReceivedPoints.begin(), count, false);
    ReceivedPoints[static_cast<size_t>(i)] = true;
    // Judged when the last point arrives: of five points, 0, 1, 3 and 4 leave flag 2 unset and
    // raise the event. It carries the number of points in the sweep, not of those missed.
    if (i == m - 1 && std::find(ReceivedPoints.begin(), ReceivedPoints.begin() + m, false) != ReceivedPoints.begin() + m)
        Raise(OnMissedPoints, this, m);
}

void TRange::SetPowerMeterMode(bool on)
{
    if (GetModeFlags().demo)
        on = false;
    if (on == PowerMeterMode)
        return;
    // Stopped before the mode flags change, because the scan list in use was built for the old
    // mode.
    if (RangeSweepControl)
        RangeSweepControl->StopSweep();
    if (on) {
        // When the meter does not connect, both flags stay as they were, and the sweep is still
        // rebuilt and started again below.
        if (PowerMeterService && PowerMeterService->Connect()) {
            StepMode = true;
            PowerMeterMode = true;
        }
    } else {
        if (PowerMeterService)
            PowerMeterService->Disconnect();
        StepMode = false;
        PowerMeterMode = false;
    }
    FailedReadings = 0;
    // The scan item still holds the records of the old mode: a point-by-point
    // item has no closing record, so the whole-range pass would never end.
    if (RangeSweepControl) {
        RangeSweepControl->RebuildScanList();
        RangeSweepControl->StartSweep(0);
    }
}

void TRange::MeasurePowerMeterPoint(int i)
{
    double level = kPowerNotMeasured;
    const TBasePoint* point = BasePoint(i);
    // Point frequencies are in MHz and the meter is given Hz: 100 becomes 1e8.
    const bool ok = point && PowerMeterService && PowerMeterService->MeasureDbm(point->Frequency * 1e6, level);
    if (ok) {
        // A level for a point other than the current step is not stored, yet it still ends a run
        // of failures.
        if (i == StepPoint && i < PointCount())
            SetPointPowerLevel(i, level);
        FailedReadings = 0;
    } else {
        ++FailedReadings;
    }
    // Counts failures in a row, since a good reading sets the count to zero. It is cleared here
    // too, so a restarted sweep gets the full number of tries.
    if (FailedReadings >= kFailedReadingsLimit) {
        Raise(OnMissedPoints, this, kFailedReadingsLimit);
        if (RangeSweepControl)
            RangeSweepControl->StopSweep();
        FailedReadings = 0;
    }
}

void TRange::DoStep()
{
    Raise(OnContinue, this);
}

bool TRange::SweepCompleted()
{
    Raise(OnSweepEnd, this);
    if (!params_.AverageEnabled)
        return true;
    // The count stops at the factor: with 3 the results are false, false, true, and true from then
    // on until the count is reset, as Rebuild does.
    if (averageCount_ < params_.AverageFactor)
        ++averageCount_;
    return averageCount_ >= params_.AverageFactor;
}

} // namespace zl
