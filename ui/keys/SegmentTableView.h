#pragma once

namespace zl {

class TRange;

// The segment grid in the strip under the channel windows, as the keys of
// its page see it.
class ISegmentTableView {
public:
    virtual ~ISegmentTableView() = default;
    // Shows the table of `range` (none: an empty grid), keeping the current
    // cell where it is as far as the table still reaches.
    virtual void SetRange(TRange* range) = 0;
    // The segment of the current row (0 when the grid has none).
    virtual int CurrentSegment() = 0;
    // Shows the grid in the strip with the keyboard focus, or hides both.
    virtual void SetShown(bool shown) = 0;
    virtual void FocusGrid() = 0;
};

} // namespace zl
