#pragma once

namespace zl {

class IServiceTargets;
class ISoftKeyView;
class TKeyHandlers;

// The service keys: the power sensor, the power calibration with its
// linearity check, the service windows, the factory test page and the
// reference-oscillator offset. The procedures are the meter's, the
// calibrator's and the synthesizer's; the keys only call them. The memory
// and serial keys belong to the calibration family.
class TServiceKeys {
public:
    TServiceKeys(IServiceTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    void Register(TKeyHandlers& handlers);

    // After every change of the power meter.
    void UpdatePowerMeterButtons();
    // After every change of the synthesizer.
    void UpdateRefOffsetButtons();

    // "Power Response": zeroing with RF off, the linearity check, then the
    // power calibration unless the output falls short of +3 dBm.
    void PowerResponse();

private:
    double MeasuredReferenceHz() const;

    IServiceTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl
