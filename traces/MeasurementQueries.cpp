/*
 * Maps between a trace's point numbers, its stimulus values and positions from 0 to 1 along its
 * axis, and interpolates the displayed value at a stimulus. StimulusAt is the base: index
 * searches, conversions and interpolation read the axis through it and so share its handling of
 * sweep mode, format and time axis. A search estimates a point number from the shape of the sweep,
 * then corrects it by walking. The rest picks unit texts and edits the scale of the current
 * format, where a stored change requests a repaint and calls Changed.
 */
#include "traces/Measurement.h"

#include "display/LangModule.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "platform/Saturate.h"
#include "traces/FormatList.h"
#include "traces/RangeView.h"
#include "traces/TimeLimits.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

// An interpolation factor held to the two points around x.
double Fraction(double x, double sa, double sb) { return std::clamp((x - sa) / (sb - sa), 0.0, 1.0); }

// Degrees into (-180, 180].
double FoldDegrees(double degrees)
{
    // An infinite input would end as infinity minus infinity, which is NaN, so non-finite values
    // pass through.
    if (!std::isfinite(degrees))
        return degrees;
    // The ceiling keeps 180 and turns -180 into 180: 190 gives ceil(10 / 360) = 1 and so -170,
    // -180 gives ceil(-1) = -1 and so 180.
    return degrees - 360.0 * std::ceil((degrees - 180.0) / 360.0);
}

} // namespace

bool TMeasurement::ShowsTimeAxis() const
{
    switch (settings_.TraceFormat) {
    case kFormatLogMag:
    case kFormatReal:
    case kFormatImag:
    case kFormatLinMag:
        return settings_.EnableTransform;
    default:
        return false;
    }
}

double TMeasurement::PointFrequency(int i) const
{
    const TBasePoint* p = range_.BasePoint(i);
    return p ? p->Frequency : 0.0;
}

// An index outside the trace answers 0, so on an empty trace the first and the last stimulus are
// both 0.
double TMeasurement::StimulusAt(int i) const
{
    const int n = static_cast<int>(displayData_.size());
    if (i < 0 || i >= n)
        return 0.0;
    if (range_.Params().SweepMode == kSweepPow) {
        const TBasePoint* p = range_.BasePoint(i);
        return p ? p->Power : 0.0;
    }
    // The last point has no successor; the 0 passed for it is not read, because Group Delay uses
    // next only for i < n - 1.
    return FrequencyAxisValue(i, n, PointFrequency(i), i + 1 < n ? PointFrequency(i + 1) : 0.0);
}

double TMeasurement::FrequencyAxisValue(int i, int n, double frequency, double next) const
{
    if (!IsFormatCode(settings_.TraceFormat))
        return 0.0;
    // Each stimulus is the midpoint to the next point, and the last point keeps its own frequency:
    // 10, 20, 30 become 15, 25, 30.
    if (settings_.TraceFormat == kFormatGroupDelay)
        return i < n - 1 ? (frequency + next) / 2.0 : frequency;
    if (ShowsTimeAxis()) {
        const double start = GetTransformStartDisplay();
        // Times are spread evenly by point number: from 0 to 100 with 201 points, point 50 stands
        // at 25. A single point would divide by zero and takes the start.
        return n > 1 ? start + (GetTransformStopDisplay() - start) * i / (n - 1) : start;
    }
    // Rounds to the nearest multiple of 1e-6, so differences far below that step vanish before
    // stimuli are compared.
    return std::floor(frequency * 1e6 + 0.5) * 1e-6;
}

double TMeasurement::ValueAt(int i) const { return ComplexAt(i).real(); }

TComplex TMeasurement::ComplexAt(int i) const
{
    return i >= 0 && i < static_cast<int>(displayData_.size()) ? displayData_[static_cast<size_t>(i)] : TComplex();
}

// Guesses the point for x by inverting the spacing of the sweep. With final set, the caller takes
// index without walking; otherwise index is only a starting place and may be off or out of range.
void TMeasurement::EstimateIndex(double x, double first, double last, int& index, bool& final) const
{
    const int n = static_cast<int>(displayData_.size());
    final = false;
    index = 0;
    switch (range_.Params().SweepMode) {
    case kSweepLin:
    case kSweepPow:
        // All points share one stimulus here, so point 0 is the answer and the division is
        // avoided.
        if (last - first == 0.0)
            final = true;
        else
            index = SaturateToInt((x - first) / (last - first) * (n - 1));
        return;
    case kSweepLog:
        // Log spacing is even in the logarithm: from 1 to 100 with 201 points, x = 10 gives 0.5 *
        // 200 = 100. With equal ends the index stays 0 and the caller walks.
        if (!NearlyEqual(first, last))
            index = SaturateToInt(std::log2(x / first) / std::log2(last / first) * (n - 1));
        return;
    case kSweepSegm: {
        const int segments = range_.GetSegmentCount();
        final = true;
        if (x < range_.GetSegmentStart(0))
            return;
        if (x > range_.GetSegmentStop(segments - 1)) {
            index = n - 1;
            return;
        }
        // Number of points in the segments already passed, which is also the index of the current
        // segment's first point.
        int base = 0;
        for (int k = 0; k < segments; ++k) {
            const double start = range_.GetSegmentStart(k);
            const double stop = range_.GetSegmentStop(k);
            const int points = range_.GetSegmentPoints(k);
            if (NearlyEqual(x, start) || NearlyEqual(x, stop) || (start < x && x < stop)) {
                index = base;
                // Inside a segment the estimate is linear and still needs the walk. A segment of
                // zero width cannot be divided by and answers its first point as final.
                if (!NearlyEqual(start, stop)) {
                    index += SaturateToInt((x - start) / (stop - start) * (points - 1));
                    final = false;
                }
                return;
            }
            // In the gap before the next segment: that segment's first point.
            if (k + 1 < segments && stop < x && x < range_.GetSegmentStart(k + 1)) {
                index = base + points;
                return;
            }
            base += points;
        }
        // No segment or gap took x, so the walk starts from point 0.
        final = false;
        return;
    }
    default:
        return;
    }
}

int TMeasurement::IndexOfStimulus(double x) const { return PointAtStimulus(x, false); }

int TMeasurement::IndexNotAbove(double x) const { return PointAtStimulus(x, true); }

// Shared search behind IndexOfStimulus and IndexNotAbove; it relies on stimuli that do not fall
// with the index. An x before the first point still answers 0, even for notAbove, and an x past
// the last answers n - 1.
int TMeasurement::PointAtStimulus(double x, bool notAbove) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n < 2 || std::isnan(x))
        return 0;
    const double first = StimulusAt(0);
    const double last = StimulusAt(n - 1);
    if (first > x)
        return 0;
    if (x > last)
        return n - 1;
    int i = 0;
    bool final = false;
    EstimateIndex(x, first, last, i, final);
    // Only these two answers can stand above x: a gap between segments
    // answers the point after it (in Group Delay, whose stimuli are
    // midpoints, the point before that may stand above x too).
    const auto held = [&](int k) {
        while (notAbove && k > 0 && StimulusAt(k) > x)
            --k;
        return k;
    };
    if (final)
        return held(std::clamp(i, 0, n - 1));
    // An estimate on the last point or outside the trace settles on the last point, so the walk
    // below can read i + 1 freely.
    if (i < 0 || i > n - 2)
        return held(n - 1);
    // The estimate corrected by a short walk; upward it stops at n - 2.
    if (StimulusAt(i) < x) {
        while (i < n - 2 && StimulusAt(i + 1) <= x)
            ++i;
        return i;
    }
    // A point equal to x within NearlyEqual counts as its own point; without this, rounding could
    // drop the answer to the point before.
    if (NearlyEqual(StimulusAt(i), x))
        return i;
    while (i > 0 && StimulusAt(i) > x)
        --i;
    return i;
}

// Position of x between the first and last stimulus, with x held to the trace. Log sweeps measure
// in the logarithm: 10 between 1 and 100 gives 0.5. RelativeToStimulus is the inverse.
double TMeasurement::StimulusToRelative(double x) const
{
    const int n = static_cast<int>(displayData_.size());
    const double first = StimulusAt(0);
    const double last = StimulusAt(n - 1);
    if (x < first)
        x = first;
    if (x > last)
        x = last;
    switch (range_.Params().SweepMode) {
    case kSweepLin:
    case kSweepSegm:
    case kSweepPow:
        return last - first == 0.0 ? 0.5 : (x - first) / (last - first);
    case kSweepLog:
        // A zero end has no usable logarithm, and equal ends would divide by log2(1) = 0.
        if (first == 0.0 || last == 0.0 || NearlyEqual(first, last))
            return 0.0;
        return std::log2(x / first) / std::log2(last / first);
    default:
        return 0.5;
    }
}

