/*
 * Finds extremes, peaks and level crossings on a trace, and derives bandwidth, filter, statistics
 * and flatness figures from its displayed values. SearchMarker picks the search for a marker and
 * moves it to the result. Marker positions, written r, run from 0 to 1, while search ranges and
 * crossings are stimulus values; the Search methods convert between the two around the Find
 * methods. Peaks are measured points, whereas crossings and range ends are interpolated. A search
 * that fails answers false and the marker stays where it was.
 */
#include "traces/Measurement.h"

#include "model/Complex.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

// Moves a left or right search off the marker's own peak or crossing.
constexpr double kSearchShift = 0.0001;

// Transition codes: 0 is rising, 1 is falling and 2 accepts both, each read from left to right
// along the trace.
bool Rising(int transition) { return transition == 0 || transition == 2; }
bool Falling(int transition) { return transition == 1 || transition == 2; }

// Linear interpolation from the previous sample (px, p) to the current one (cx, c); cx may lie on
// either side, so both search directions use it. From -4 at 10 to -2 at 12, level -3 is met at 11.
// Nearly equal values would divide by almost zero and give the middle.
double Crossing(double px, double p, double cx, double c, double level)
{
    if (NearlyEqual(c, p))
        return (px + cx) / 2.0;
    return px + (level - p) / (c - p) * (cx - px);
}

} // namespace

// Scans the measured points of the range and returns the best one's relative position. An empty
// trace or a range without width answers false and leaves r alone.
bool TMeasurement::SearchMaxMin(bool isMax, double& r, double start, double stop) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n == 0 || !(start < stop) || NearlyEqual(start, stop))
        return false;
    // A range from a gap between segments starts after it; one into a gap ends before it.
    const int last = IndexNotAbove(stop);
    int best = IndexOfStimulus(start);
    for (int i = best + 1; i <= last; ++i) {
        const double v = ValueAt(i);
        // The strict comparison keeps the first of several equal extremes.
        if (isMax ? v > ValueAt(best) : v < ValueAt(best))
            best = i;
    }
    r = StimulusToRelative(StimulusAt(best));
    return true;
}

// Walks right from x, or from start if that is later, comparing each sample with the one before.
// Both ends of the walk are interpolated, so a crossing between x0 and the next point, or just
// before stop, is found too.
bool TMeasurement::FindTargetRight(int transition, double x, double start, double stop, double level,
    double& result) const
{
    const double x0 = std::max(x, start);
    double p = ValueAtStimulus(x0);
    int previous = -1; // the point p belongs to; -1 for x0 itself
    // From x0 in a gap between segments the first point read is the one
    // after it; a stop in a gap reads the value there instead of that point.
    int i = IndexNotAbove(x0);
    const int e = IndexOfStimulus(stop);
    // Stimuli are dear: only the crossing's two are read. An empty or
    // one-point trace gives e = 0 and ends at once.
    while (++i <= e) {
        const double c = i < e ? ValueAt(i) : ValueAtStimulus(stop);
        // The level may equal the earlier sample but not the later one, so a crossing exactly on a
        // point counts once, in the step that leaves it. Falling through -2, -3, -4 at level -3
        // hits in the second step and yields the middle point.
        if ((Rising(transition) && p <= level && level < c) || (Falling(transition) && p >= level && level > c)) {
            const double px = previous < 0 ? x0 : StimulusAt(previous);
            result = Crossing(px, p, i < e ? StimulusAt(i) : stop, c, level);
            return true;
        }
        p = c;
        previous = i;
    }
    return false;
}

// Mirror of FindTargetRight, walking left from x or from stop if that is earlier. The sample c now
// lies left of p, so a rising edge shows as c below the level and p at or above it.
bool TMeasurement::FindTargetLeft(int transition, double x, double start, double stop, double level,
    double& result) const
{
    const double x0 = std::min(x, stop);
    double p = ValueAtStimulus(x0);
    int previous = -1;
    const int e = IndexNotAbove(start);
    for (int i = IndexNotAbove(x0); i >= e; --i) {
        const double c = i > e ? ValueAt(i) : ValueAtStimulus(start);
        if ((Rising(transition) && c < level && level <= p) || (Falling(transition) && c > level && level >= p)) {
            const double px = previous < 0 ? x0 : StimulusAt(previous);
            result = Crossing(px, p, i > e ? StimulusAt(i) : start, c, level);
            return true;
        }
        p = c;
        previous = i;
    }
    return false;
}

// Next local maximum at or after a for s = 1, or minimum for s = -1, since the sign turns a
// minimum into a maximum. When none follows, the last point is returned, so callers must check the
// end themselves. An empty trace gives -1.
int TMeasurement::NextExtremumRight(int a, int s) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n < 2)
        return n - 1;
    const TComplex* v = displayData_.data();
    const auto w = [=](int k) { return s * v[k].real(); };
    int i = std::clamp(a, 1, n - 1);
    // Starts from the slope into point i, so a itself can be the answer. With 5, 2, 4, 1 and a = 1
    // the slope falls at first, turns at point 1 and the result is point 2.
    bool rising = w(i) > w(i - 1);
    while (i < n - 1) {
        // Equal neighbours leave rising as it is, so a flat top is reported at its last point: 1,
        // 3, 3, 2 gives index 2.
        if (rising && w(i) > w(i + 1))
            return i;
        if (!rising && w(i + 1) > w(i))
            rising = true;
        ++i;
    }
    return i;
}

// Same walk toward point 0, which is returned when no extremum is left. A flat top is reported at
// the end reached last, so 1, 3, 3, 2 gives index 1.
int TMeasurement::NextExtremumLeft(int a, int s) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n < 2)
        return 0;
    const TComplex* v = displayData_.data();
    const auto w = [=](int k) { return s * v[k].real(); };
    // The clamp to n - 2 leaves a right neighbour for the first slope.
    int i = std::clamp(a, 0, n - 2);
    bool rising = w(i) > w(i + 1);
    while (i > 0) {
        if (rising && w(i) > w(i - 1))
            return i;
        if (!rising && w(i - 1) > w(i))
            rising = true;
        --i;
    }
    return i;
}

namespace {

// Whether the extremum at g stands out from the opposite extremum on both sides.
template <typename Trace>
bool StandsOut(const Trace& t, int g, int s, double excursion)
{
    // Searching with -s finds the valley on each side of a peak, or the peaks beside a valley; an
    // end of the trace serves if there is none. Between valleys of -30 and -12 a peak of -10 fails
    // an excursion of 3, as one side drops by only 2. The walk looks beyond the search range.
    const double v = t.ValueAt(g);
    return std::fabs(v - t.ValueAt(t.NextExtremumLeft(g - 1, -s))) > excursion &&
           std::fabs(v - t.ValueAt(t.NextExtremumRight(g + 1, -s))) > excursion;
}

} // namespace

// Visits the extrema right of r one by one and takes the first that stands out by more than
// excursion. The result is written as a relative position, and index, which may be null, gets the
// point.
bool TMeasurement::FindPeakRight(bool isMax, double r, double start, double stop, double excursion,
    double& result, int* index) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n < 3 || !(start < stop) || NearlyEqual(start, stop))
        return false;
    const int s = isMax ? 1 : -1;
    const int e = IndexNotAbove(std::max(RelativeToStimulus(r), start));
    const int limit = std::min(n - 1, IndexNotAbove(stop));
    // Starting at e + 1 and again at g + 1 makes g grow each time, so the loop ends. The point at
    // limit is no candidate, which also guarantees a neighbour on both sides for StandsOut.
    for (int g = NextExtremumRight(e + 1, s); g < limit; g = NextExtremumRight(g + 1, s))
        if (StandsOut(*this, g, s, excursion)) {
            result = StimulusToRelative(StimulusAt(g));
            if (index)
                *index = g;
            return true;
        }
    return false;
}

// Mirror of FindPeakRight, except that the point at or below r is itself a candidate. A marker
// already on its peak can therefore stay there in the nearest search.
bool TMeasurement::FindPeakLeft(bool isMax, double r, double start, double stop, double excursion,
    double& result, int* index) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n < 3 || !(start < stop) || NearlyEqual(start, stop))
        return false;
    const int s = isMax ? 1 : -1;
    const int e = IndexNotAbove(std::min(RelativeToStimulus(r), stop));
    const int limit = IndexNotAbove(start);
    for (int g = NextExtremumLeft(e, s); g > limit; g = NextExtremumLeft(g - 1, s))
        if (StandsOut(*this, g, s, excursion)) {
            result = StimulusToRelative(StimulusAt(g));
            if (index)
                *index = g;
            return true;
        }
    return false;
}

namespace {

// The maximum and minimum searches of BOTH: the one nearer to r, the minimum on a tie.
template <typename Find>
bool NearerOfBoth(int polarity, double r, double& result, int* index, Find find)
{
    // Polarity 0 looks for maxima, 1 for minima and 2 for both; another code finds nothing.
    if (polarity == 0)
        return find(true, result, index);
    if (polarity == 1)
        return find(false, result, index);
    if (polarity != 2)
        return false;
    // Both searches write to locals, so the caller's result and index stay untouched when neither
    // succeeds.
    double rMax = 0.0, rMin = 0.0;
    int iMax = 0, iMin = 0;
    const bool max = find(true, rMax, &iMax);
    const bool min = find(false, rMin, &iMin);
    if (!max && !min)
        return false;
    const bool takeMin = min && (!max || std::fabs(rMin - r) <= std::fabs(rMax - r));
    result = takeMin ? rMin : rMax;
    if (index)
        *index = takeMin ? iMin : iMax;
    return true;
}

// Of a left and a right result the nearer to r, the right one on a tie.
bool Nearer(bool left, double rLeft, bool right, double rRight, double r, double& result)
{
    // With one side found that side wins whatever its distance.
    if (!left && !right)
        return false;
    result = right && (!left || std::fabs(rRight - r) <= std::fabs(rLeft - r)) ? rRight : rLeft;
    return true;
}

} // namespace

bool TMeasurement::SearchPeakRight(int polarity, double excursion, double r, double start, double stop,
    double& result, int* index) const
{
    return NearerOfBoth(polarity, r, result, index,
        [&](bool isMax, double& out, int* i) { return FindPeakRight(isMax, r, start, stop, excursion, out, i); });
}

bool TMeasurement::SearchPeakLeft(int polarity, double excursion, double r, double start, double stop,
    double& result, int* index) const
{
    return NearerOfBoth(polarity, r, result, index,
        [&](bool isMax, double& out, int* i) { return FindPeakLeft(isMax, r, start, stop, excursion, out, i); });
}

// Runs the search on both sides of r without the shift, then keeps the closer hit.
bool TMeasurement::SearchNearestPeak(int polarity, double excursion, double r, double start, double stop,
    double& result) const
{
    double rLeft = 0.0, rRight = 0.0;
    const bool left = SearchPeakLeft(polarity, excursion, r, start, stop, rLeft);
    const bool right = SearchPeakRight(polarity, excursion, r, start, stop, rRight);
    return Nearer(left, rLeft, right, rRight, r, result);
}

// Walks from peak to peak through the range and keeps the best: the highest for polarity 0, the
// lowest for 1, the largest magnitude for 2. Starting at 0 is enough because FindPeakRight moves
// up to start by itself.
bool TMeasurement::SearchGreatestPeak(int polarity, double excursion, double start, double stop,
    double& result) const
{
    double q = 0.0;
    double found = 0.0;
    int index = -1;
    bool any = false;
    double best = 0.0;
    // Every peak lies at a later point than the one before, so this ends.
    for (int last = -1; SearchPeakRight(polarity, excursion, q, start, stop, found, &index) && index > last;
         last = index) {
        const double v = ValueAt(index);
        const bool better = polarity == 0 ? v > best : polarity == 1 ? v < best : std::fabs(v) > std::fabs(best);
        // The first peak is taken unconditionally, since best holds no real value yet; after that
        // an equal peak does not replace an earlier one.
        if (!any || better) {
            best = v;
            result = found;
            any = true;
        }
        // Resumes just past the peak found. Should the conversion land on the same peak again, the
        // test index > last ends the loop.
        q = found + kSearchShift;
    }
    return any;
}

// Converts r to a stimulus, searches there and converts the crossing back; result is written only
// on success.
bool TMeasurement::SearchTargetRight(int transition, double level, double r, double start, double stop,
    double& result) const
{
    double x = 0.0;
    if (!FindTargetRight(transition, RelativeToStimulus(r), start, stop, level, x))
        return false;
    result = StimulusToRelative(x);
    return true;
}

bool TMeasurement::SearchTargetLeft(int transition, double level, double r, double start, double stop,
    double& result) const
{
    double x = 0.0;
    if (!FindTargetLeft(transition, RelativeToStimulus(r), start, stop, level, x))
        return false;
    result = StimulusToRelative(x);
    return true;
}

bool TMeasurement::SearchNearestTarget(int transition, double level, double r, double start, double stop,
    double& result) const
{
    double rLeft = 0.0, rRight = 0.0;
    const bool left = SearchTargetLeft(transition, level, r, start, stop, rLeft);
    const bool right = SearchTargetRight(transition, level, r, start, stop, rRight);
    return Nearer(left, rLeft, right, rRight, r, result);
}

// Runs the search chosen in the marker over start to stop. A mode without a case here answers true
// and leaves the marker alone, whereas a failed search answers false.
bool TMeasurement::SearchMarker(TMarker& marker, double start, double stop) const
{
    const double r = marker.RelativeX;
    const int polarity = marker.PeakPolarity;
    const double excursion = marker.PeakExcursion;
    const int transition = marker.TargetTrans;
    const double level = marker.TargetValue;
    double result = 0.0;
    bool found = false;
    switch (marker.MarkerSearch) {
    case kSearchMax: found = SearchMaxMin(true, result, start, stop); break;
    case kSearchMin: found = SearchMaxMin(false, result, start, stop); break;
    case kSearchPeak: found = SearchNearestPeak(polarity, excursion, r, start, stop, result); break;
    case kSearchMaxPeak: found = SearchGreatestPeak(polarity, excursion, start, stop, result); break;
    // The directional searches begin a little beside the marker so that repeated calls move on to
    // the next hit. A shifted r below 0 or above 1 is held by RelativeToStimulus.
    case kSearchPeakLeft:
        found = SearchPeakLeft(polarity, excursion, r - kSearchShift, start, stop, result);
        break;
    case kSearchPeakRight:
        found = SearchPeakRight(polarity, excursion, r + kSearchShift, start, stop, result);
        break;
    case kSearchTarget: found = SearchNearestTarget(transition, level, r, start, stop, result); break;
    case kSearchTargetLeft: found = SearchTargetLeft(transition, level, r - kSearchShift, start, stop, result); break;
    case kSearchTargetRight:
        found = SearchTargetRight(transition, level, r + kSearchShift, start, stop, result);
        break;
    default: return true;
    }
    if (found)
        marker.SetRelativeX(result);
    return found;
}

// ---- Bandwidth and filter figures -------------------------------------------------------

bool TMeasurement::SearchBandwidth(double& low, double& high, double& reference) const
{
    const TMarkerList* list = markers_;
    if (!list || !list->BandwidthSearch)
        return false;
    const int n = static_cast<int>(displayData_.size());
    double x = 0.0;
    // The reference stands at the active marker for 1, otherwise at the highest point of the whole
    // trace. Without an active marker or a usable range there is no bandwidth.
    if (list->BandwidthRef == 1) {
        const TMarker* active = list->GetActiveMarker();
        if (!active)
            return false;
        x = active->Argument;
    } else {
        double r = 0.0;
        if (!SearchMaxMin(true, r, StimulusAt(0), StimulusAt(n - 1)))
            return false;
        x = RelativeToStimulus(r);
    }
    return list->BandwidthType == 0 ? SearchBandpassBandwidth(low, high, reference, list->BandwidthValue, x)
                                    : SearchNotchBandwidth(low, high, reference, list->BandwidthValue, x);
}

// Finds the two edges around x where the trace drops by the threshold: from a reference of -1 with
// threshold 3 the level is -4. The sign of the threshold does not matter.
bool TMeasurement::SearchBandpassBandwidth(double& low, double& high, double& reference, double threshold,
    double x) const
{
    const int n = static_cast<int>(displayData_.size());
    const double first = StimulusAt(0);
    const double last = StimulusAt(n - 1);
    reference = ValueAtStimulus(x);
    const double level = reference - std::fabs(threshold);
    double h = 0.0, l = 0.0;
    // The right edge falls and the left edge rises, both read from left to right. Both must exist
    // before low and high are written, while reference is already set by then.
    if (!FindTargetRight(1, x, first, last, level, h) || !FindTargetLeft(0, x, first, last, level, l))
        return false;
    low = l;
    high = h;
    return true;
}

// Looks for a dip beside x, first to the left and then to the right, with x itself outside the dip
// at the reference value.
bool TMeasurement::SearchNotchBandwidth(double& low, double& high, double& reference, double threshold,
    double x) const
{
    const int n = static_cast<int>(displayData_.size());
    const double first = StimulusAt(0);
    const double last = StimulusAt(n - 1);
    reference = ValueAtStimulus(x);
    const double level = reference - std::fabs(threshold);
    // A millionth of the span, enough to move the second search off the first edge and into the
    // dip.
    const double step = (last - first) * 1e-6;
    double l = 0.0, h = 0.0;
    // Going left meets the upper edge first, as a rising crossing, then the lower one. Going right
    // meets them in the opposite order. If only one edge is found on the left, the right side
    // starts afresh and overwrites both locals.
    if ((FindTargetLeft(0, x, first, last, level, h) && FindTargetLeft(1, h - step, first, last, level, l)) ||
        (FindTargetRight(1, x, first, last, level, l) && FindTargetRight(0, l + step, first, last, level, h))) {
        low = l;
        high = h;
        return true;
    }
    return false;
}

namespace {

// Smallest and largest value of a band: both ends interpolated, and the
// points from the one at or below a up to, not including, the one at or below b;
// of a band from or into a gap between segments, the points inside the band.
template <typename Trace>
void BandExtremes(const Trace& t, double a, double b, double& lo, double& hi)
{
    // The interpolated ends give starting extremes even when no measured point lies between them.
    const double va = t.ValueAtStimulus(a);
    const double vb = t.ValueAtStimulus(b);
    lo = std::min(va, vb);
    hi = std::max(va, vb);
    // The addition equals the step to which frequency stimuli are rounded, so a band end a hair
    // below a point still counts as standing on it.
    const int end = t.IndexOfStimulus(b + 1e-6);
    for (int i = t.IndexOfStimulus(a); i < end; ++i) {
        lo = std::min(lo, t.ValueAt(i));
        hi = std::max(hi, t.ValueAt(i));
    }
}

} // namespace

// Loss is the lowest passband value, not a drop from zero, and rejection is the highest stopband
// value relative to it. A passband from -2.5 to -1 and a stopband peaking at -60 give loss -2.5,
// peak-to-peak 1.5 and rejection -57.5. Without a stopband, rejection stays 0.
bool TMeasurement::CalcRFFilterStats(double passStart, double passStop, double stopStart, double stopStop,
    bool withStopband, double& loss, double& peakToPeak, double& rejection) const
{
    loss = peakToPeak = rejection = 0.0;
    double lo = 0.0, hi = 0.0;
    BandExtremes(*this, passStart, passStop, lo, hi);
    loss = lo;
    peakToPeak = hi - lo;
    if (withStopband) {
        // Reuses lo and hi, so the passband figures must be taken before this call.
        BandExtremes(*this, stopStart, stopStop, lo, hi);
        rejection = hi - loss;
    }
    return true;
}

// ---- Statistics and flatness ----------------------------------------------------------------

namespace {

// Minimum and maximum start at the ends: the one at hi for an equal minimum, at lo for an equal maximum.
void StartAtEnds(TMeasurement::TStatistics& out, double d1, double x1, double d2, double x2)
{
    out = {};
    if (d1 < d2) {
        out.Min = d1, out.MinX = x1;
        out.Max = d2, out.MaxX = x2;
    } else {
        out.Min = d2, out.MinX = x2;
        out.Max = d1, out.MaxX = x1;
    }
}

// The figures of the sample that `visit` walks: it calls its argument with
// each value, once, and its point (-1 for an interpolated end). The
// extremes' stimuli are read once at the end.
template <class Visit>
void SampleFigures(const TMeasurement& trace, const Visit& visit, bool withStdDev, TMeasurement::TStatistics& out)
{
    // The indices stay -1 while an end remains the extreme; MinX and MaxX then keep what
    // StartAtEnds stored. The visitor must supply at least one value, because the sums are divided
    // by count.
    int minIndex = -1, maxIndex = -1, count = 0;
    double sum = 0.0;
    visit([&](double v, int i) {
        if (v < out.Min) {
            out.Min = v;
            minIndex = i;
        }
        if (v > out.Max) {
            out.Max = v;
            maxIndex = i;
        }
        sum += v;
        ++count;
    });
    if (minIndex >= 0)
        out.MinX = trace.StimulusAt(minIndex);
    if (maxIndex >= 0)
        out.MaxX = trace.StimulusAt(maxIndex);
    out.Mean = sum / count;
    if (withStdDev) {
        double squares = 0.0;
        // The deviation needs the finished mean, so the sample is walked a second time and visit
        // must deliver the same values again. Dividing by the full count makes 1 and 3 give a
        // deviation of 1.
        visit([&](double v, int) { squares += (v - out.Mean) * (v - out.Mean); });
        out.StdDev = std::sqrt(squares / count);
    }
}

} // namespace

bool TMeasurement::CalcStatistics(double start, double stop, bool withStdDev, TStatistics& out) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n == 0 || !std::isfinite(start) || !std::isfinite(stop))
        return false;
    double lo = std::max(start, StimulusAt(0));
    double hi = std::min(stop, StimulusAt(n - 1));
    // Reversed limits are put in order here. A range wholly outside is swapped too: 250 to 300 on
    // a trace ending at 200 becomes 200 to 250, where both ends read the last point's value.
    if (lo > hi)
        std::swap(lo, hi);
    const double d1 = ValueAtStimulus(lo);
    const double d2 = ValueAtStimulus(hi);
    StartAtEnds(out, d1, lo, d2, hi);
    // Also in Group Delay, whose stimuli are midpoints, and from a gap between segments.
    const int i1 = IndexNotAbove(lo);
    const int i2 = IndexNotAbove(hi);
    // An end standing on a point is that point's value: only the points
    // strictly between the ends join them.
    SampleFigures(
        *this,
        [&](const auto& take) {
            // Both ends always join the sample, so count is at least 2. Their -1 marks values that
            // belong to no point.
            take(d1, -1);
            take(d2, -1);
            for (int i = i1 + 1; i <= i2; ++i)
                if (const double x = StimulusAt(i); x > lo && x < hi)
                    take(ValueAt(i), i);
        },
        withStdDev, out);
    return true;
}

// Figures over the measured points alone, without interpolated ends, so the count is n.
bool TMeasurement::CalcTraceStatistics(bool withStdDev, TStatistics& out) const
{
    const int n = static_cast<int>(displayData_.size());
    if (n == 0)
        return false;
    StartAtEnds(out, ValueAt(0), StimulusAt(0), ValueAt(n - 1), StimulusAt(n - 1));
    SampleFigures(
        *this,
        [&](const auto& take) {
            for (int i = 0; i < n; ++i)
                take(ValueAt(i), i);
        },
        withStdDev, out);
    return true;
}

// Draws a straight line through the first and last measured point of the range and reports how far
// the points stray from it. Points (10, 0), (20, 3), (30, 2) give a line of 0, 1, 2, a rise of 2
// and a plus deviation of 2 with the farthest point at 20.
TMeasurement::TFlatness TMeasurement::CalcFlatness(double start, double stop) const
{
    const int n = static_cast<int>(displayData_.size());
    const double lo = std::max(start, StimulusAt(0));
    const double hi = std::min(stop, StimulusAt(n - 1));
    const int i = IndexOfStimulus(lo);
    const int l = IndexNotAbove(hi);
    TFlatness out;
    // With fewer than two points to span, the line shrinks to one value; this also covers an empty
    // trace, where ValueAt answers 0.
    if (i >= l) {
        out.LineStart = out.LineEnd = out.FarValue = ValueAt(l);
        out.FarX = hi;
        return out;
    }
    const double xi = StimulusAt(i);
    const double xl = StimulusAt(l);
    const double m = xl == xi ? 0.0 : (ValueAt(l) - ValueAt(i)) / (xl - xi);
    const double b = ValueAt(l) - m * xl;
    out.LineStart = m * xi + b;
    out.LineEnd = m * xl + b;
    out.Rise = out.LineEnd - out.LineStart;
    // Stands if no point leaves the line: the farthest place is then the start of the range.
    out.FarValue = out.LineStart;
    out.FarX = lo;
    double farthest = 0.0;
    for (int k = i; k <= l; ++k) {
        const double v = ValueAt(k);
        const double line = m * StimulusAt(k) + b;
        const double d = std::fabs(v - line);
        if (d > farthest) {
            farthest = d;
            out.FarValue = v;
            out.FarX = StimulusAt(k);
        }
        // Both deviations are kept as positive distances, one for points below the line and one
        // for points above.
        if (v < line)
            out.MinusDeviation = std::max(out.MinusDeviation, d);
        else if (v > line)
            out.PlusDeviation = std::max(out.PlusDeviation, d);
    }
    return out;
}

} // namespace zl
