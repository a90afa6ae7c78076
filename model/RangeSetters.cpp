/*
 * Limits and applies the stimulus settings of a sweep, and derives centre and span from the stored
 * start and stop. Changes to the ranges, the CW frequency, the point count and the sweep type are
 * handed to EditParams, and the common delay goes through ApplySet. IF bandwidth, output level and
 * slope are instead stored in params_ and written into the existing points through ChangeInPlace.
 * The start and stop setters clear a centre-priority flag that the centre and span setters set,
 * separately for frequency and power.
 */
#include "model/Range.h"
#include "model/RangeEdit.h"

#include "model/ModeFlags.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

// The instrument's frequency limits as one reading.
struct FrequencyLimits {
    // The limits are read when the object is built, so one edit calculates with a single
    // consistent set. Build a new one for each edit rather than keeping it.
    double lower = TRange::GetLowerFrequencyLimit();
    double upper = TRange::GetUpperFrequencyLimit();
    double resolution = TRange::GetFrequencyResolution();
    // A NaN would come out as the upper limit, so callers reject non-finite values first.
    double Clamp(double f) const { return std::min(upper, std::max(f, lower)); }
};

// Sweep types whose points follow OutputPower and PowerSlope.
bool IsFrequencySweep(uint8_t mode) { return mode != kSweepSegm && mode != kSweepPow; }

} // namespace

// ---- Frequency sweep -------------------------------------------------------------

void TRange::SetFrequencyRange(double start, double stop)
{
    // Both ends change in one edit, so no plan is made from a new start paired with an old stop.
    EditParams([&](RangeParam& p) {
        p.MinFrequency = start;
        p.MaxFrequency = stop;
    });
}

void TRange::SetPowerRange(double start, double stop)
{
    EditParams([&](RangeParam& p) {
        p.MinPower = start;
        p.MaxPower = stop;
    });
}

void TRange::SetStartFrequency(double v)
{
    if (!std::isfinite(v))
        return;
    centerPriority_ = false;
    const FrequencyLimits limits;
    double start = limits.Clamp(v);
    // A start above the old stop takes the stop with it.
    const double stop = limits.Clamp(std::max(params_.MaxFrequency, start));
    // Neighbouring points must lie at least one resolution step apart, so 201 points need 200
    // steps. A narrower range, say 150 steps, collapses to zero span at the stop frequency.
    if (stop - start < limits.resolution * (params_.NPoints - 1))
        start = stop;
    SetFrequencyRange(start, stop);
}

void TRange::SetStopFrequency(double v)
{
    if (!std::isfinite(v))
        return;
    centerPriority_ = false;
    const FrequencyLimits limits;
    double stop = std::max(limits.lower, std::min(limits.upper, v));
    const double start = std::max(limits.lower, std::min(params_.MinFrequency, stop));
    // The same spacing rule as for the start, but the range collapses onto the start frequency.
    if (stop - start < limits.resolution * (params_.NPoints - 1))
        stop = start;
    SetFrequencyRange(start, stop);
}

void TRange::SetCenterFrequency(double c)
{
    if (!std::isfinite(c))
        return;
    centerPriority_ = true;
    const FrequencyLimits limits;
    c = limits.Clamp(c);
    // The centre is kept and the span shrinks to twice the distance to the nearer limit. With 10
    // left above the centre, a span of 40 becomes 20.
    double span = std::min(GetSpanFrequency(), 2 * std::min(limits.upper - c, c - limits.lower));
    if (span < limits.resolution * (params_.NPoints - 1))
        span = 0.0;
    SetFrequencyRange(c - span / 2, c + span / 2);
}

void TRange::SetSpanFrequency(double s)
{
    if (!std::isfinite(s))
        return;
    centerPriority_ = true;
    const FrequencyLimits limits;
    // Exactly 0 is accepted as a zero span. Other requests below the minimum, negative ones
    // included, are raised to the narrowest span that the present point count can resolve.
    const double minSpan = s == 0.0 ? 0.0 : limits.resolution * (params_.NPoints - 1);
    s = std::min(limits.upper - limits.lower, std::max(s, minSpan));
    // The span is kept and the centre slides inwards until half the span fits on both sides.
    const double c = std::min(limits.upper - s / 2, std::max(GetCenterFrequency(), limits.lower + s / 2));
    SetFrequencyRange(c - s / 2, c + s / 2);
}

