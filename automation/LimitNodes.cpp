/*
 * Exchanges the limit and ripple tables of the active trace with a client as flat arrays of
 * doubles, and reports the test results. An array starts with its segment count, followed by a
 * fixed number of elements per segment. Clients see SI values while the lines hold the trace's own
 * units, so values are converted on the way in and out. A table write checks the array, holds the
 * line's updates with a Batch, clears the line and fills it segment by segment.
 */
#include "automation/LimitNodes.h"

#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/MainWindowChannels.h"
#include "automation/TraceAccess.h"
#include "traces/LimitLine.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"

#include <algorithm>
#include <vector>

namespace zl::limit_nodes {

namespace {

// Turns a trace without a limit line into a bus error, so callers can use the reference without a
// null test. Ripple does the same for the ripple line.
TLimitLine& Limit(TCall& c)
{
    TLimitLine* line = ActiveTrace(c).LimitLine();
    if (!line)
        throw ScpiError(kErrTraceIndex);
    return *line;
}

TRippleLine& Ripple(TCall& c)
{
    TRippleLine* line = ActiveTrace(c).RippleLine();
    if (!line)
        throw ScpiError(kErrTraceIndex);
    return *line;
}

// The number of displayed points, as an int so that it compares directly with point indices, which
// can be negative before clamping.
int PointCount(const TMeasurement& trace) { return static_cast<int>(trace.DisplayData().size()); }

// The elements of a table array whose segments take `width` elements each,
// checked whole before anything changes: one dimension, a count that
// matches, at most the table's limit, every element finite.
const std::vector<double>& TableArray(const TAutoValue& value, size_t width)
{
    const std::vector<double>* elements = ReadNumbers(value);
    if (!elements || elements->empty())
        throw ScpiError(kErrLimitData);
    // Must precede the integer conversion below, so that no NaN or infinity reaches it.
    RefuseNonFinite(value);
    const int32_t n = ElementToInt32(elements->front());
    // The sign is tested before n is cast to an unsigned size. With width 5, two segments need 1 +
    // 2 * 5 = 11 elements; a lone 0 is valid and empties the table.
    if (n < 0 || n > kMaxLimitSegments || elements->size() - 1 != static_cast<size_t>(n) * width)
        throw ScpiError(kErrLimitData);
    return *elements;
}

// Bus codes: 0 off, 1 upper limit, 2 lower limit.
constexpr uint8_t kModelTypeOfCode[] = {kLimitOff, kLimitMax, kLimitMin};

// The reverse of kModelTypeOfCode; a type that is neither upper nor lower reads as 0.
int CodeOfModelType(uint8_t type)
{
    if (type == kLimitMax)
        return 1;
    if (type == kLimitMin)
        return 2;
    return 0;
}

// Holds the line's test and change event until the table is complete,
// however the rebuild ends.
template <typename Line>
class Batch {
public:
    // The constructor and destructor pair BeginUpdate with EndUpdate, so a throw in the middle of
    // a rebuild still releases the line.
    explicit Batch(Line& line) : line_(line) { line_.BeginUpdate(); }
    ~Batch() { line_.EndUpdate(); }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    Line& line_;
};

} // namespace

// ---- CALCulate:SELected:LIMit ---------------------------------------------------------

TAutoValue GetLimitData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    const TLimitLine& line = Limit(c);
    std::vector<double> data;
    // One count plus five elements per segment: type code, begin and end stimulus, begin and end
    // response. PutLimitData takes the same layout, so a table that was read can be written back.
    data.reserve(1 + 5 * static_cast<size_t>(line.SegmentCount()));
    data.push_back(line.SegmentCount());
    for (int i = 0; i < line.SegmentCount(); ++i) {
        data.push_back(CodeOfModelType(line.GetLimitType(i)));
        data.push_back(trace.StimulusToSI(line.GetBegArgument(i)));
        data.push_back(trace.StimulusToSI(line.GetEndArgument(i)));
        data.push_back(trace.ResponseToSI(line.GetBegValue(i)));
        data.push_back(trace.ResponseToSI(line.GetEndValue(i)));
    }
    return data;
}

TAutoValue PutLimitData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    TLimitLine& line = Limit(c);
    // Checked before the Batch and Clear, so an array of the wrong shape leaves the old table in
    // place.
    const std::vector<double>& e = TableArray(c.Value(), 5);
    const int n = ElementToInt32(e[0]);
    Batch batch(line);
    line.Clear();
    for (int i = 0; i < n; ++i) {
        // Skips the count and the earlier segments: segment 0 starts at element 1, segment 1 at
        // element 6.
        const size_t at = 1 + 5 * static_cast<size_t>(i);
        line.InsertSegment(i);
        const int32_t code = ElementToInt32(e[at]);
        // The code indexes kModelTypeOfCode below, so it must lie within the three entries.
        if (code < 0 || code > 2)
            throw ScpiError(kErrLimitData);
        line.SetLimitType(i, kModelTypeOfCode[code]);
        line.SetBegArgument(i, trace.StimulusFromSI(e[at + 1]));
        line.SetEndArgument(i, trace.StimulusFromSI(e[at + 2]));
        line.SetBegValue(i, trace.ResponseFromSI(e[at + 3]));
        line.SetEndValue(i, trace.ResponseFromSI(e[at + 4]));
    }
    return {};
}

// The line stores whether it passed and the bus asks whether it failed, hence the negation.
TAutoValue GetLimitFail(TCall& c) { return !Limit(c).LimitLinePassed(); }

TAutoValue GetLimitState(TCall& c) { return ActiveTrace(c).Settings().LimitTest; }

TAutoValue PutLimitState(TCall& c)
{
    ActiveTrace(c).SetLimitTest(ReadBool(c.Value()));
    return {};
}

TAutoValue GetLimitDisplay(TCall& c) { return ActiveTrace(c).Settings().ShowLimit; }

TAutoValue PutLimitDisplay(TCall& c)
{
    ActiveTrace(c).SetShowLimit(ReadBool(c.Value()));
    return {};
}

TAutoValue GetLimitReportAll(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    const TLimitLine& line = Limit(c);
    const int n = PointCount(trace);
    // Four elements per point: stimulus, result, upper limit, lower limit. The zeros remain as the
    // limits of points that no segment covers.
    std::vector<double> report(4 * static_cast<size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        report[4 * static_cast<size_t>(k)] = trace.PointStimulusToSI(k);
        // Result -1 means that no limit applies; a covered point gets 1 for pass or 0 for fail.
        report[4 * static_cast<size_t>(k) + 1] = -1.0;
    }
    for (int i = 0; i < line.SegmentCount(); ++i) {
        const uint8_t type = line.GetLimitType(i);
        if (type != kLimitMin && type != kLimitMax)
            continue;
        // The limits are taken with the line's offsets applied, unlike the table in GetLimitData,
        // which reads them without.
        const double b = line.GetBegArgumentWithOffset(i);
        const double e = line.GetEndArgumentWithOffset(i);
        const double vb = line.GetBegValueWithOffset(i);
        const double ve = line.GetEndValueWithOffset(i);
        // Clamped to the existing points, with the end index left out. If b equals e, both give
        // the same index and the loop does not run, so the division by e - b is never reached.
        const int first = std::max(trace.IndexOfStimulus(b), 0);
        const int stop = std::min(trace.IndexOfStimulus(e), n);
        const bool upper = type == kLimitMax;
        for (int k = first; k < stop; ++k) {
            // Linear interpolation along the segment: from -10 at 1 to -20 at 3, a point at 2 gets
            // -10 + (-10) * 1 / 2 = -15.
            const double limit = vb + (ve - vb) * (trace.StimulusAt(k) - b) / (e - b);
            const size_t at = 4 * static_cast<size_t>(k);
            report[at + (upper ? 2 : 3)] = trace.ResponseToSI(limit);
            // The sign makes the good side positive: with limit -15 and value -12 the difference
            // is 3, which fails an upper limit and passes a lower one. A value exactly on the
            // limit passes. Both numbers are still in the trace's units here.
            report[at + 1] = (trace.ValueAt(k) - limit) * (upper ? -1.0 : 1.0) >= 0.0 ? 1.0 : 0.0;
        }
    }
    return report;
}

namespace {

// The failing points of the last test, record by record; records naming a
// segment or point no longer there are left out.
template <typename Visit>
void ForEachFailingPoint(const TMeasurement& trace, const TLimitLine& line, Visit&& visit)
{
    const int n = PointCount(trace);
    for (const FailSegment& f : line.FailSegments()) {
        if (f.Segment < 0 || f.Segment >= line.SegmentCount())
            continue;
        // Last is included: a record from 3 to 5 visits 3, 4 and 5, or just 3 and 4 if the trace
        // has five points. A point named by two records is visited twice.
        for (int p = std::max(f.First, 0); p <= f.Last && p < n; ++p)
            visit(p);
    }
}

} // namespace

TAutoValue GetLimitReportData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    std::vector<double> data;
    ForEachFailingPoint(trace, Limit(c), [&](int p) { data.push_back(trace.PointStimulusToSI(p)); });
    return data;
}

// Uses the same walk as GetLimitReportData, so the count matches the length of that array,
// repeated points included.
TAutoValue GetLimitReportPoints(TCall& c)
{
    int64_t count = 0;
    ForEachFailingPoint(ActiveTrace(c), Limit(c), [&](int) { ++count; });
    return count;
}

TAutoValue GetLimitAmplitudeOffset(TCall& c) { return ActiveTrace(c).ResponseToSI(Limit(c).RelativeValue()); }

// The offset arrives in SI units and is stored in the trace's response units; the stimulus offset
// uses the stimulus conversion instead.
TAutoValue PutLimitAmplitudeOffset(TCall& c)
{
    Limit(c).SetRelativeValue(ActiveTrace(c).ResponseFromSI(ReadDouble(c.Value())));
    return {};
}

TAutoValue LimitMarkerOffset(TCall&) { return {}; }

TAutoValue GetLimitStimulusOffset(TCall& c) { return ActiveTrace(c).StimulusToSI(Limit(c).RelativeArgument()); }

TAutoValue PutLimitStimulusOffset(TCall& c)
{
    Limit(c).SetRelativeArgument(ActiveTrace(c).StimulusFromSI(ReadDouble(c.Value())));
    return {};
}

// ---- CALCulate:SELected:RLIMit --------------------------------------------------------

TAutoValue GetRippleData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    const TRippleLine& line = Ripple(c);
    std::vector<double> data;
    // Four elements per segment, as a ripple segment has a single limit: state, begin, end, limit.
    // The state goes out as stored, without a code table.
    data.reserve(1 + 4 * static_cast<size_t>(line.SegmentCount()));
    data.push_back(line.SegmentCount());
    for (int i = 0; i < line.SegmentCount(); ++i) {
        data.push_back(line.GetRippleType(i));
        data.push_back(trace.StimulusToSI(line.GetRippleBegArgument(i)));
        data.push_back(trace.StimulusToSI(line.GetRippleEndArgument(i)));
        data.push_back(trace.ResponseToSI(line.GetRippleLimit(i)));
    }
    return data;
}

TAutoValue PutRippleData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    TRippleLine& line = Ripple(c);
    const std::vector<double>& e = TableArray(c.Value(), 4);
    const int n = ElementToInt32(e[0]);
    Batch batch(line);
    line.Clear();
    for (int i = 0; i < n; ++i) {
        const size_t at = 1 + 4 * static_cast<size_t>(i);
        line.InsertSegment(i);
        const int32_t state = ElementToInt32(e[at]);
        // Tested before the cast to a byte, which would otherwise fold a number such as 257 into
        // 1.
        if (state != kRippleOff && state != kRippleOn)
            throw ScpiError(kErrLimitData);
        line.SetRippleType(i, static_cast<uint8_t>(state));
        line.SetRippleBegArgument(i, trace.StimulusFromSI(e[at + 1]));
        line.SetRippleEndArgument(i, trace.StimulusFromSI(e[at + 2]));
        line.SetRippleLimit(i, trace.ResponseFromSI(e[at + 3]));
    }
    return {};
}

TAutoValue GetRippleFail(TCall& c) { return !Ripple(c).RippleLinePassed(); }

TAutoValue GetRippleState(TCall& c) { return ActiveTrace(c).Settings().RippleTest; }

TAutoValue PutRippleState(TCall& c)
{
    ActiveTrace(c).SetRippleTest(ReadBool(c.Value()));
    return {};
}

TAutoValue GetRippleLine(TCall& c) { return ActiveTrace(c).Settings().ShowRippleLimit; }

TAutoValue PutRippleLine(TCall& c)
{
    ActiveTrace(c).SetShowRippleLimit(ReadBool(c.Value()));
    return {};
}

// Kept for clients written for the old interface: no selection exists.
TAutoValue GetRippleSelect(TCall&) { return int64_t{0}; }
// The value is not even read, so any type is accepted, and the next read still gives 0.
TAutoValue PutRippleSelect(TCall&) { return {}; }
TAutoValue GetRippleValue(TCall&) { return std::string(); }
TAutoValue PutRippleValue(TCall&) { return {}; }

TAutoValue GetRippleReport(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    const TRippleLine& line = Ripple(c);
    // Element 0 is the number of reported segments, raised as they are added; three elements
    // follow for each.
    std::vector<double> report{0.0};
    for (int i = 0; i < line.SegmentCount(); ++i) {
        if (line.GetRippleType(i) != kRippleOn)
            continue;
        // The ripple is the spread between the highest and lowest value of the segment.
        const double ripple = line.GetRippleMax(i) - line.GetRippleMin(i);
        // Numbered from 1 by position in the table, so skipped segments leave gaps: with only the
        // first and third on, the report holds 2, then three elements starting with 1 and three
        // starting with 3.
        report.push_back(i + 1);
        report.push_back(trace.ResponseToSI(ripple));
        // 1 marks a failure. A ripple equal to the limit passes, and the comparison uses the
        // trace's units, not the converted value.
        report.push_back(line.GetRippleLimit(i) < ripple ? 1.0 : 0.0);
        report[0] += 1.0;
    }
    return report;
}

} // namespace zl::limit_nodes
