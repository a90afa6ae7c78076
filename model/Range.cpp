#include "model/Range.h"

#include "model/PointPlanner.h"
#include "model/RangeEdit.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace zl {

namespace {

// The range's members are its points: checking the one final point class
// first spares dynamic_cast's walk of the class tree, which took a third of
// writing a trace's CSV file.
template <typename T>
T* MemberAs(TFObject* member)
{
    if (member && typeid(*member) == typeid(TFPoint))
        return static_cast<TFPoint*>(member);
    return dynamic_cast<T*>(member);
}

void KeepFinite(double& value, double fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}

void KeepFinite(std::array<double, 2>& values, const std::array<double, 2>& fallback)
{
    for (size_t i = 0; i < values.size(); ++i)
        KeepFinite(values[i], fallback[i]);
}

// Limits a set that may come from a file so that nothing in it can break
// the sweep: non-finite values fall back to `current`.
void LimitIncoming(RangeParam& p, const RangeParam& current)
{
    KeepFinite(p.MinFrequency, current.MinFrequency);
    KeepFinite(p.MaxFrequency, current.MaxFrequency);
    KeepFinite(p.CommonDelay, current.CommonDelay);
    KeepFinite(p.OutputPower, current.OutputPower);
    KeepFinite(p.PowerSlope, current.PowerSlope);
    KeepFinite(p.MinPower, current.MinPower);
    KeepFinite(p.MaxPower, current.MaxPower);
    KeepFinite(p.FixedFreq, current.FixedFreq);
    KeepFinite(p.FOMOffset, current.FOMOffset);
    KeepFinite(p.FOMAdjValue, current.FOMAdjValue);
    KeepFinite(p.ZConvValue, current.ZConvValue);
    for (double& z : p.ZConvValue)
        z = std::clamp(z, kMinPortImpedance, kMaxPortImpedance);

    p.NPoints = std::clamp(p.NPoints, kMinPoints, kMaxPoints);
    p.CommonIFBW = std::max(p.CommonIFBW, kMinIFBandwidth);
    p.CommonDelay = std::clamp(p.CommonDelay, 0.0, kMaxMeasDelay);
    for (auto& m : p.FOMMultiplier)
        m = std::clamp(m, -kMaxFomFactor, kMaxFomFactor);
    for (auto& d : p.FOMDivider)
        d = std::clamp(d, 1, kMaxFomFactor);
    p.FOMAdjPort = std::clamp(p.FOMAdjPort, 0, 1);
    // As their setters store them: an adjustment is added past the port's
    // limits, so one no key gives takes the points out of reach.
    const double upper = TRange::GetUpperFrequencyLimit();
    for (double& offset : p.FOMOffset)
        offset = std::clamp(RoundToHertz(offset), -upper, upper);
    for (double& value : p.FOMAdjValue)
        value = std::clamp(RoundToHertz(value), -kMaxFomAdjust, kMaxFomAdjust);
    p.AverageFactor = std::clamp(p.AverageFactor, kMinAverageFactor, kMaxAverageFactor);
}

bool SameDoubles(const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    return NearlyEqual(a[0], b[0]) && NearlyEqual(a[1], b[1]);
}

bool SameFom(const RangeParam& a, const RangeParam& b)
{
    return SameDoubles(a.FOMOffset, b.FOMOffset) && a.FOMMultiplier == b.FOMMultiplier &&
           a.FOMDivider == b.FOMDivider && a.FOMAdjust == b.FOMAdjust && a.FOMAdjPort == b.FOMAdjPort &&
           SameDoubles(a.FOMAdjValue, b.FOMAdjValue) && a.FOMAutoAdjust == b.FOMAutoAdjust &&
           a.FOMAdjPeriod == b.FOMAdjPeriod;
}

bool SameFixture(const RangeParam& a, const RangeParam& b)
{
    return a.ZConvEnabled == b.ZConvEnabled && SameDoubles(a.ZConvValue, b.ZConvValue) &&
           a.DeembEnabled == b.DeembEnabled && a.DeembFile == b.DeembFile && a.EmbEnabled == b.EmbEnabled &&
           a.EmbFile == b.EmbFile;
}

// `value` takes `own` when the two compare equal.
void KeepOwn(double& value, double own)
{
    if (NearlyEqual(value, own))
        value = own;
}

void KeepOwn(std::array<double, 2>& values, const std::array<double, 2>& own)
{
    for (size_t i = 0; i < values.size(); ++i)
        KeepOwn(values[i], own[i]);
}

// A recalled number that compares equal to the range's own is the range's
// own, as a setter given it stores nothing: a number a file rounded to 15
// digits moves no point.
void KeepOwnValues(RangeParam& p, TSegments& segments, const RangeParam& own, const TSegments& ownSegments)
{
    KeepOwn(p.MinFrequency, own.MinFrequency);
    KeepOwn(p.MaxFrequency, own.MaxFrequency);
    KeepOwn(p.CommonDelay, own.CommonDelay);
    KeepOwn(p.OutputPower, own.OutputPower);
    KeepOwn(p.PowerSlope, own.PowerSlope);
    KeepOwn(p.MinPower, own.MinPower);
    KeepOwn(p.MaxPower, own.MaxPower);
    KeepOwn(p.FixedFreq, own.FixedFreq);
    KeepOwn(p.FOMOffset, own.FOMOffset);
    KeepOwn(p.FOMAdjValue, own.FOMAdjValue);
    KeepOwn(p.ZConvValue, own.ZConvValue);
    if (segments.size() != ownSegments.size())
        return;
    for (size_t i = 0; i < segments.size(); ++i) {
        KeepOwn(segments[i].Start, ownSegments[i].Start);
        KeepOwn(segments[i].Stop, ownSegments[i].Stop);
        KeepOwn(segments[i].Delay, ownSegments[i].Delay);
        KeepOwn(segments[i].Power, ownSegments[i].Power);
    }
}

// A segment's IF bandwidth, delay or level differs, position by position.
bool SegmentLevelsDiffer(const TSegments& a, const TSegments& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].IFBW != b[i].IFBW || !NearlyEqual(a[i].Delay, b[i].Delay) || !NearlyEqual(a[i].Power, b[i].Power))
            return true;
    return false;
}

// Restores Busy also when a subscriber throws.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

} // namespace

// ---- Construction and teardown ---------------------------------------------

RangeParam TRange::DefaultParams()
{
    RangeParam p;
    const double lower = GetLowerFrequencyLimit();
    const double upper = GetUpperFrequencyLimit();
    p.MinFrequency = lower;
    p.MaxFrequency = upper;
    p.FixedFreq = (lower + upper) / 2;
    return p;
}

TRange::TRange(TFObject* owner)
    : TFContainer(owner), params_(DefaultParams()), segments_{DefaultSegment(GetLowerFrequencyLimit())}
{
}

TRange::TRange(TFObject* owner, TSegments segments, RangeParam params)
    : TRange(owner, std::move(segments), std::move(params), nullptr)
{
}

TRange::TRange(TFObject* owner, TSegments segments, RangeParam params, const TRange* networksFrom)
    : TFContainer(owner)
{
    LimitIncoming(params, DefaultParams());
    params.CommonDelay = 0.0;
    params.AverageEnabled = false;
    params.AverageFactor = 10;
    NormalizeSegments(segments, GetLowerFrequencyLimit(), GetUpperFrequencyLimit());
    params_ = std::move(params);
    segments_ = std::move(segments);
    if (networksFrom) {
        deembNetwork_ = networksFrom->deembNetwork_;
        embNetwork_ = networksFrom->embNetwork_;
    } else {
        LoadNetworks();
    }
}

TRange::TRange(TFObject* owner, const TRange& source) : TRange(owner, source.segments_, source.params_, &source) {}

TRange::~TRange() = default;

void TRange::RunCreationHooks()
{
    TFContainer::RunCreationHooks();
    Rebuild();
}

void TRange::BeforeDestruction()
{
    SetEnabled(false);
    TSegments().swap(segments_);
    TFContainer::BeforeDestruction();
}

// ---- Parameter set ------------------------------------------------------------

void TRange::GetParams(RangeParam& params, TSegments& segments) const
{
    params = params_;
    segments = segments_;
}

bool TRange::ParamsDiffer(const TSegments& segments, const RangeParam& p) const
{
    const RangeParam& r = params_;
    if (p.SweepMode != r.SweepMode)
        return true;

    switch (r.SweepMode) {
    case kSweepPow:
        if (!NearlyEqual(p.MinPower, r.MinPower) || !NearlyEqual(p.MaxPower, r.MaxPower) ||
            !NearlyEqual(p.FixedFreq, r.FixedFreq) || p.NPoints != r.NPoints || p.CommonIFBW != r.CommonIFBW ||
            !NearlyEqual(p.CommonDelay, r.CommonDelay))
            return true;
        break;
    case kSweepSegm:
        if (segments.size() != segments_.size())
            return true;
        for (size_t i = 0; i < segments.size(); ++i) {
            const Segment& a = segments[i];
            const Segment& b = segments_[i];
            if (!NearlyEqual(a.Start, b.Start) || !NearlyEqual(a.Stop, b.Stop) || a.Points != b.Points ||
                !NearlyEqual(a.Power, b.Power) || a.IFBW != b.IFBW || !NearlyEqual(a.Delay, b.Delay))
                return true;
        }
        if (p.SegmentListIFBW != r.SegmentListIFBW || p.SegmentListPower != r.SegmentListPower ||
            p.SegmentListDelay != r.SegmentListDelay || !NearlyEqual(p.CommonDelay, r.CommonDelay))
            return true;
        // The common values the segments fall back to (a set read from a
        // state file must not lose them).
        if (!r.SegmentListIFBW && p.CommonIFBW != r.CommonIFBW)
            return true;
        if (!r.SegmentListPower && !NearlyEqual(p.OutputPower, r.OutputPower))
            return true;
        break;
    default:
        if (p.NPoints != r.NPoints || p.CommonIFBW != r.CommonIFBW || !NearlyEqual(p.CommonDelay, r.CommonDelay) ||
            !NearlyEqual(p.MinFrequency, r.MinFrequency) || !NearlyEqual(p.MaxFrequency, r.MaxFrequency) ||
            !NearlyEqual(p.OutputPower, r.OutputPower) || !NearlyEqual(p.PowerSlope, r.PowerSlope))
            return true;
        break;
    }

    if (p.FOMState != r.FOMState)
        return true;
    if (r.FOMState && !SameFom(p, r))
        return true;
    if (!SameFixture(p, r))
        return true;
    return p.AverageEnabled != r.AverageEnabled || p.AverageFactor != r.AverageFactor;
}

void TRange::ApplyParams(bool force, TSegments segments, RangeParam params)
{
    ApplySet(force, TReplan::Fresh, std::move(segments), std::move(params));
}

void TRange::ApplySet(bool force, TReplan replan, TSegments segments, RangeParam params)
{
    SweepTime = 0.0;
    SweepTimeCount = 0;
    LimitIncoming(params, params_);
    NormalizeSegments(segments, GetLowerFrequencyLimit(), GetUpperFrequencyLimit());
    if (!force && !ParamsDiffer(segments, params)) {
        // How the table is shown is no part of the sweep: taken as its key
        // takes it, the points kept.
        SetSegmentCenterPriority(params.SegmentCenterPriority);
        return;
    }

    params_ = std::move(params);
    segments_ = std::move(segments);
    LoadNetworks();
    switch (replan) {
    case TReplan::Fresh:
        Rebuild();
        RaisePlanEvents();
        break;
    case TReplan::KeepingPoints:
        RebuildKeepingMeasured(TKept::Points);
        RaisePlanEvents();
        break;
    case TReplan::SameSweep:
        ReplanForTheSameSweep();
        break;
    }
    Raise(OnChange, this);
}

TRange::TRecallEffect TRange::SettersEffect(const TSegments& segments, const RangeParam& p) const
{
    const RangeParam& r = params_;
    TRecallEffect effect;
    // The IF bandwidth, level and slope change the points in place, the
    // delay keeps them through a new plan, averaging restarts: each a plan
    // change, the factor only while averaging is on.
    effect.planChange = p.CommonIFBW != r.CommonIFBW || !NearlyEqual(p.OutputPower, r.OutputPower) ||
                        !NearlyEqual(p.PowerSlope, r.PowerSlope) || !NearlyEqual(p.CommonDelay, r.CommonDelay) ||
                        p.AverageEnabled != r.AverageEnabled ||
                        (p.AverageEnabled && p.AverageFactor != r.AverageFactor);
    // A segment's columns and their switches count only in a segment sweep.
    if (r.SweepMode == kSweepSegm)
        effect.planChange = effect.planChange || p.SegmentListIFBW != r.SegmentListIFBW ||
                            p.SegmentListPower != r.SegmentListPower || p.SegmentListDelay != r.SegmentListDelay ||
                            SegmentLevelsDiffer(segments, segments_);
    effect.restartsAverage = effect.planChange || p.AverageFactor != r.AverageFactor;
    return effect;
}

void TRange::ApplyRecalledSet(TSegments segments, RangeParam params)
{
    LimitIncoming(params, params_);
    KeepOwnValues(params, segments, params_, segments_);
    NormalizeSegments(segments, GetLowerFrequencyLimit(), GetUpperFrequencyLimit());
    // A new sweep type, or the offset mode switched, is a new plan, as from
    // their setters. The mode's other settings keep the points wherever the
    // new plan leaves them and their ports where they were.
    if (params.SweepMode != params_.SweepMode || params.FOMState != params_.FOMState) {
        ApplyParams(true, std::move(segments), std::move(params));
        return;
    }
    // The set is its setters in one step: where every point stays at its
    // frequency (and, in a power sweep, its level), the points keep what
    // they measured, shown through the recalled settings, and a pass is
    // started or armed, and the average restarted, only where one of those
    // setters would do it. A point moved starts them all over.
    const TRecallEffect effect = SettersEffect(segments, params);
    SweepTime = 0.0;
    SweepTimeCount = 0;
    const int averaged = averageCount_;
    params_ = std::move(params);
    segments_ = std::move(segments);
    LoadNetworks();
    if (!RebuildKeepingMeasured(params_.SweepMode == kSweepPow ? TKept::Points : TKept::PointsAtNewLevels)) {
        RaisePlanEvents();
    } else {
        if (!effect.restartsAverage)
            averageCount_ = averaged;
        if (effect.planChange)
            RaisePlanEvents();
        else
            RaiseOrHoldPointsChange();
    }
    Raise(OnChange, this);
}

void TRange::ApplyLoadedTable(TSegments segments, RangeParam params)
{
    LimitIncoming(params, params_);
    NormalizeSegments(segments, GetLowerFrequencyLimit(), GetUpperFrequencyLimit());
    // A table that differs from the segment sweep in force is its segment
    // keys in one step: a column keeps what the points measured, as its key
    // does. The table in force, or another sweep type, goes the plain way.
    if (params_.SweepMode == kSweepSegm && params.SweepMode == kSweepSegm && ParamsDiffer(segments, params))
        ApplyRecalledSet(std::move(segments), std::move(params));
    else
        ApplyParams(false, std::move(segments), std::move(params));
}

bool TRange::SameParams(const TSegments& segments, const RangeParam& p) const
{
    const RangeParam& r = params_;
    if (p.SweepMode != r.SweepMode)
        return false;

    switch (r.SweepMode) {
    case kSweepLin:
    case kSweepLog:
        if (p.NPoints != r.NPoints || p.CommonIFBW != r.CommonIFBW || !NearlyEqual(p.MinFrequency, r.MinFrequency) ||
            !NearlyEqual(p.MaxFrequency, r.MaxFrequency) || !NearlyEqual(p.OutputPower, r.OutputPower) ||
            !NearlyEqual(p.PowerSlope, r.PowerSlope))
            return false;
        break;
    case kSweepSegm:
        if (segments.size() != segments_.size())
            return false;
        for (size_t i = 0; i < segments.size(); ++i) {
            const Segment& a = segments[i];
            const Segment& b = segments_[i];
            if (!NearlyEqual(a.Start, b.Start) || !NearlyEqual(a.Stop, b.Stop) || a.Points != b.Points)
                return false;
            if (r.SegmentListPower && !NearlyEqual(a.Power, b.Power))
                return false;
            if (r.SegmentListIFBW && a.IFBW != b.IFBW)
                return false;
            if (r.SegmentListDelay && !NearlyEqual(a.Delay, b.Delay))
                return false;
        }
        if (!r.SegmentListIFBW && p.CommonIFBW != r.CommonIFBW)
            return false;
        if (!r.SegmentListPower && p.OutputPower != r.OutputPower)
            return false;
        if (!r.SegmentListDelay && p.CommonDelay != r.CommonDelay)
            return false;
        break;
    case kSweepPow:
        if (!NearlyEqual(p.MinPower, r.MinPower) || !NearlyEqual(p.MaxPower, r.MaxPower) ||
            !NearlyEqual(p.FixedFreq, r.FixedFreq) || p.NPoints != r.NPoints || p.CommonIFBW != r.CommonIFBW)
            return false;
        break;
    default:
        break;
    }

    if (p.FOMState != r.FOMState)
        return false;
    if (r.FOMState && !SameFom(p, r))
        return false;
    return SameFixture(p, r);
}