void TRange::SetCWFrequency(double f)
{
    if (!std::isfinite(f))
        return;
    f = FrequencyLimits().Clamp(f);
    EditParams([&](RangeParam& p) { p.FixedFreq = f; });
}

void TRange::SetPoints(int n)
{
    n = std::max(kMinPoints, std::min(kMaxPoints, n));
    const double span = GetSpanFrequency();
    const double resolution = GetFrequencyResolution();
    // A zero span is exempt, since its points share one frequency. Otherwise the count drops to
    // fit: 201 points asked for over 150.5 resolution steps become 150. Here the span stays and
    // the points yield, the reverse of the frequency setters.
    if (span != 0.0 && span < resolution * (n - 1)) {
        // The tiny allowance keeps a span of exactly k steps at k points
        // despite the binary representation of both numbers.
        n = std::max(kMinPoints, static_cast<int>(std::floor(span / resolution + 1e-9)));
    }
    EditParams([&](RangeParam& p) { p.NPoints = n; });
}

// ---- Power sweep -------------------------------------------------------------------

void TRange::SetStartPower(double v)
{
    if (!std::isfinite(v))
        return;
    powerCenterPriority_ = false;
    const double minPower = std::min(kMaxSourcePower, std::max(RoundPower(v), kMinSourcePower));
    // A start above the old stop raises the stop to match, so start and stop stay in order.
    const double maxPower = std::min(kMaxSourcePower, std::max(params_.MaxPower, minPower));
    SetPowerRange(minPower, maxPower);
}

void TRange::SetStopPower(double v)
{
    if (!std::isfinite(v))
        return;
    powerCenterPriority_ = false;
    const double maxPower = std::min(kMaxSourcePower, std::max(RoundPower(v), kMinSourcePower));
    const double minPower = std::max(kMinSourcePower, std::min(params_.MinPower, maxPower));
    SetPowerRange(minPower, maxPower);
}

void TRange::SetCenterPower(double c)
{
    if (!std::isfinite(c))
        return;
    powerCenterPriority_ = true;
    c = std::min(kMaxSourcePower, std::max(RoundPower(c), kMinSourcePower));
    // As with frequency, the centre is kept and the span is cut to what fits on the nearer side.
    const double span = std::min(GetSpanPower(), 2 * std::min(kMaxSourcePower - c, c - kMinSourcePower));
    SetPowerRange(c - span / 2, c + span / 2);
}

void TRange::SetSpanPower(double s)
{
    if (!std::isfinite(s))
        return;
    powerCenterPriority_ = true;
    s = RoundToSteps(s, 10);
    s = std::min(kMaxSourcePower - kMinSourcePower, s); // negative spans step downwards
    double c = GetCenterPower();
    c = std::min(kMaxSourcePower - s / 2, std::max(c, kMinSourcePower + s / 2));
    // With a negative span the start lies above the stop: -10 around a centre of -20 passes -15
    // and -25.
    SetPowerRange(c - s / 2, c + s / 2);
}

// ---- Other settings ------------------------------------------------------------------

void TRange::SetSweepType(uint8_t sweepType)
{
    EditParams([&](RangeParam& p) { p.SweepMode = sweepType; });
}

void TRange::SetSweepTypeText(std::string_view text)
{
    static constexpr struct {
        std::string_view keyword;
        uint8_t mode;
    } kKeywords[] = {{"LIN", kSweepLin}, {"LOG", kSweepLog}, {"SEGM", kSweepSegm}, {"POW", kSweepPow}};
    // The first matching keyword wins. Text that matches none ends in the error below with the
    // sweep type unchanged.
    for (const auto& k : kKeywords) {
        if (StartsWithKeyword(text, k.keyword)) {
            SetSweepType(k.mode);
            return;
        }
    }
    throw AbortError(206, "Invalid sweep type specifier");
}

// Returns the same keywords that SetSweepTypeText accepts, and an empty text for a mode outside
// the four.
std::string TRange::GetSweepTypeText() const
{
    switch (params_.SweepMode) {
    case kSweepLin: return "LIN";
    case kSweepLog: return "LOG";
    case kSweepSegm: return "SEGM";
    case kSweepPow: return "POW";
    default: return "";
    }
}

void TRange::SetMeasDelay(double d)
{
    if (!std::isfinite(d))
        return;
    d = std::clamp(RoundDelay(d), 0.0, kMaxMeasDelay);
    if (d == params_.CommonDelay)
        return;
    // Works on copies of the parameters and the table, so params_ is not touched here and ApplySet
    // receives a complete set.
    RangeParam params;
    TSegments segments;
    GetParams(params, segments);
    params.CommonDelay = d;
    // The delay moves no point: a held sweep keeps showing what it measured.
    ApplySet(false, TReplan::KeepingPoints, std::move(segments), std::move(params));
}

