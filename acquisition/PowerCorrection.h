#pragma once

namespace zl {

// What the command records need of the calibrator's power table, which
// lives in a higher layer: the DAC and attenuator codes for an output level.
// The calibrator implements it and start-up installs it in PowerCorrection.
class IPowerCorrection {
public:
    virtual ~IPowerCorrection() = default;

    // The calibration procedures switch the correction off while they sweep
    // with fixed codes.
    virtual bool PowerCorrectionOff() const = 0;
    // The power table has fewer than two rows.
    virtual bool IsPowerCalibrationMissing() const = 0;
    // Sets the attenuator code (0..7) and the 12-bit DAC code that give
    // `level` dBm at `frequency` MHz.
    virtual void DacCodeForLevel(int& attenuator, int& dacCode, double level, double frequency) const = 0;
};

// Not owned; null while no calibrator exists (the fixed codes apply then).
extern IPowerCorrection* PowerCorrection;

} // namespace zl
