#pragma once

namespace zl {

class IKeyTargets;
class ISegmentTableView;
class ISoftKeyView;
class TKeyHandlers;
class TRange;

// The stimulus keys: start, stop, centre, span (frequencies, or powers in a
// power sweep), points, sweep type, power, slope, CW frequency, measurement
// delay, IF bandwidth and averaging of the active channel. The handlers
// call one setter of the active range each; the range's change event runs
// UpdateStimulusButtons, which also writes the segment-table,
// frequency-offset and fixture keys, whose settings live in the range.
class TStimulusKeys {
public:
    TStimulusKeys(IKeyTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    // Registers every handler of the family under its key-table name.
    void Register(TKeyHandlers& handlers);

    // Rewrites every key of the family from the active range; nothing
    // before the channels exist.
    void UpdateStimulusButtons();

    // The segment grid that the refresh brings to the active range; none: no grid.
    void SetSegmentTable(ISegmentTableView* grid) { segmentTable_ = grid; }

private:
    void RegisterValueKeys(TKeyHandlers& handlers);
    void UpdateSweepKeys(const TRange& range);
    void UpdateFrequencyOffsetKeys(const TRange& range);
    void UpdateFixtureKeys(const TRange& range);

    IKeyTargets& targets_;
    ISoftKeyView& view_;
    ISegmentTableView* segmentTable_ = nullptr;
};

} // namespace zl
