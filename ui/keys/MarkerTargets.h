#pragma once

namespace zl {

class TRangeView;

// What the marker keys act on besides the keys themselves: the active
// channel and the stimulus editor of its active marker.
class IMarkerTargets {
public:
    virtual ~IMarkerTargets() = default;
    // The active channel; none before the channels exist.
    virtual TRangeView* ActiveChannel() = 0;
    // Opens the in-place editor of the active marker's stimulus on the
    // active channel's plot.
    virtual void EditActiveMarkerStimulus() = 0;
};

} // namespace zl
