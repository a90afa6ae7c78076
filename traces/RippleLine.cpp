/*
 * Keeps a table of stimulus spans and checks that the trace stays near its own mean inside each
 * span. The setters ignore a bad index, store the value and end in Changed(), while inserting,
 * deleting and clearing rows end in NotifyChanged(). The test rebuilds both fail lists from
 * nothing and writes the mean and extremes back into the rows, so the pass verdict follows from
 * the lists being empty. Only the settings of a row go to the ini file, not its results.
 */
#include "traces/RippleLine.h"

#include "model/CustomIniFile.h"
#include "traces/Measurement.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

double FiniteOr0(double x) { return std::isfinite(x) ? x : 0.0; }

} // namespace

void TRippleLine::SetRippleBegArgument(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    RippleSegment& s = At(i);
    // A begin moved past the end drags the end along, so the span shrinks to one stimulus instead
    // of turning over: 1..5 with a new begin of 7 becomes 7..7.
    if (x > s.RippleEndArgument)
        s.RippleEndArgument = x;
    s.RippleBegArgument = x;
    Changed();
}

void TRippleLine::SetRippleEndArgument(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    RippleSegment& s = At(i);
    if (x < s.RippleBegArgument)
        s.RippleBegArgument = x;
    s.RippleEndArgument = x;
    Changed();
}

void TRippleLine::SetRippleLimit(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    // Without a trace there are no limits to hold x to, and it is stored as given.
    if (const TMeasurement* trace = Trace())
        x = std::min(std::max(x, trace->GetLowerValueLimit()), trace->GetUpperValueLimit());
    At(i).RippleLimit = x;
    Changed();
}

void TRippleLine::SetRippleType(int i, uint8_t type)
{
    if (!Valid(i))
        return;
    At(i).RippleType = type;
    Changed();
}

void TRippleLine::InsertSegment(int i)
{
    RippleSegment s;
    if (segments_.empty()) {
        s.RippleBegArgument = s.RippleEndArgument = Trace() ? Trace()->StimulusAt(0) : 0.0;
        segments_.push_back(s);
    } else {
        // Any index is brought to an existing row: in a table of 3 rows, 9 copies row 2 and -5
        // copies row 0. The new row goes directly after the copied one.
        i = std::clamp(i, 0, SegmentCount() - 1);
        s.RippleBegArgument = At(i).RippleBegArgument;
        s.RippleEndArgument = At(i).RippleEndArgument;
        segments_.insert(segments_.begin() + i + 1, s);
    }
    NotifyChanged();
}

void TRippleLine::DeleteSegment(int i)
{
    if (!Valid(i))
        return;
    segments_.erase(segments_.begin() + i);
    NotifyChanged();
}

void TRippleLine::Clear()
{
    segments_.clear();
    // The fail lists go with the rows, since an emptied table must count as passed.
    failPoints_.clear();
    failBounds_.clear();
    NotifyChanged();
}

void TRippleLine::TestRippleLine()
{
    failPoints_.clear();
    failBounds_.clear();
    const TMeasurement* trace = Trace();
    if (!trace || segments_.empty())
        return;
    TraceStimuli(*trace, stimuli_);
    const int n = static_cast<int>(stimuli_.size());
    if (n == 0)
        return;
    const double first = stimuli_.front();
    const double last = stimuli_.back();
    for (int i = 0; i < SegmentCount(); ++i) {
        RippleSegment& s = At(i);
        // A row that is not On keeps the results of its last test.
        if (s.RippleType != kRippleOn)
            continue;
        const double b = s.RippleBegArgument;
        const double e = s.RippleEndArgument;
        const double vb = trace->ValueAtStimulus(b);
        const double ve = trace->ValueAtStimulus(e);
        // Both interpolated ends enter the sum, which is why the divisor is count + 2 and cannot
        // be zero even when no point lies inside. Ends 1 and 3 with inside points 2 and 6 give 12
        // / 4 = 3.
        double sum = vb + ve;
        int count = 0;
        double lo = std::min(vb, ve);
        double hi = std::max(vb, ve);
        // A segment sweep need not run upward: every point is looked at.
        auto inside = [&](int p) {
            const double x = stimuli_[static_cast<size_t>(p)];
            return b <= x && x <= e;
        };
        for (int p = 0; p < n; ++p) {
            if (!inside(p))
                continue;
            const double v = trace->ValueAt(p);
            sum += v;
            ++count;
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        s.Mean = sum / (count + 2);
        s.Min = lo;
        s.Max = hi;
        s.Tested = true;
        const double half = s.RippleLimit * 0.5;
        // A second pass is needed because the mean is known only after all points are summed. With
        // mean 3 and limit 4, half is 2: a value of 6 fails, while 1 lies exactly on the edge and
        // passes. Overlapping segments can list the same point twice.
        for (int p = 0; p < n; ++p)
            if (inside(p) && std::abs(trace->ValueAt(p) - s.Mean) > half)
                failPoints_.push_back(p);
        // An end outside first..last still counts in the mean but is not reported as failing.
        auto endFails = [&](double x, double v) { return x >= first && x <= last && std::abs(v - s.Mean) > half; };
        const bool begin = endFails(b, vb);
        const bool end = endFails(e, ve);
        if (begin || end)
            failBounds_.push_back({i, begin, end});
    }
}

void TRippleLine::WriteRippleLine(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteInteger(section, "RippleSegmentCount", SegmentCount());
    for (int i = 0; i < SegmentCount(); ++i) {
        const RippleSegment& s = At(i);
        const std::string n = std::to_string(i);
        ini.WriteFloat(section, "RippleBegArgument" + n, s.RippleBegArgument);
        ini.WriteFloat(section, "RippleEndArgument" + n, s.RippleEndArgument);
        ini.WriteFloat(section, "RippleLimit" + n, s.RippleLimit);
        // The stored code is written, not the type in effect, so a code past On survives saving
        // and reading.
        ini.WriteInteger(section, "RippleType" + n, s.RippleType);
    }
}

void TRippleLine::ReadRippleLine(const TCustomIniFile& ini, const std::string& section)
{
    segments_.clear();
    // A damaged count stops at the table's bound; a row without keys of its
    // own reads zeros and off.
    const int count = std::clamp(ini.ReadInteger(section, "RippleSegmentCount", 0), 0, kMaxLimitSegments);
    segments_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        RippleSegment s;
        s.RippleBegArgument = FiniteOr0(ini.ReadFloat(section, "RippleBegArgument" + n, 0.0));
        s.RippleEndArgument = FiniteOr0(ini.ReadFloat(section, "RippleEndArgument" + n, 0.0));
        s.RippleLimit = FiniteOr0(ini.ReadFloat(section, "RippleLimit" + n, 0.0));
        // Only the low byte is kept: 258 reads as 2, which the test treats as Off.
        s.RippleType = static_cast<uint8_t>(ini.ReadInteger(section, "RippleType" + n, 0) & 0xFF);
        segments_.push_back(s);
    }
}

} // namespace zl
