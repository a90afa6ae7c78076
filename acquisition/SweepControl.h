#pragma once

#include <cstdint>

namespace zl {

// What the synthesizer settings need of the sweep sequencer when a change
// makes every point plan stale: stop, replan every range, start again; and
// what new error terms need: the running averages restarted; and what a
// change of the corrections in force needs: every measured point corrected
// anew; and what a change of the output level codes needs (the power
// correction): the records built anew, no point moved; and what a channel
// deleting a trace needs: whether sweeps run, to stop and restart them.
class ISweepControl {
public:
    virtual ~ISweepControl() = default;
    virtual void StopSweep() = 0;
    virtual void RebuildAllRanges() = 0;
    virtual void StartSweep(int item) = 0;
    // Restarts the averaging of every range.
    virtual void ClearAveraging() {}
    // Every range's points that hold a reading show it corrected with the
    // corrections now in force, at once; nothing is measured anew.
    virtual void CorrectionChanged() {}
    // Stops, builds every range's records anew from its points, starts again.
    virtual void RebuildRecords() {}
    // 0 hold, 1 single, 2 continuous.
    virtual uint8_t TriggerMode() const { return 0; }
};

// Set by start-up (the sequencer) or a test; null means there is nothing to restart.
extern ISweepControl* SweepControl;

} // namespace zl
