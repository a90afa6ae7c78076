#pragma once

#include "display/ValueCallbacks.h"

#include <memory>
#include <string>
#include <vector>

namespace zl {

struct RangeParam;
class TRange;

// What a value column of the segment grid shows and edits.
enum class TSegmentColumn { Start, Stop, Center, Span, Points, IFBW, Power, Delay };

// The value columns after the number column: Start/Stop or Center/Span,
// Points, then IFBW, Power and Delay as far as their lists are on.
std::vector<TSegmentColumn> SegmentColumns(const RangeParam& params);
// The column's title in the interface language.
std::string SegmentColumnTitle(TSegmentColumn column);
// The text of a cell: frequencies and bandwidths with their unit, points
// as an integer, power and delay with six significant digits.
std::string SegmentCellText(const TRange& range, int segment, TSegmentColumn column);

// The number a cell editor starts from, in the model's unit (MHz, Hz, dBm, ms).
double SegmentCellValue(const TRange& range, int segment, TSegmentColumn column);
// Hands a typed value to the range's setter (points and bandwidths
// truncated); the setter clamps and snaps.
void SetSegmentCellValue(TRange& range, int segment, TSegmentColumn column, double value);
// The column's step rule: moves `value` by `n` steps within the segment's limits.
void StepSegmentCellValue(const TRange& range, int segment, TSegmentColumn column, double& value, int n);

// The callbacks and options of one cell's editor.
struct TSegmentCellEditing {
    TOnGetValue OnGetValue;
    TOnSetValue OnSetValue;
    TOnIncrement OnIncrement;
    TOnGetUnitFactor OnGetUnitFactor; // none for points and power
    bool DelayedIncrement = false;
    bool BigValue = false;
};

// The content of the segment grid: the range it shows (not owned) and the
// columns that range's lists give. Texts are read from the range whenever
// they are asked for, so a view over it paints only the rows on screen.
class TSegmentTable {
public:
    // Shows `range` (none: an empty table). Another range, or none, ends
    // what the editors opened on the old one may still write.
    void SetRange(TRange* range);
    TRange* Range() const { return range_; }

    int SegmentCount() const;
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TSegmentColumn Column(int column) const { return columns_.at(static_cast<size_t>(column)); }
    std::string Title(int column) const;
    // Empty outside the table.
    std::string Text(int segment, int column) const;

    // The editor callbacks of a cell. They act on this range's segment while
    // the table still shows that range and the segment exists; afterwards
    // they read 0 and write nothing.
    TSegmentCellEditing Editing(int segment, int column) const;

private:
    TRange* range_ = nullptr;
    std::vector<TSegmentColumn> columns_;
    std::shared_ptr<TRange*> shown_;
};

// A click on the cell clicked just before opens its editor. The remembered
// cell starts as the first segment's first value column.
class TSecondClick {
public:
    // True when this click opens the editor; remembers the cell either way.
    bool Click(int segment, int column);

private:
    int segment_ = 0;
    int column_ = 0;
};

} // namespace zl
