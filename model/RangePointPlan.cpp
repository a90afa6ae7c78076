// The point plan of a range: which points each sweep type asks for, and
// their synthesizer settings from the point planner.
#include "model/PointPlanner.h"
#include "model/Range.h"
#include "platform/BusyCursor.h"
#include "platform/ProgramClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zl {

namespace {

// Keeps FailedPoints: one entry per run of points that could not be
// planned, the index of the last point created before the run (-1 when the
// run starts the sweep).
class GapRecorder {
public:
    explicit GapRecorder(TRange& range) : range_(range) {}
    void Planned(bool ok)
    {
        if (!ok && !previousFailed_)
            range_.FailedPoints.push_back(range_.PointCount() - 1);
        previousFailed_ = !ok;
    }

private:
    TRange& range_;
    bool previousFailed_ = false;
};

// The fixed grid of the power calibration, MHz.
double CalibrationGridFrequency(int i)
{
    if (i < 14)
        return 0.3 + 0.05 * i;
    if (i < 34)
        return 1.0 + 0.1 * (i - 14);
    if (i < 131)
        return 3.0 + 1.0 * (i - 34);
    if (i < 231)
        return 100.0 + 2.0 * (i - 131);
    return 300.0 + 5.0 * (i - 231);
}

// Whether holding the ports of stimulus f within the limits moves either.
bool PortsPastLimits(const TRange& range, double f)
{
    for (int port = 0; port < 2; ++port)
        if (range.AdjustedPortFrequency(port, f, TPortReach::AsAdjusted) !=
            range.AdjustedPortFrequency(port, f, TPortReach::HeldToLimits))
            return true;
    return false;
}

// Searches the settings of a point that must exist where possible: starting
// at `base` with the IF accuracy, each failed attempt widens the accuracy by
// 10 % and moves the point by the widening (towards `sign`), so a point that
// plans at once stays exactly at `base`. Gives up after kMaxWidenings.
// Where an adjustment takes a port past the limits and nothing plans there,
// the same attempt is made with the ports held at the limits, so the point
// keeps its place: moving it would take the ports further out, or inwards
// until they come back, by as much as the adjustment.
bool SearchPointSettings(const TRange& range, double base, double sign, double& frequency, TPointSettings& settings,
                         TPortReach& reach)
{
    const double initial = TRange::GetIFAccuracy();
    const bool past = PortsPastLimits(range, base);
    double accuracy = initial;
    for (int widening = 0; widening <= TRange::kMaxWidenings; ++widening) {
        frequency = base + sign * (accuracy - initial);
        for (const TPortReach r : {TPortReach::AsAdjusted, TPortReach::HeldToLimits}) {
            if (r == TPortReach::HeldToLimits && !past)
                break;
            double planned;
            if (range.PlanPointSettings(frequency, accuracy, r, planned, settings)) {
                reach = r;
                return true;
            }
        }
        accuracy *= 1.1;
    }
    return false;
}

// Where the two ports of a point work under the settings `s`: what its
// source level and its receiver go by, which the synthesizer settings alone
// do not tell.
std::array<double, 2> PortFrequencies(const RangeParam& s, const TFPoint& p)
{
    return {TRange::AdjustedPortFrequency(s, 0, p.Frequency, p.Reach),
            TRange::AdjustedPortFrequency(s, 1, p.Frequency, p.Reach)};
}

// Where a point was measured and what it measured.
struct KeptPoint {
    double frequency;
    double power;
    TPointSettings settings;
    TPortReach reach;
    std::array<double, 2> ports;
    std::array<TComplex, 2> absValue;
    std::array<TComplex, 2> measuredSParam;
    TComplex refValue;
    double powerLevel;
    TPointReading reading;
    bool hasReading;
};

bool Measured(const TFPoint& p)
{
    return std::abs(p.MeasuredSParam[0]) > kFreshPointValue || std::abs(p.MeasuredSParam[1]) > kFreshPointValue;
}

int PlannedPoints(const RangeParam& p) { return std::clamp(p.NPoints, kMinPoints, kMaxPoints); }

void BuildPowerSweep(TRange& range)
{
    const RangeParam& p = range.Params();
    GapRecorder gaps(range);
    double cw;
    TPointSettings settings;
    TPortReach reach = TPortReach::AsAdjusted;
    const bool ok = SearchPointSettings(range, p.FixedFreq, +1, cw, settings, reach);
    gaps.Planned(ok);
    if (!ok)
        return;
    const int n = PlannedPoints(p);
    for (int i = 0; i < n; ++i) {
        const double power = std::clamp(p.MinPower + (p.MaxPower - p.MinPower) / (n - 1) * i, kMinSourcePower,
                                        kMaxSourcePower);
        range.AddPoint(cw, power, p.CommonIFBW, settings)->Reach = reach;
    }
}

void BuildSegmentSweep(TRange& range)
{
    const RangeParam& p = range.Params();
    const TSegments& segments = range.Segments();
    if (segments.empty())
        return;
    GapRecorder gaps(range);
    const double resolution = TRange::GetFrequencyResolution();
    TPointSettings settings;
    for (size_t s = 0; s < segments.size(); ++s) {
        const Segment& segment = segments[s];
        const int32_t ifbw = p.SegmentListIFBW ? segment.IFBW : p.CommonIFBW;
        const double power = p.SegmentListPower ? segment.Power : p.OutputPower;
        for (int k = 0; k < segment.Points; ++k) {
            double f;
            bool ok;
            TPortReach reach = TPortReach::AsAdjusted;
            if (s == 0 && k == 0) {
                ok = SearchPointSettings(range, segment.Start, +1, f, settings, reach);
            } else {
                f = segment.Points == 1 ? segment.Start
                                        : segment.Start + k * (segment.Stop - segment.Start) / (segment.Points - 1);
                double planned;
                ok = range.PlanPointSettings(f, resolution, reach, planned, settings);
            }
            if (ok)
                range.AddPoint(f, power, ifbw, settings)->Reach = reach;
            gaps.Planned(ok);
        }
    }
}

// LIN, LOG, the calibration grid and any code not known.
void BuildFrequencySweep(TRange& range)
{
    const RangeParam& p = range.Params();
    GapRecorder gaps(range);
    const double resolution = TRange::GetFrequencyResolution();

    // The stop point is searched first and created last.
    double stop;
    TPointSettings stopSettings;
    TPortReach stopReach = TPortReach::AsAdjusted;
    const bool stopOk = SearchPointSettings(range, p.MaxFrequency, +1, stop, stopSettings, stopReach);

    double start;
    TPointSettings settings;
    TPortReach startReach = TPortReach::AsAdjusted;
    const bool startOk = SearchPointSettings(range, p.MinFrequency, -1, start, settings, startReach);
    if (startOk)
        range.AddPoint(start, p.OutputPower, p.CommonIFBW, settings)->Reach = startReach;
    gaps.Planned(startOk);

    const int n = PlannedPoints(p);
    for (int i = 1; i < n - 1; ++i) {
        const double f = range.GetPointFrequency(i);
        double planned;
        const bool ok = range.PlanPointSettings(f, resolution, TPortReach::AsAdjusted, planned, settings);
        if (ok)
            range.AddPoint(f, range.SlopedPower(f), p.CommonIFBW, settings);
        gaps.Planned(ok);
    }

    if (stopOk)
        range.AddPoint(stop, range.SlopedPower(p.MaxFrequency), p.CommonIFBW, stopSettings)->Reach = stopReach;
    gaps.Planned(stopOk);
    range.FOMLastAdjustTime = TimeGetTime();
}

} // namespace

void TRange::Rebuild()
{
    // A plan of 10001 points takes a while.
    const BusyCursorScope busy;
    CurrentPoint = 0;
    averageCount_ = 0;
    const double lower = GetLowerFrequencyLimit();
    const double upper = GetUpperFrequencyLimit();
    params_.MinFrequency = std::min(upper, std::max(params_.MinFrequency, lower));
    params_.MaxFrequency = std::min(upper, std::max(params_.MaxFrequency, lower));
    params_.MinPower = std::min(kMaxSourcePower, std::max(params_.MinPower, kMinSourcePower));
    params_.MaxPower = std::min(kMaxSourcePower, std::max(params_.MaxPower, kMinSourcePower));
    plannedWith_ = params_;

    Clear();
    FailedPoints.clear();
    UpdateFixtureFlags();

    switch (params_.SweepMode) {
    case kSweepPow:
        BuildPowerSweep(*this);
        break;
    case kSweepSegm:
        BuildSegmentSweep(*this);
        break;
    default:
        BuildFrequencySweep(*this);
        break;
    }
}

bool TRange::RebuildKeepingMeasured(TKept kept)
{
    std::vector<KeptPoint> points;
    points.reserve(static_cast<size_t>(PointCount()));
    for (int i = 0; i < PointCount(); ++i)
        if (const TFPoint* p = Point(i))
            points.push_back({p->Frequency, p->Power, p->Settings, p->Reach, PortFrequencies(plannedWith_, *p),
                              p->AbsValue, p->MeasuredSParam, p->RefValue, p->PowerLevel, p->Reading, p->HasReading});
    const int averaged = averageCount_;
    Rebuild();
    if (points.size() != static_cast<size_t>(PointCount()))
        return false;
    for (int i = 0; i < PointCount(); ++i) {
        const TFPoint* p = Point(i);
        const KeptPoint& k = points[static_cast<size_t>(i)];
        // Within the tolerance a set is compared with: a frequency computed
        // from numbers that compare equal stays where it was.
        if (!p || !NearlyEqual(p->Frequency, k.frequency) || p->Settings != k.settings || p->Reach != k.reach ||
            (kept != TKept::PointsAtNewLevels && !NearlyEqual(p->Power, k.power)))
            return false;
        const std::array<double, 2> ports = PortFrequencies(params_, *p);
        if (!NearlyEqual(ports[0], k.ports[0]) || !NearlyEqual(ports[1], k.ports[1]))
            return false;
    }
    for (int i = 0; i < PointCount(); ++i) {
        TFPoint& p = *Point(i);
        const KeptPoint& k = points[static_cast<size_t>(i)];
        p.AbsValue = k.absValue;
        p.MeasuredSParam = k.measuredSParam;
        p.SParam = k.measuredSParam;
        p.RefValue = k.refValue;
        p.PowerLevel = k.powerLevel;
        p.Reading = k.reading;
        p.HasReading = k.hasReading;
        // A point never measured stays as it is: nothing to simulate.
        if (Measured(p))
            ApplyFixture(i);
    }
    if (kept == TKept::Average)
        averageCount_ = averaged;
    return true;
}