double TRange::GetPointDelay(int i) const
{
    if (params_.SweepMode == kSweepSegm && params_.SegmentListDelay) {
        long long total = 0;
        for (const Segment& s : segments_) {
            // After adding a segment, total - 1 is the index of its last point. With segments of 5
            // and 10 points, point 4 belongs to the first and point 5 to the second, whose last
            // index is 14. An index past the end falls through to the common delay.
            total += s.Points;
            if (total - 1 >= i)
                return s.Delay;
        }
    }
    return params_.CommonDelay;
}

// ---- In-place setters ------------------------------------------------------------------

void TRange::SetIFBandwidth(int hz)
{
    // 0 would reach a logarithm when the command records are built.
    hz = std::max(hz, kMinIFBandwidth);
    if (hz == params_.CommonIFBW)
        return;
    params_.CommonIFBW = hz;
    ChangeInPlace([&] {
        // Points that take their bandwidth from the segment table keep it; the new common value is
        // still stored for later use.
        if (params_.SweepMode == kSweepSegm && params_.SegmentListIFBW)
            return;
        for (int i = 0; i < PointCount(); ++i)
            if (TBasePoint* point = BasePoint(i))
                point->IFBW = hz;
    });
}

void TRange::SetOutputPower(double dbm)
{
    if (!std::isfinite(dbm))
        return;
    dbm = GetModeFlags().demo ? -10.0 : std::max(kMinSourcePower, std::min(kMaxSourcePower, RoundPower(dbm)));
    if (NearlyEqual(dbm, params_.OutputPower))
        return;
    // SlopedPower is passed just a frequency, so the new level has to be in params_ before the
    // points are refilled.
    params_.OutputPower = dbm;
    ChangeInPlace([&] {
        const uint8_t mode = params_.SweepMode;
        // In these modes the level comes from the sweep itself or from the segment table.
        if (mode == kSweepPow || (mode == kSweepSegm && params_.SegmentListPower))
            return;
        for (int i = 0; i < PointCount(); ++i)
            if (TBasePoint* point = BasePoint(i))
                point->Power = mode == kSweepSegm ? dbm : SlopedPower(point->Frequency);
    });
}

void TRange::SetPowerSlope(double slope)
{
    if (!std::isfinite(slope))
        return;
    slope = GetModeFlags().demo ? 0.0 : std::max(0.0, std::min(2.0, RoundPower(slope)));
    // The level at the stop frequency stays at or below the highest level.
    const double span = GetSpanFrequency();
    // Frequencies are in MHz, so the factor 1000 makes this a slope in dB per GHz. With 5 dB left
    // below the highest level and a span of 10000 MHz, a request of 2 is cut to 0.5. A zero span
    // gives slope 0 and avoids the division.
    slope = span != 0.0 ? std::min(slope, (kMaxSourcePower - params_.OutputPower) * 1000 / span) : 0.0;
    slope = std::max(0.0, slope);
    if (NearlyEqual(slope, params_.PowerSlope))
        return;
    params_.PowerSlope = slope;
    ChangeInPlace([&] {
        if (!IsFrequencySweep(params_.SweepMode))
            return;
        for (int i = 0; i < PointCount(); ++i)
            if (TBasePoint* point = BasePoint(i))
                point->Power = SlopedPower(point->Frequency);
    });
}

// ---- Flags and queries -------------------------------------------------------------------

void TRange::SetCenterPriority(bool on)
{
    // The flag moves no point, so OnChange alone is raised, and only on a real change.
    if (on == centerPriority_)
        return;
    centerPriority_ = on;
    Raise(OnChange, this);
}

void TRange::SetPowerCenterPriority(bool on)
{
    if (on == powerCenterPriority_)
        return;
    powerCenterPriority_ = on;
    Raise(OnChange, this);
}

double TRange::GetCenterFrequency() const { return (params_.MinFrequency + params_.MaxFrequency) * 0.5; }
double TRange::GetSpanFrequency() const { return params_.MaxFrequency - params_.MinFrequency; }
double TRange::GetCenterPower() const { return (params_.MinPower + params_.MaxPower) * 0.5; }
double TRange::GetSpanPower() const { return params_.MaxPower - params_.MinPower; }

} // namespace zl
