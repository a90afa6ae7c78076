#pragma once

namespace zl {

class TMeasurement;

// A limit or ripple grid in the strip under the channel windows, as the
// keys of its page see it.
class ILimitTableView {
public:
    virtual ~ILimitTableView() = default;
    // Shows the table of `trace` (none: a blank row), keeping the current
    // cell where it is as far as the table still reaches.
    virtual void SetMeasurement(TMeasurement* trace) = 0;
    // The segment of the current row (0 when the grid has none).
    virtual int CurrentSegment() = 0;
    // Shows the grid in the strip with the keyboard focus, or hides both.
    virtual void SetShown(bool shown) = 0;
    virtual void FocusGrid() = 0;
};

} // namespace zl
