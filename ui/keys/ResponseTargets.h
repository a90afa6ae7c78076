#pragma once

namespace zl {

class TRangeView;

// What the response and time-domain keys act on besides the keys
// themselves: the active channel window, and the main window's distance
// unit and velocity factor, which every time-domain value shows in.
class IResponseTargets {
public:
    virtual ~IResponseTargets() = default;
    // The active channel; none before the channels exist.
    virtual TRangeView* ActiveChannel() = 0;
    virtual double GetVelocityFactor() const = 0;
    virtual int GetDistanceUnit() const = 0;
    // Both re-place the markers, repaint and raise the active channel's
    // change event when the value changes.
    virtual void SetVelocityFactor(double factor) = 0;
    virtual void SetDistanceUnit(int unit) = 0;
};

} // namespace zl
