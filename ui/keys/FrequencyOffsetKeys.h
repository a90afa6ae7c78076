#pragma once

#include <functional>

namespace zl {

class IKeyTargets;
class ISoftKeyView;
class TKeyHandlers;

// The frequency-offset keys of the active channel: the mode, each port's
// multiplier, divider and offset, and the adjustment. Every handler calls
// one setter of the range, whose change event refreshes the texts (written
// by the stimulus family).
class TFrequencyOffsetKeys {
public:
    TFrequencyOffsetKeys(IKeyTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    void Register(TKeyHandlers& handlers);

    // "Adjust Immediate": the calibrator's adjustment of the active channel.
    std::function<void()> AdjustNow;

private:
    IKeyTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl
