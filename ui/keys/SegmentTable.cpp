/*
 * Turns the segments of a range into grid titles, cell texts and editor callbacks. SetRange stores
 * the range and builds the column list from its flags; Title, Text and Editing map a column index
 * through that list to a column kind, and the free functions switch on the kind to reach the
 * range. The column list is a snapshot, so SetRange must run again after a change of entry mode or
 * of a list flag, even for the same range. Cell values are read from the range at each request.
 */
#include "ui/keys/SegmentTable.h"

#include "display/LangModule.h"
#include "model/MeasureUnits.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "model/Segment.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"
#include "ui/keys/KeyTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace zl {

namespace {

constexpr double kFrequencyStep = 0.001; // MHz
constexpr double kDelayStep = 0.01;      // ms

// The nearest multiple of `m` (halves up); `m` of 0 leaves the value.
double RoundToMultiple(double value, double m)
{
    // With m = 5, 13 gives floor(2.6 + 0.5) = 3 and so 15, while 12 gives floor(2.9) = 2 and so
    // 10. Halves go up below zero too: -12.5 becomes -10.
    return m > 0.0 ? std::floor(value / m + 0.5) * m : value;
}

// The next bandwidth of the list up or down from the entry nearest to `hz`,
// held at the list's ends.
double StepBandwidth(double hz, int n)
{
    const auto* first = std::begin(kSegmentIFBandwidths);
    const auto* last = std::end(kSegmentIFBandwidths) - 1;
    // The search relies on NearestSegmentIFBW returning an entry of this same list. Here last is
    // the final entry itself, so last + 1 is the end of the search.
    const auto* at = std::find(first, last + 1, NearestSegmentIFBW(SaturateToInt(hz)));
    // Only the sign of n counts: 1 and 10 both move one entry, and 0 gives the nearest entry
    // itself.
    if (n > 0 && at < last)
        ++at;
    else if (n < 0 && at > first)
        --at;
    return *at;
}

std::string BandwidthText(int hz)
{
    double value = hz;
    unsigned index = 0;
    return FormatWithUnit(value, index, FrequencyUnits, UseEnglishTexts());
}

// The unit of a column's values, for prefix letters; 0: points and dBm.
double SegmentColumnUnit(TSegmentColumn column)
{
    // Editing reads a result of 0 as "no unit" and then leaves the unit callback empty.
    switch (column) {
    case TSegmentColumn::Start:
    case TSegmentColumn::Stop:
    case TSegmentColumn::Center:
    case TSegmentColumn::Span:
        return kUnitMHz;
    case TSegmentColumn::IFBW:
        return kUnitHz;
    case TSegmentColumn::Delay:
        return kUnitMs;
    case TSegmentColumn::Points:
    case TSegmentColumn::Power:
        break;
    }
    return 0.0;
}

} // namespace

std::vector<TSegmentColumn> SegmentColumns(const RangeParam& p)
{
    using C = TSegmentColumn;
    // The order is fixed, but the index of a column is not. With start/stop entry, IFBW and Delay
    // on, Delay is column 4; switching Power on moves it to 5.
    std::vector<C> columns;
    if (p.SegmentCenterPriority)
        columns = {C::Center, C::Span, C::Points};
    else
        columns = {C::Start, C::Stop, C::Points};
    if (p.SegmentListIFBW)
        columns.push_back(C::IFBW);
    if (p.SegmentListPower)
        columns.push_back(C::Power);
    if (p.SegmentListDelay)
        columns.push_back(C::Delay);
    return columns;
}

std::string SegmentColumnTitle(TSegmentColumn column)
{
    // Indexed by the enum value, so the titles must stand in the order of TSegmentColumn.
    static constexpr const char* kTitles[] = {"Start", "Stop", "Center", "Span", "Points", "IFBW", "Power", "Delay"};
    const char* title = kTitles[static_cast<size_t>(column)];
    return LangModule ? LangModule->Translate(title) : std::string(title);
}

std::string SegmentCellText(const TRange& range, int segment, TSegmentColumn column)
{
    switch (column) {
    case TSegmentColumn::Points:
        return FormatInt(range.GetSegmentPoints(segment));
    case TSegmentColumn::IFBW:
        return BandwidthText(range.GetSegmentIFBW(segment));
    case TSegmentColumn::Power:
        return GeneralText(range.GetSegmentPower(segment), Pick("dBm", "дБм"));
    case TSegmentColumn::Delay:
        return GeneralText(range.GetSegmentDelay(segment), Pick("ms", "мс"));
    // The four frequency columns share this branch and read through SegmentCellValue, so text and
    // editor start from the same number.
    default:
        return FrequencyText(SegmentCellValue(range, segment, column));
    }
}

double SegmentCellValue(const TRange& range, int segment, TSegmentColumn column)
{
    switch (column) {
    case TSegmentColumn::Start: return range.GetSegmentStart(segment);
    case TSegmentColumn::Stop: return range.GetSegmentStop(segment);
    case TSegmentColumn::Center: return range.GetSegmentCenter(segment);
    case TSegmentColumn::Span: return range.GetSegmentSpan(segment);
    case TSegmentColumn::Points: return range.GetSegmentPoints(segment);
    case TSegmentColumn::IFBW: return range.GetSegmentIFBW(segment);
    case TSegmentColumn::Power: return range.GetSegmentPower(segment);
    case TSegmentColumn::Delay: return range.GetSegmentDelay(segment);
    }
    return 0.0;
}

void SetSegmentCellValue(TRange& range, int segment, TSegmentColumn column, double value)
{
    switch (column) {
    case TSegmentColumn::Start: range.SetSegmentStart(segment, value); break;
    case TSegmentColumn::Stop: range.SetSegmentStop(segment, value); break;
    case TSegmentColumn::Center: range.SetSegmentCenter(segment, value); break;
    case TSegmentColumn::Span: range.SetSegmentSpan(segment, value); break;
    case TSegmentColumn::Points: range.SetSegmentPoints(segment, SaturateToInt(value)); break;
    case TSegmentColumn::IFBW: range.SetSegmentIFBW(segment, SaturateToInt(value)); break;
    case TSegmentColumn::Power: range.SetSegmentPower(segment, value); break;
    case TSegmentColumn::Delay: range.SetSegmentDelay(segment, value); break;
    }
}

// Changes only the caller's value, never the range; a stepped value reaches the segment through
// SetSegmentCellValue.
void StepSegmentCellValue(const TRange& range, int segment, TSegmentColumn column, double& value, int n)
{
    const double lower = range.GetSegmentLowerLimit(segment);
    const double upper = range.GetSegmentUpperLimit(segment);
    switch (column) {
    case TSegmentColumn::Start:
    case TSegmentColumn::Stop:
    case TSegmentColumn::Center:
        RoundToStep(value, n, kFrequencyStep);
        value = std::clamp(value, lower, upper);
        break;
    case TSegmentColumn::Span:
        RoundToStep(value, n, kFrequencyStep);
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds are reversed.
        value = std::clamp(value, 0.0, std::max(0.0, upper - lower));
        break;
    case TSegmentColumn::Points:
        // The size of the step is also the grid it lands on: 201 with n = 10 gives 211, rounded to
        // 210, and with n = -10 gives 191, rounded to 190. The max in the upper bound keeps the
        // bounds in order when the largest count is below the smallest.
        value = std::clamp(RoundToMultiple(value + n, std::abs(n)), double(range.GetSegmentMinPoints(segment)),
                           double(std::max(range.GetSegmentMinPoints(segment), range.GetSegmentMaxPoints(segment))));
        break;
    case TSegmentColumn::IFBW:
        value = StepBandwidth(value, n);
        break;
    case TSegmentColumn::Power:
        // A single step lands on whole dBm: -3.4 with n = 1 gives -2.4, rounded to -2.
        value = std::clamp(RoundToMultiple(value + n, std::abs(n)), kMinSourcePower, kMaxSourcePower);
        break;
    case TSegmentColumn::Delay: {
        // The same rule in units of 0.01 ms: 0.12 with n = 5 gives 0.17, which rounds to 0.15 on a
        // step of 0.05.
        const double step = std::abs(n) * kDelayStep;
        value = std::clamp(RoundToMultiple(value + n * kDelayStep, step), 0.0, kMaxMeasDelay);
        break;
    }
    }
}

