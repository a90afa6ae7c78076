/*
 * Copies what the traces of a channel show into plain values and compares two such copies within a
 * tolerance, giving the first difference as text. ReadChannel takes the copy and ReadingDifference
 * goes through it trace by trace: data, memories, markers, then verdicts. Markers have to exist
 * before a reading is taken, which ReadBoth sees to itself and ReadChannel leaves to its caller.
 * ReadPoints and LostPoint do the same for the receiver readings under the traces, but compare
 * them exactly.
 */
#include "tests/ui/ChannelReading.h"

#include "model/Range.h"
#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/Marker.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zl::test {
namespace {

// Where a trace's first marker stands: off the middle, where the reference
// marker would be, and between points of most sweeps.
constexpr double kMarkerPlace = 0.37;

// The views belong to the running program's main frame, so this can be called only while MainFrm
// and that channel's view exist.
TRangeView& ViewOf(int channel) { return *MainFrm->GetView(channel); }
TMeasurement& TraceOf(const TRangeView& view, size_t i) { return *view.Measurements().GetMeasurement(static_cast<int>(i)); }

// The tolerance follows the larger value: 1000 and 1000.0000001 are alike, while 0 and 1e-12
// differ. Two zeros are alike, since 0 is not greater than 0.
bool Differ(double a, double b) { return std::abs(a - b) > 1e-9 * std::max(std::abs(a), std::abs(b)); }

std::string Text(double x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", x);
    return buffer;
}

} // namespace

void PlaceMarkers(TRangeView& view)
{
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        TMarkerList& markers = *TraceOf(view, static_cast<size_t>(i)).Markers();
        markers.SetEnableReference(false);
        markers.DeleteAllMarkers();
    }
    // The lists are empty by now, so each trace gets a new marker at the common place instead of
    // keeping an old one.
    EnsureMarkers(view);
}

// The place is set only when the marker is made, so a later call returns the same marker wherever
// it has moved since. The marker stays in the trace's list, and the reference is good only as long
// as the list keeps it.
TMarker& FirstMarker(TMeasurement& trace)
{
    TMarkerList& markers = *trace.Markers();
    if (!markers.GetMarker(0)) {
        markers.AddMarker();
        markers.GetMarker(0)->SetRelativeX(kMarkerPlace);
    }
    return *markers.GetMarker(0);
}

void EnsureMarkers(TRangeView& view)
{
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i)
        FirstMarker(TraceOf(view, static_cast<size_t>(i)));
}

TChannelReading ReadChannel(const TRangeView& view)
{
    TChannelReading reading;
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        const TMeasurement& trace = TraceOf(view, static_cast<size_t>(i));
        TTraceReading r;
        r.format = trace.Settings().TraceFormat;
        r.timeDomain = trace.Settings().EnableTransform || trace.Settings().EnableGating;
        // Both lists get one entry for each entry of TimeData, so they have equal length and index
        // k means the same point in both.
        for (int k = 0; k < static_cast<int>(trace.TimeData().size()); ++k) {
            r.corrected.push_back(trace.CorrectedDataAt(k));
            r.formatted.push_back(trace.FormattedDataAt(k));
        }
        const TMemoryList& memories = *trace.Memories();
        for (int m = 0; m < memories.MemoryCount(); ++m) {
            const TMemoryTrace& memory = *memories.GetMemoryTrace(m);
            std::vector<TComplex> corrected, formatted;
            // A memory has its own point count, which need not be that of the trace.
            for (int k = 0; k < memory.PointCount(); ++k) {
                corrected.push_back(memory.CorrectedDataAt(k));
                formatted.push_back(memory.FormattedDataAt(k));
            }
            r.memoryCorrected.push_back(std::move(corrected));
            r.memoryFormatted.push_back(std::move(formatted));
            r.memoryCompatible.push_back(memory.IsCompatible());
        }
        const TMarkerList& markers = *trace.Markers();
        // The reference marker's number is the last one tried. Comparing the tag with the number
        // asked for means that a marker enters the list once at most, and in rising order.
        for (int number = 0; number <= kReferenceMarker; ++number)
            if (const TMarker* marker = markers.GetMarker(number); marker && marker->Tag == number)
                r.markers.push_back({number, marker->Tracking ? marker->MarkerSearch : -1, marker->Argument,
                                     marker->Value, marker->ComplexValue});
        const TLimitLine& limit = *trace.LimitLine();
        // A passed test gives {1}. A failure in segment 0 from 3 to 5 gives {0, 0, 3, 5}, so
        // comparing the lists compares the verdict and each failing run at once.
        r.limitVerdict.push_back(limit.LimitLinePassed() ? 1 : 0);
        for (const FailSegment& f : limit.FailSegments())
            r.limitVerdict.insert(r.limitVerdict.end(), {f.Segment, f.First, f.Last});
        const TRippleLine& ripple = *trace.RippleLine();
        r.rippleVerdict.push_back(ripple.RippleLinePassed() ? 1 : 0);
        r.rippleVerdict.insert(r.rippleVerdict.end(), ripple.FailPoints().begin(), ripple.FailPoints().end());
        reading.push_back(std::move(r));
    }
    return reading;
}

