#pragma once

#include "display/ValueCallbacks.h"

#include <memory>
#include <string>
#include <vector>

namespace zl {

class TMeasurement;

// Digits of the stimuli and the responses in the limit keys and grids: the
// view properties', else 7 and 5.
int LimitArgumentDigits();
int LimitValueDigits();

// Which of a trace's two tables a grid shows.
enum class TLimitTableKind { Limit, Ripple };

// The editor of one cell: a number (get, set, step; BigValue for stimuli
// while the time domain is on) or, in the type column, a pick list.
struct TLimitCellEditing {
    TOnGetValue OnGetValue;
    TOnSetValue OnSetValue;
    TOnIncrement OnIncrement;
    TOnGetUnitFactor OnGetUnitFactor; // the trace's stimulus or response unit
    bool BigValue = false;
    // Type column: the items, the one to select, and what picking does.
    std::vector<std::string> Items;
    int Selected = -1;
    TOnSelect OnSelect;
    bool IsPickList() const { return static_cast<bool>(OnSelect); }
};

// The content of the limit grid (Begin Stimulus, End Stimulus, Begin
// Response, End Response, Type) or the ripple grid (Begin Stimulus, End
// Stimulus, Ripple Limit, Type) of one trace, without the line's offsets.
// The grid has one row per segment and always at least one: an empty table
// shows a blank row. Texts are read whenever they are asked for.
class TLimitTable {
public:
    explicit TLimitTable(TLimitTableKind kind) : kind_(kind) {}

    // Shows the trace's table (none: a blank row). Another trace, or none,
    // ends what editors opened on the old one may still write.
    void SetMeasurement(TMeasurement* trace);
    TMeasurement* Measurement() const { return trace_; }
    TLimitTableKind Kind() const { return kind_; }

    int SegmentCount() const;
    int RowCount() const { return Max(SegmentCount(), 1); }
    int ColumnCount() const { return kind_ == TLimitTableKind::Limit ? 5 : 4; }
    int TypeColumn() const { return ColumnCount() - 1; }
    // In the interface language.
    std::string Title(int column) const;
    // Empty for the blank row and outside the table.
    std::string Text(int row, int column) const;
    // The type names of the pick list, spaces included.
    std::vector<std::string> TypeItems() const;

    // Appends a segment when `row` is the blank row below the table, as the
    // grid does before it opens an editor there. False when the row is
    // neither a segment nor the blank row.
    bool EnsureSegment(int row);
    // The editor of a cell; every callback acts on this trace's segment
    // while the grid still shows that trace and the segment exists, and
    // reads 0 and writes nothing afterwards.
    TLimitCellEditing Editing(int row, int column) const;

private:
    static int Max(int a, int b) { return a > b ? a : b; }

    TLimitTableKind kind_;
    TMeasurement* trace_ = nullptr;
    std::shared_ptr<TMeasurement*> shown_ = std::make_shared<TMeasurement*>(nullptr);

};

} // namespace zl