void TRange::ReplanForTheSameSweep()
{
    // The scanner's records stay right while every point does. A range
    // out of the sweep holds the points change back, as for the plan events.
    if (!RebuildKeepingMeasured(TKept::Average))
        RaisePlanEvents();
    else
        RaiseOrHoldPointsChange();
}

double TRange::GetPointFrequency(int i) const
{
    const double lo = params_.MinFrequency;
    const double hi = params_.MaxFrequency;
    const int n = PlannedPoints(params_);
    const double t = static_cast<double>(i) / (n - 1);
    double f;
    switch (params_.SweepMode) {
    case kSweepLog:
        // Without a positive span to take the logarithm of, it spreads linearly.
        f = lo > 0 && hi > 0 ? lo * std::exp2(std::log2(hi / lo) * t) : lo + i * (hi - lo) / (n - 1);
        break;
    case kSweepCalGrid:
        f = CalibrationGridFrequency(i);
        break;
    case kSweepPow:
        f = params_.FixedFreq;
        break;
    case kSweepSegm:
        f = lo;
        break;
    default:
        f = lo + i * (hi - lo) / (n - 1);
        break;
    }
    return std::min(GetUpperFrequencyLimit(), std::max(f, GetLowerFrequencyLimit()));
}

bool TRange::PlanPointSettings(double f, double accuracy, TPortReach reach, double& pointFrequency,
                               TPointSettings& settings) const
{
    pointFrequency = f;
    return ActivePointPlanner().PlanPointSettings(*this, f, accuracy, reach, settings);
}

} // namespace zl