// The traces of the second channel follow those of the first in one list. With three traces on
// channel 1, "trace 4" in a difference text is the first trace of channel 2.
TChannelReading ReadBoth()
{
    TChannelReading both;
    for (int c = 0; c < 2; ++c) {
        EnsureMarkers(ViewOf(c));
        for (TTraceReading& r : ReadChannel(ViewOf(c)))
            both.push_back(std::move(r));
    }
    return both;
}

// Works on its own copy, so the caller's reading keeps its verdicts. The leading pass flag goes
// too, which leaves empty lists that compare equal when both readings had the trace in the time
// domain.
TChannelReading WithoutTimeDomainVerdicts(TChannelReading reading)
{
    for (TTraceReading& r : reading)
        if (r.timeDomain) {
            r.limitVerdict.clear();
            r.rippleVerdict.clear();
        }
    return reading;
}

namespace {

double Magnitude(const std::vector<TComplex>& v)
{
    // An empty vector gives 0, which leaves only the absolute part of the tolerance in
    // VectorDifference.
    double m = 0.0;
    for (const TComplex& x : v)
        m = std::max(m, std::abs(x));
    return m;
}

// A phase in degrees as the one nearest `to` of those a whole turn apart: a
// value on the negative real axis reads 180 or -180 as rounding has it.
TComplex NearestTurn(TComplex phase, TComplex to)
{
    // For a phase of 180 against -180 the distance is -360, which rounds to one turn back and
    // gives -180. The imaginary part is passed through.
    return {phase.real() + 360.0 * std::round((to.real() - phase.real()) / 360.0), phase.imag()};
}

std::string VectorDifference(const std::string& what, const std::vector<TComplex>& a, const std::vector<TComplex>& b,
                             double relative, double absolute, bool angles = false)
{
    if (a.size() != b.size())
        return what + ": " + std::to_string(a.size()) + " points against " + std::to_string(b.size());
    // The floor grows with the largest value in either vector, so a small point beside a large one
    // is not held to its own size. With `relative` and `absolute` both 1e-6 and a peak of 1, the
    // floor is 2e-6, and a point near 1e-9 may be off by 1e-6 without being reported.
    const double floor = relative * std::max(Magnitude(a), Magnitude(b)) + absolute;
    for (size_t k = 0; k < a.size(); ++k) {
        const double d = std::abs(a[k] - (angles ? NearestTurn(b[k], a[k]) : b[k]));
        if (d > relative * std::max(std::abs(a[k]), std::abs(b[k])) && d > floor) {
            std::ostringstream text;
            text.precision(12);
            text << what << " point " << k << ": " << a[k] << " against " << b[k];
            return text.str();
        }
    }
    return {};
}

// Log magnitudes as the magnitudes they show: a value at the rounding
// floor (data against a memory of the same data) has no meaningful decibel.
std::vector<TComplex> Linear(std::vector<TComplex> values, int format)
{
    // 0 dB becomes 1, -20 dB becomes 0.1 and -400 dB becomes 1e-20, so two values deep in the
    // rounding both end up near 0 and agree. Other formats pass unchanged.
    if (format == kFormatLogMag)
        for (TComplex& v : values)
            v = TComplex(std::pow(10.0, v.real() / 20.0), 0.0);
    return values;
}

bool Angles(int format) { return format == kFormatPhase || format == kFormatExpandPhase; }

std::string MarkersDifference(const std::string& trace, const std::vector<TMarkerReading>& a,
                              const std::vector<TMarkerReading>& b, int format, double relative, double unit)
{
    // Said in the text because the numbers printed after it are no longer decibels.
    const std::string shown = format == kFormatLogMag ? " (as magnitudes)" : "";
    for (const TMarkerReading& x : a) {
        // Markers are paired by tag, not by position in the list. This loop finds what `a` has and
        // `b` lacks; the size check after it finds the opposite case.
        const auto y = std::find_if(b.begin(), b.end(), [&x](const TMarkerReading& m) { return m.tag == x.tag; });
        const std::string marker = trace + "marker " + (x.tag == kReferenceMarker ? "R" : std::to_string(x.tag + 1)) + " ";
        if (y == b.end())
            return marker + "on in one, not in the other";
        if (x.tracking != y->tracking)
            return marker + "tracks in one, not in the other";
        // A marker a time window pushed inside on the way stands elsewhere:
        // only markers at one stimulus must read alike. A tracking marker
        // finds one value; where two points hold it, which one it takes is
        // the rounding's, unless both went through the same arithmetic.
        const bool tracking = x.tracking >= 0;
        if (!tracking && Differ(x.x, y->x))
            continue;
        std::string d = VectorDifference(marker + "value" + shown, Linear({TComplex(x.value, 0.0)}, format),
                                         Linear({TComplex(y->value, 0.0)}, format), relative, unit, Angles(format));
        // A tolerance of 1e-12 or less stands for two readings made by the same arithmetic. Only
        // then must a tracking marker also agree in complex value and stimulus; with a looser
        // tolerance its value alone counts.
        if (d.empty() && (!tracking || relative <= 1e-12))
            d = VectorDifference(marker + "complex value" + shown, Linear({x.complex}, format),
                                 Linear({y->complex}, format), relative, unit, Angles(format));
        if (d.empty() && (!tracking || relative <= 1e-12))
            d = VectorDifference(marker + "stimulus", {TComplex(x.x, 0.0)}, {TComplex(y->x, 0.0)}, relative, 0.0);
        if (!d.empty())
            return d;
    }
    if (a.size() != b.size())
        return trace + "markers on in one, not in the other";
    return {};
}

} // namespace

