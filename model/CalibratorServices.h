#pragma once

namespace zl {

class TRange;

// What the model needs of the calibrator, which lives in a higher layer:
// the frequency-offset adjustment. The calibrator implements it and start-up
// installs it in CalibratorServices.
class ICalibratorServices {
public:
    virtual ~ICalibratorServices() = default;

    // True only while FrequencyOffsetAdjust runs.
    virtual bool FomAdjustBusy() const = 0;
    // Measures the adjustment value of `range` (the channel that asks) and
    // stores it there (TRange::SetFOMAdjValue); borrows the sweep, pumps
    // messages, and returns when done.
    virtual void FrequencyOffsetAdjust(TRange& range) = 0;
};

// Not owned; null while no calibrator exists (nothing is ever busy then and
// an adjustment does nothing).
extern ICalibratorServices* CalibratorServices;

} // namespace zl