// --- TSegmentTable -----------------------------------------------------------

void TSegmentTable::SetRange(TRange* range)
{
    // Editors hold only weak pointers to shown_, so replacing it cuts off those opened on the old
    // range. The same range keeps its token and its open editors go on working.
    if (range != range_ || !shown_) {
        range_ = range;
        shown_ = range ? std::make_shared<TRange*>(range) : nullptr;
    }
    columns_ = range ? SegmentColumns(range->Params()) : std::vector<TSegmentColumn>{};
}

int TSegmentTable::SegmentCount() const { return range_ ? range_->GetSegmentCount() : 0; }

std::string TSegmentTable::Title(int column) const
{
    return column >= 0 && column < ColumnCount() ? SegmentColumnTitle(Column(column)) : std::string();
}

std::string TSegmentTable::Text(int segment, int column) const
{
    // SegmentCount is 0 without a range, so this test also guards the dereference below.
    if (segment < 0 || segment >= SegmentCount() || column < 0 || column >= ColumnCount())
        return {};
    return SegmentCellText(*range_, segment, Column(column));
}

TSegmentCellEditing TSegmentTable::Editing(int segment, int column) const
{
    TSegmentCellEditing editing;
    if (segment < 0 || segment >= SegmentCount() || column < 0 || column >= ColumnCount())
        return editing;
    // The callbacks keep the kind, not the column index, so an editor stays on its quantity when
    // the column list is rebuilt while it is open.
    const TSegmentColumn kind = Column(column);
    // The editor may outlive this range on screen: it reaches the range only
    // while the table still shows it and still holds the segment.
    auto target = [shown = std::weak_ptr<TRange*>(shown_), segment]() -> TRange* {
        // Checked at every callback, because segments may be deleted while the editor is open.
        const std::shared_ptr<TRange*> range = shown.lock();
        return range && segment < (*range)->GetSegmentCount() ? *range : nullptr;
    };
    editing.OnGetValue = [target, segment, kind] {
        const TRange* range = target();
        return range ? SegmentCellValue(*range, segment, kind) : 0.0;
    };
    editing.OnSetValue = [target, segment, kind](double value) {
        if (TRange* range = target(); range && std::isfinite(value))
            SetSegmentCellValue(*range, segment, kind, value);
    };
    editing.OnIncrement = [target, segment, kind](double& value, int n) {
        if (const TRange* range = target(); range && std::isfinite(value))
            StepSegmentCellValue(*range, segment, kind, value, n);
    };
    if (const double unit = SegmentColumnUnit(kind); unit > 0.0)
        editing.OnGetUnitFactor = [unit] { return unit; };
    // True for Start, Stop, Center, Span and Points. BigValue takes in IFBW as well, while Power
    // and Delay get neither option.
    const bool frequencyOrPoints = kind != TSegmentColumn::IFBW && kind != TSegmentColumn::Power &&
                                   kind != TSegmentColumn::Delay;
    editing.DelayedIncrement = frequencyOrPoints;
    editing.BigValue = frequencyOrPoints || kind == TSegmentColumn::IFBW;
    return editing;
}

// --- TSecondClick ------------------------------------------------------------

bool TSecondClick::Click(int segment, int column)
{
    // Compared before the cell is overwritten. Clicks on (2,1), (2,1) give false, then true; with
    // (2,2) clicked in between, the return to (2,1) gives false again. No time limit applies.
    const bool again = segment == segment_ && column == column_;
    segment_ = segment;
    column_ = column;
    return again;
}

} // namespace zl