double TMeasurement::RelativeToStimulus(double r) const
{
    const int n = static_cast<int>(displayData_.size());
    const double first = StimulusAt(0);
    const double last = StimulusAt(n - 1);
    // Callers may step slightly past an end, as the marker searches do with their shift; the clamp
    // brings them back onto the trace.
    r = std::clamp(r, 0.0, 1.0);
    switch (range_.Params().SweepMode) {
    case kSweepLin:
    case kSweepSegm:
    case kSweepPow:
        return first + (last - first) * r;
    case kSweepLog:
        return first == 0.0 ? 0.0 : first * std::exp2(r * std::log2(last / first));
    default:
        return 0.5;
    }
}

// Interpolates linearly between the point at or below x and the next one: values -3 at 10 and -5
// at 20 give -3.5 at 12.5. In a gap between segments the two points are those on either side of
// it.
double TMeasurement::ValueAtStimulus(double x) const
{
    const int n = static_cast<int>(displayData_.size());
    const int a = IndexNotAbove(x);
    const int b = a < n - 1 ? a + 1 : a;
    const double sa = StimulusAt(a);
    const double sb = StimulusAt(b);
    double value = ValueAt(a);
    // On the last point both indices are the same and the point's value stands alone.
    if (sb - sa != 0.0)
        value += Fraction(x, sa, sb) * (ValueAt(b) - value);
    // The sum can leave the phase range when the point values do: 185 comes back as -175. Expanded
    // phase is left unfolded.
    return settings_.TraceFormat == kFormatPhase ? FoldDegrees(value) : value;
}

TComplex TMeasurement::ComplexAtStimulus(double x) const
{
    // A rectangular format's value is real: the second part is exactly 0.
    if (!IsComplexFormat(settings_.TraceFormat))
        return {ValueAtStimulus(x), 0.0};
    const int n = static_cast<int>(displayData_.size());
    const int a = IndexNotAbove(x);
    const int b = a < n - 1 ? a + 1 : a;
    const double sa = StimulusAt(a);
    const double sb = StimulusAt(b);
    if (sb - sa == 0.0)
        return ComplexAt(a);
    return InterpolatePolar(ComplexAt(a), ComplexAt(b), Fraction(x, sa, sb));
}

std::string TMeasurement::GetStimulusUnit() const
{
    const bool english = UseEnglishTexts();
    if (!IsFormatCode(settings_.TraceFormat))
        return {};
    // Tested before the time axis because StimulusAt also puts a power sweep first, whatever the
    // format.
    if (range_.Params().SweepMode == kSweepPow)
        return english ? "dBm" : "дБм";
    if (ShowsTimeAxis()) {
        switch (view_.TimeDisplayUnit().MetricSystem) {
        case 1: return english ? "m" : "м";
        case 2: return english ? "ft" : "фут";
        default: return english ? "ns" : "нс";
        }
    }
    return english ? "MHz" : "МГц";
}

double TMeasurement::StimulusUnitFactor() const
{
    // The files keep a distance in feet as shown, and a typed letter prefixes the foot.
    if (range_.Params().SweepMode != kSweepPow && ShowsTimeAxis())
        return TimeDisplayUnitFactor();
    return StimulusSIFactor();
}

double TMeasurement::TimeDisplayUnitFactor() const
{
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument, and hides the free function.
    return zl::TimeDisplayUnitFactor(view_.TimeDisplayUnit().MetricSystem);
}

std::string TMeasurement::GetResponseUnit() const
{
    const bool english = UseEnglishTexts();
    // Power measurement outranks a conversion, so a linear magnitude in that mode reads mW even
    // with conversion on.
    const bool power = settings_.MeasMode == kMeasPower;
    auto conversionUnit = [&]() -> std::string {
        if (!settings_.ConversionOn)
            return {};
        switch (settings_.ConversionType) {
        case kConvImpedance: return english ? "Ohm" : "Ом";
        case kConvAdmittance: return english ? "S" : "См";
        default: return {};
        }
    };
    switch (settings_.TraceFormat) {
    case kFormatLogMag:
        if (power)
            return english ? "dBm" : "дБм";
        return english ? "dB" : "дБ";
    case kFormatPhase:
    case kFormatExpandPhase:
        return "°";
    case kFormatGroupDelay:
        return english ? "ns" : "нс";
    case kFormatLinMag:
        if (power)
            return english ? "mW" : "мВт";
        return conversionUnit();
    case kFormatSwr:
    case kFormatReal:
    case kFormatImag:
        return conversionUnit();
    default:
        return {};
    }
}

// ---- Scale -----------------------------------------------------------------------------

TFormat& TMeasurement::CurrentScale() const { return *formats_->GetFormat(settings_.TraceFormat); }

// The scale is looked up by the trace format on each call, so these getters and the setters below
// follow a format change at once.
double TMeasurement::GetScaleDiv() const { return CurrentScale().ScaleDiv; }
double TMeasurement::GetRefValue() const { return CurrentScale().RefValue; }
int TMeasurement::GetRefPosition() const { return CurrentScale().RefPosition; }
double TMeasurement::GetUpperValueLimit() const { return CurrentScale().UpperValueLimit; }
double TMeasurement::GetLowerValueLimit() const { return CurrentScale().LowerValueLimit; }
double TMeasurement::GetTopValue() const { return CurrentScale().TopValue(); }
double TMeasurement::GetFullScale() const { return GetScaleDiv() * view_.Divisions(); }

void TMeasurement::SetScaleDiv(double value)
{
    TFormat& f = CurrentScale();
    // The upper bound lets the full scale span the format's limits once: limits of -500 and 500
    // with 10 divisions allow up to 100. When StoreClamped answers false, nothing is repainted or
    // reported.
    if (!StoreClamped(f.ScaleDiv, value, 0.001, (f.UpperValueLimit - f.LowerValueLimit) / view_.Divisions()))
        return;
    view_.RequestRepaint();
    Changed();
}

void TMeasurement::SetRefValue(double value)
{
    TFormat& f = CurrentScale();
    if (!StoreClamped(f.RefValue, value, f.LowerValueLimit, f.UpperValueLimit))
        return;
    view_.RequestRepaint();
    Changed();
}

void TMeasurement::SetRefPosition(int position)
{
    TFormat& f = CurrentScale();
    // Both ends are allowed, so 10 divisions give positions 0 to 10.
    position = std::clamp(position, 0, view_.Divisions());
    if (position == f.RefPosition)
        return;
    f.RefPosition = position;
    view_.RequestRepaint();
    Changed();
}

namespace {

struct Spread {
    double min = 1e9;
    double max = -1e9;
};

Spread ValueSpread(const TMeasurement& trace)
{
    // The inverted start makes the first ordinary value set both bounds. The running bound comes
    // first in min and max, so a NaN value compares false and is skipped.
    Spread s;
    for (const TComplex& v : trace.DisplayData()) {
        s.min = std::min(s.min, v.real());
        s.max = std::max(s.max, v.real());
    }
    return s;
}

} // namespace

// Fits the spread plus a tenth into a full scale of 2, 5 or 10 times a power of ten. Values from
// -42 to -2 give d = 44, decade 10, f = 4.4 and grid 5, so 50 in all and 5 for each of 10
// divisions.
void TMeasurement::AutoScale()
{
    const Spread s = ValueSpread(*this);
    const double d = 1.1 * (s.max - s.min);
    // Written as a negation so that NaN also leaves. A flat or empty trace keeps both its scale
    // and its reference.
    if (!(d > 0.001) || !std::isfinite(d))
        return;
    const double decade = std::pow(10.0, std::floor(std::log10(d)));
    const double f = d / decade;
    const double grid = f > 5.0 ? 10.0 : f > 2.0 ? 5.0 : 2.0;
    SetScaleDiv(grid * decade / view_.Divisions());
    // Must follow SetScaleDiv, since the reference is rounded to the division just stored.
    AutoReference();
}

void TMeasurement::AutoReference()
{
    const Spread s = ValueSpread(*this);
    const double c = GetScaleDiv();
    // The middle of the values goes to the nearest whole division: -22 with 5 per division becomes
    // -20. Each position past the middle line lowers the reference by one division, so position 8
    // of 10 gives -20 - 3 * 5 = -35.
    const double middle = c * std::floor((s.max + s.min) / 2.0 / c + 0.5);
    SetRefValue(middle - (GetRefPosition() - view_.Divisions() / 2) * c);
    view_.RequestRepaint();
}

} // namespace zl
