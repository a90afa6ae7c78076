#pragma once

#include <string>

namespace zl {

class IResponseTargets;
class ISoftKeyView;
class TKeyHandlers;
class TMeasurement;

// The time-domain transform and gate of the active trace, and the main
// window's distance unit and velocity factor that every time-domain value
// shows in. Values on these keys are in the display unit (ns, m or ft).
class TTimeDomainKeys {
public:
    TTimeDomainKeys(IResponseTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    void Register(TKeyHandlers& handlers);

    // Transform, window, response type, time window, unit, lowpass grid,
    // gate type, shape and window.
    void UpdateTimeDomainKeys();

private:
    TMeasurement* ActiveTrace() const;
    void RegisterWindows(TKeyHandlers& handlers);
    // The text of a time-domain value in the display unit (ns for a unit
    // outside the table, as the values are shown).
    std::string DistanceText(double value) const;

    IResponseTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl
