#pragma once

#include "traces/TimeLimits.h"

namespace zl {

class TFObject;
class TRange;

// The channel window as its traces see it. The channel window implements it;
// its trace list hands it to every trace.
class IRangeView {
public:
    virtual ~IRangeView() = default;

    // The channel's sweep; it lives as long as the channel.
    virtual TRange& Range() const = 0;
    // Vertical grid divisions of the plot: even, 4..20.
    virtual int Divisions() const = 0;
    // Asks for a repaint of the plot (throttled by the channel).
    virtual void RequestRepaint() = 0;
    // Raises the channel's OnChannelChange with `sender`, when it is set.
    virtual void RaiseChannelChange(TFObject* sender) = 0;
    // The main window's MetricSystem and VelocityFactor, which give the
    // display unit of time-domain values.
    virtual TTimeDisplayUnit TimeDisplayUnit() const = 0;
    // Switches the point-by-point power-meter sweep of the channel's range
    // (TRange::SetPowerMeterMode): on while any trace measures power.
    virtual void SetPowerMeterMode(bool on) = 0;
};

} // namespace zl