std::string ReadingDifference(const TChannelReading& a, const TChannelReading& b, double relative)
{
    if (a.size() != b.size())
        return "trace count";
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string trace = "trace " + std::to_string(i + 1) + " ";
        const TTraceReading& x = a[i];
        const TTraceReading& y = b[i];
        // The values are on the scale of a unit: a reflection of 1, 1 dB,
        // 1 degree (a trace at 0 dB throughout, data against a memory of the
        // same data). A group delay is in seconds, far below it.
        const double unit = x.format == kFormatGroupDelay || y.format == kFormatGroupDelay ? 0.0 : relative;
        // Traces in different formats get -1, so neither the decibel conversion nor the whole-turn
        // rule applies and their values are compared as they stand.
        const int format = x.format == y.format ? x.format : -1;
        const std::string shown = format == kFormatLogMag ? " (as magnitudes)" : "";
        std::string d = VectorDifference(trace + "SDATa", x.corrected, y.corrected, relative, relative);
        if (d.empty())
            d = VectorDifference(trace + "FDATa" + shown, Linear(x.formatted, format), Linear(y.formatted, format),
                                 relative, unit, Angles(format));
        // Comparing the whole lists also catches a different number of memories, so the loop below
        // can use the same index on both sides.
        if (d.empty() && x.memoryCompatible != y.memoryCompatible)
            d = trace + "memories compatible in one, not in the other";
        for (size_t m = 0; d.empty() && m < x.memoryCorrected.size(); ++m) {
            if (!x.memoryCompatible[m])
                continue;
            const std::string memory = trace + "memory " + std::to_string(m + 1);
            d = VectorDifference(memory + " SDATa", x.memoryCorrected[m], y.memoryCorrected[m], relative, relative);
            if (d.empty())
                d = VectorDifference(memory + " FDATa" + shown, Linear(x.memoryFormatted[m], format),
                                     Linear(y.memoryFormatted[m], format), relative, unit, Angles(format));
        }
        if (d.empty())
            d = MarkersDifference(trace, x.markers, y.markers, format, relative, unit);
        // Lists {0, 0, 3, 5} and {1} print as ": 0 0 3 5  against 1 ", in the layout ReadChannel
        // gives them.
        const auto verdicts = [](const std::vector<int>& a, const std::vector<int>& b) {
            std::string text;
            for (const std::vector<int>* v : {&a, &b}) {
                text += text.empty() ? ": " : " against ";
                for (const int k : *v)
                    text += std::to_string(k) + " ";
            }
            return text;
        };
        if (d.empty() && x.limitVerdict != y.limitVerdict)
            d = trace + "limit verdict" + verdicts(x.limitVerdict, y.limitVerdict);
        if (d.empty() && x.rippleVerdict != y.rippleVerdict)
            d = trace + "ripple verdict" + verdicts(x.rippleVerdict, y.rippleVerdict);
        if (!d.empty())
            return d;
    }
    return {};
}

void RecomputeAll(bool tested)
{
    for (int c = 0; c < 2; ++c) {
        TRangeView& view = ViewOf(c);
        for (int i = 0; i < view.Measurements().MeasurementCount(); ++i)
            if (tested)
                TraceOf(view, static_cast<size_t>(i)).RecalculateLoaded();
            else
                TraceOf(view, static_cast<size_t>(i)).RecalculateAll();
    }
}

// The readings are copied, so the result still holds the old values after the range is swept or
// corrected again. LostPoint takes it as its reference.
std::vector<TPointValues> ReadPoints(const TRangeView& view)
{
    std::vector<TPointValues> points;
    const TRange& range = view.Range();
    for (int i = 0; i < range.PointCount(); ++i) {
        const TFPoint& p = *range.Point(i);
        points.push_back({p.Frequency, p.HasReading, p.Reading});
    }
    return points;
}

std::string LostPoint(const TRangeView& view, const std::vector<TPointValues>& held)
{
    const TRange& range = view.Range();
    if (range.PointCount() != static_cast<int>(held.size()))
        return std::to_string(range.PointCount()) + " points, " + std::to_string(held.size()) + " held";
    for (int i = 0; i < range.PointCount(); ++i) {
        const TFPoint& p = *range.Point(i);
        const TPointValues& h = held[static_cast<size_t>(i)];
        std::ostringstream text;
        text << "point " << i << " at " << p.Frequency << " MHz: ";
        // Frequencies are compared exactly and before anything else, because readings at different
        // frequencies say nothing about a lost point.
        if (p.Frequency != h.frequency)
            return text.str() + "moved from " + Text(h.frequency);
        if (p.HasReading != h.hasReading)
            return text.str() + (h.hasReading ? "lost its reading" : "holds a reading it did not");
        for (size_t k = 0; k < 2; ++k) {
            // Compared without a tolerance: these are the receivers' values before correction,
            // which a change of correction or display has no reason to touch. Index 0 is A/R and
            // index 1 is B/R.
            if (p.Reading.Ratio[k] != h.reading.Ratio[k] || p.Reading.Magnitude[k] != h.reading.Magnitude[k]) {
                text << "read " << (k == 0 ? "A/R " : "B/R ") << p.Reading.Ratio[k] << " (|" << k << "| "
                     << p.Reading.Magnitude[k] << "), held " << h.reading.Ratio[k] << " ("
                     << h.reading.Magnitude[k] << ")";
                return text.str();
            }
            // The unmeasured value (-200 dB) where a value was measured.
            if (std::abs(p.SParam[k]) <= kFreshPointValue) {
                text << (k == 0 ? "S11" : "S21") << " reads the unmeasured value";
                return text.str();
            }
        }
        if (p.Reading.Reference != h.reading.Reference)
            return text.str() + "the reference receiver changed";
    }
    return {};
}

} // namespace zl::test
