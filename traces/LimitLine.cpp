/*
 * Holds a trace's limit table and tests the displayed points against it. Setters that accept a
 * value store it and go through Changed, while inserting, deleting and clearing only notify.
 * TestLimitLine rebuilds both result lists from the offset segments and a fresh copy of the
 * trace's axis. Results name segments by index, so they describe the table as it stood at that
 * test. Reading a stored table replaces rows and offsets and does neither.
 */
#include "traces/LimitLine.h"

#include "model/CustomIniFile.h"
#include "traces/Measurement.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

// Equal within 1e-12 of the smaller magnitude: a zero equals only a zero.
bool SameValue(double a, double b) { return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b)); }

// Keeps NaN and infinities from a stored table out of the test, where a NaN limit would make every
// comparison false and so hide failures.
double FiniteOr0(double x) { return std::isfinite(x) ? x : 0.0; }

} // namespace

void TraceStimuli(const TMeasurement& trace, std::vector<double>& stimuli)
{
    const int n = static_cast<int>(trace.DisplayData().size());
    // Resizing the caller's vector lets the test reuse its storage from run to run.
    stimuli.resize(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
        stimuli[static_cast<size_t>(p)] = trace.StimulusAt(p);
}

double TLimitLine::GetBegArgument(int i) const { return Valid(i) ? segments_[static_cast<size_t>(i)].BegArgument : 0.0; }
double TLimitLine::GetEndArgument(int i) const { return Valid(i) ? segments_[static_cast<size_t>(i)].EndArgument : 0.0; }
double TLimitLine::GetBegValue(int i) const { return Valid(i) ? segments_[static_cast<size_t>(i)].BegValue : 0.0; }
double TLimitLine::GetEndValue(int i) const { return Valid(i) ? segments_[static_cast<size_t>(i)].EndValue : 0.0; }
uint8_t TLimitLine::GetLimitType(int i) const
{
    return Valid(i) ? LimitTypeInEffect(segments_[static_cast<size_t>(i)].LimitType) : kLimitOff;
}

void TLimitLine::SetBegArgument(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    LimitSegment& s = segments_[static_cast<size_t>(i)];
    // Setting the begin of a segment 10..20 to 25 gives 25..25, so this setter never leaves a
    // negative width. The result has zero width and is tested only at its ends.
    if (x > s.EndArgument)
        s.EndArgument = x;
    s.BegArgument = x;
    Changed();
}

void TLimitLine::SetEndArgument(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    LimitSegment& s = segments_[static_cast<size_t>(i)];
    if (x < s.BegArgument)
        s.BegArgument = x;
    s.EndArgument = x;
    Changed();
}

namespace {

double HeldToFormat(const TMeasurement* trace, double x)
{
    if (!trace)
        return x;
    // The upper limit is applied last. Without a trace there is no format to hold to, and the
    // value stays as given.
    return std::min(std::max(x, trace->GetLowerValueLimit()), trace->GetUpperValueLimit());
}

} // namespace

void TLimitLine::SetBegValue(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    segments_[static_cast<size_t>(i)].BegValue = HeldToFormat(Trace(), x);
    Changed();
}

void TLimitLine::SetEndValue(int i, double x)
{
    if (!Valid(i) || !std::isfinite(x))
        return;
    segments_[static_cast<size_t>(i)].EndValue = HeldToFormat(Trace(), x);
    Changed();
}

void TLimitLine::SetLimitType(int i, uint8_t type)
{
    if (!Valid(i))
        return;
    // Stored unchecked: a code such as 7 is kept and saved as 7, but reads as Off through
    // GetLimitType and matches neither Min nor Max in the test.
    segments_[static_cast<size_t>(i)].LimitType = type;
    Changed();
}

void TLimitLine::SetRelativeArgument(double x)
{
    if (!std::isfinite(x) || SameValue(x, relativeArgument_))
        return;
    relativeArgument_ = x;
    Changed();
}

void TLimitLine::SetRelativeValue(double x)
{
    if (!std::isfinite(x) || SameValue(x, relativeValue_))
        return;
    relativeValue_ = x;
    Changed();
}

void TLimitLine::InsertSegment(int i)
{
    // An empty table is handled apart because the clamp below would get an upper bound of -1,
    // under its lower bound, which is undefined.
    if (segments_.empty()) {
        const double first = Trace() ? Trace()->StimulusAt(0) : 0.0;
        segments_.push_back({first, first, 0.0, 0.0, kLimitOff});
    } else {
        i = std::clamp(i, 0, SegmentCount() - 1);
        const LimitSegment& s = segments_[static_cast<size_t>(i)];
        // Taken by value before the insert, which may reallocate and leave s dangling. With three
        // rows, i = 99 is lowered to 2 and the new row becomes number 3.
        const LimitSegment copy{s.BegArgument, s.EndArgument, 0.0, 0.0, kLimitOff};
        segments_.insert(segments_.begin() + i + 1, copy);
    }
    NotifyChanged();
}

void TLimitLine::DeleteSegment(int i)
{
    if (!Valid(i))
        return;
    segments_.erase(segments_.begin() + i);
    NotifyChanged();
}

void TLimitLine::Clear()
{
    relativeArgument_ = 0.0;
    relativeValue_ = 0.0;
    segments_.clear();
    // With no segments left, old results would point at nothing; emptying them also makes
    // LimitLinePassed true.
    failSegments_.clear();
    failBounds_.clear();
    NotifyChanged();
}

void TLimitLine::TestLimitLine()
{
    // Cleared ahead of the early returns, so a line without a trace, segments or points counts as
    // passed.
    failSegments_.clear();
    failBounds_.clear();
    const TMeasurement* trace = Trace();
    if (!trace || segments_.empty())
        return;
    TraceStimuli(*trace, stimuli_);
    const int n = static_cast<int>(stimuli_.size());
    if (n == 0)
        return;
    // The first and last stimuli serve as the lowest and highest, which relies on an axis that
    // does not descend.
    const double first = stimuli_.front();
    const double last = stimuli_.back();
    for (int i = 0; i < SegmentCount(); ++i) {
        const LimitSegment& s = segments_[static_cast<size_t>(i)];
        const double b = s.BegArgument + relativeArgument_;
        const double e = s.EndArgument + relativeArgument_;
        const double vb = s.BegValue + relativeValue_;
        // The stimulus offset shifts both ends alike, so the width and slope can use the stored
        // numbers.
        const double width = s.EndArgument - s.BegArgument;
        const bool min = s.LimitType == kLimitMin;
        const bool max = s.LimitType == kLimitMax;
        // A zero-width segment has no slope to test points against.
        if ((min || max) && width != 0.0) {
            const double slope = (s.EndValue - s.BegValue) / width;
            // A segment 100..200 with values -10..-20 and offsets 10 and 1 has b = 110, vb = -9
            // and slope -0.1, so the limit at 160 is -14.
            auto limit = [&](int p) { return vb + slope * (stimuli_[static_cast<size_t>(p)] - b); };
            auto inside = [&](int p) {
                const double x = stimuli_[static_cast<size_t>(p)];
                return b <= x && x <= e;
            };
            int p = 0;
            while (p < n) {
                if (!inside(p)) {
                    ++p;
                    continue;
                }
                const double v = trace->ValueAt(p);
                const double c = limit(p);
                // The comparisons are strict, so a value exactly on the line passes here; a NaN
                // value passes too.
                if (!((min && v < c) || (max && v > c))) {
                    ++p;
                    continue;
                }
                // A value on the line carries a run on but never starts one.
                int q = p + 1;
                // Only the far end is checked: p was already inside, and on a rising axis later
                // points stay above b.
                while (q < n && stimuli_[static_cast<size_t>(q)] <= e) {
                    const double w = trace->ValueAt(q);
                    const double d = limit(q);
                    if (!((min && w <= d) || (max && w >= d)))
                        break;
                    ++q;
                }
                failSegments_.push_back({i, p, q - 1});
                // Point q has either passed or lies beyond e, so it is skipped. For a flat Max
                // limit of 0 and values 1, 0, 2, -1 at points 4 to 7, the run is 4..6 and the scan
                // resumes at 8.
                p = q + 1;
            }
        }
        // Tests an end at its own stimulus, so a segment 120..150 between points at 100 and 200
        // can still fail though it holds no point. An end outside the axis never fails, nor does
        // one of an Off segment.
        auto endFails = [&](double x, double c) {
            if (x < first || x > last)
                return false;
            const double v = trace->ValueAtStimulus(x);
            return (min && v < c) || (max && v > c);
        };
        const bool begin = endFails(b, vb);
        // Takes the stored end value, not the slope, so it also works for zero width, where the
        // two ends may carry different limits at one stimulus.
        const bool end = endFails(e, s.EndValue + relativeValue_);
        if (begin || end)
            failBounds_.push_back({i, begin, end});
    }
}

void TLimitLine::WriteLimitLine(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteFloat(section, "RelativeArgument", relativeArgument_);
    ini.WriteFloat(section, "RelativeValue", relativeValue_);
    ini.WriteInteger(section, "SegmentCount", SegmentCount());
    for (int i = 0; i < SegmentCount(); ++i) {
        const LimitSegment& s = segments_[static_cast<size_t>(i)];
        // The row number is appended to each key, so row 2 is stored under BegArgument2,
        // EndArgument2 and so on.
        const std::string n = std::to_string(i);
        ini.WriteFloat(section, "BegArgument" + n, s.BegArgument);
        ini.WriteFloat(section, "EndArgument" + n, s.EndArgument);
        ini.WriteFloat(section, "BegValue" + n, s.BegValue);
        ini.WriteFloat(section, "EndValue" + n, s.EndValue);
        ini.WriteInteger(section, "LimitType" + n, s.LimitType);
    }
}

void TLimitLine::ReadLimitLine(const TCustomIniFile& ini, const std::string& section)
{
    // Only the table is replaced; results of an earlier test stay until the next one.
    segments_.clear();
    relativeArgument_ = FiniteOr0(ini.ReadFloat(section, "RelativeArgument", 0.0));
    relativeValue_ = FiniteOr0(ini.ReadFloat(section, "RelativeValue", 0.0));
    // A damaged count stops at the table's bound; a row without keys of its
    // own reads zeros and off.
    const int count = std::clamp(ini.ReadInteger(section, "SegmentCount", 0), 0, kMaxLimitSegments);
    segments_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        LimitSegment s;
        s.BegArgument = FiniteOr0(ini.ReadFloat(section, "BegArgument" + n, 0.0));
        s.EndArgument = FiniteOr0(ini.ReadFloat(section, "EndArgument" + n, 0.0));
        s.BegValue = FiniteOr0(ini.ReadFloat(section, "BegValue" + n, 0.0));
        s.EndValue = FiniteOr0(ini.ReadFloat(section, "EndValue" + n, 0.0));
        // Masking keeps the low byte: 258 becomes 2, which is Max, and -1 becomes 255, which acts
        // as Off.
        s.LimitType = static_cast<uint8_t>(ini.ReadInteger(section, "LimitType" + n, 0) & 0xFF);
        segments_.push_back(s);
    }
}

} // namespace zl
