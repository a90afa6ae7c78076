#pragma once

#include "model/Complex.h"

#include <cstdint>

namespace zl {

class TRange;

// The point a correction is for: its frequency (MHz) and, when the caller
// has one, the range and index it belongs to, so that terms resampled onto
// that range's points can be used instead of interpolating at every call.
struct TCorrectionPoint {
    TCorrectionPoint(double mhz) : frequency(mhz) {} // NOLINT: a bare frequency is a point without range
    TCorrectionPoint(double mhz, const TRange* of, int at) : frequency(mhz), range(of), index(at) {}
    double frequency;
    const TRange* range = nullptr;
    int index = -1;
};

// What the sweep sequencer needs of the calibrator, which lives in a higher
// layer: the corrections of every measured point and the calibration data
// kept in the instrument's memory. The calibrator implements it and start-up
// installs it in ScannerCalibrator; while none is installed the values pass
// through unchanged, nothing is read at connection and the serial number is 0.
class IScannerCalibrator {
public:
    virtual ~IScannerCalibrator() = default;

    // Corrects the two ratio values of a point in place with the factory
    // calibration at the point's frequency, unless it is off or missing.
    virtual void ApplySystemCorrection(int reflectionReceiver, TComplex& reflection, TComplex& transmission,
                                       int transmissionReceiver, const TCorrectionPoint& point) const = 0;
    // The same with the user calibration.
    virtual void ApplyUserCorrection(int reflectionReceiver, TComplex& reflection, TComplex& transmission,
                                     int transmissionReceiver, const TCorrectionPoint& point) const = 0;
    // Divides the three receiver magnitudes by the user calibration's
    // normalisation terms at the point's frequency.
    virtual void ApplyReceiverCorrection(int reflectionReceiver, TComplex& reflectionMagnitude,
                                         TComplex& referenceMagnitude, int referenceReceiver,
                                         TComplex& transmissionMagnitude, int transmissionReceiver,
                                         const TCorrectionPoint& point) const = 0;
    // Once per connection: reads the calibration image from the instrument's
    // memory (TScanner::ReadDeviceMemory, pumping messages) and takes the
    // serial number, band shifts, power table and factory calibration from it.
    virtual void LoadFromEeprom() = 0;
    // The instrument's serial number read from its memory; 0 when none was read.
    virtual uint32_t SerialNumber() const = 0;
};

// Not owned; null means no corrections.
extern IScannerCalibrator* ScannerCalibrator;

} // namespace zl