// ---- Points --------------------------------------------------------------------

TFPoint* TRange::Point(int i) const
{
    if (i < 0 || i >= PointCount())
        return nullptr;
    return MemberAs<TFPoint>(Members()[static_cast<size_t>(i)]);
}

TBasePoint* TRange::BasePoint(int i) const
{
    if (i < 0 || i >= PointCount())
        return nullptr;
    return MemberAs<TBasePoint>(Members()[static_cast<size_t>(i)]);
}

TFPoint* TRange::AddPoint(double frequency, double power, int32_t ifbw, const TPointSettings& settings)
{
    return TFObject::Create<TFPoint>(this, frequency, power, ifbw, settings);
}

double TRange::SlopedPower(double frequency) const
{
    return params_.OutputPower + (frequency - params_.MinFrequency) * params_.PowerSlope * 0.001;
}

// ---- Run state and averaging ---------------------------------------------------

void TRange::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    averageCount_ = 0;
}

void TRange::RaisePlanEvents()
{
    if (!enabled_) {
        pointsChangeHeld_ = true;
        return;
    }
    pointsChangeHeld_ = false;
    BusyScope busy(busy_);
    Raise(OnPlanChange, this);
    Raise(OnPointsChange, this);
}

void TRange::RaisePointsChange()
{
    // Hidden channels too: their traces show these points once shown again.
    pointsChangeHeld_ = false;
    BusyScope busy(busy_);
    Raise(OnPointsChange, this);
}

void TRange::RaiseHeldPointsChange()
{
    if (pointsChangeHeld_)
        RaisePointsChange();
}

void TRange::RaiseOrHoldPointsChange()
{
    if (enabled_)
        RaisePointsChange();
    else
        pointsChangeHeld_ = true;
}

void TRange::RaisePlanChangeOnly()
{
    if (!enabled_)
        return;
    BusyScope busy(busy_);
    Raise(OnPlanChange, this);
}

void TRange::SetAverageEnabled(bool on)
{
    if (on == params_.AverageEnabled)
        return;
    params_.AverageEnabled = on;
    averageCount_ = 0;
    RaisePlanChangeOnly();
    Raise(OnChange, this);
}

void TRange::SetAverageFactor(int factor)
{
    factor = std::clamp(factor, kMinAverageFactor, kMaxAverageFactor);
    if (factor == params_.AverageFactor)
        return;
    params_.AverageFactor = factor;
    averageCount_ = 0;
    if (params_.AverageEnabled)
        RaisePlanChangeOnly();
    Raise(OnChange, this);
}

void TRange::SetAverageCount(int count)
{
    averageCount_ = std::clamp(count, 0, params_.AverageFactor);
    if (params_.AverageEnabled)
        RaisePlanChangeOnly();
}

TComplex TRange::AverageValue(const TComplex& previous, const TComplex& value) const
{
    // A fresh point holds kFreshPointValue: its first value is taken as it is.
    if (!params_.AverageEnabled || std::abs(previous) <= kFreshPointValue || std::abs(value) <= kFreshPointValue)
        return value;
    const double n = averageCount_;
    return TComplex((n * previous.real() + value.real()) / (n + 1), (n * previous.imag() + value.imag()) / (n + 1));
}

// ---- Limits ----------------------------------------------------------------------

double TRange::GetLowerFrequencyLimit() { return ActivePointPlanner().LowerFrequencyLimit(); }
double TRange::GetUpperFrequencyLimit() { return ActivePointPlanner().UpperFrequencyLimit(); }
double TRange::GetFrequencyResolution() { return ActivePointPlanner().FrequencyResolution(); }
double TRange::GetIFAccuracy() { return ActivePointPlanner().IFAccuracy(); }
double TRange::GetIntermediateFrequency() { return ActivePointPlanner().IntermediateFrequency(); }

} // namespace zl
