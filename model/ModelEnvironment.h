#pragma once

#include <string>

namespace zl {

class TRange;

// What the model reads of higher layers when it writes file headers or
// converts impedances: the instrument's identity, the user calibration's
// tags, the system impedance, the interface language and the local date and
// time. Start-up installs the implementation; tests install a fake.
class IModelEnvironment {
public:
    virtual ~IModelEnvironment() = default;

    virtual std::string Manufacturer() const = 0;
    virtual std::string ModelName() const = 0;
    virtual std::string SerialNumberText() const = 0;
    virtual std::string SoftwareVersion() const = 0;
    virtual std::string HardwareRevision() const = 0;
    // The tag of the user calibration applied to the points of `range` at
    // S11 (0) or S21 (1); empty when none is.
    virtual std::string CalibrationInfoText(const TRange& range, int index) const = 0;
    // The system reference impedance in ohm.
    virtual double SystemZ0() const = 0;
    virtual bool UseEnglish() const = 0;
    // The local date and time as the user reads them (short date, long time).
    virtual std::string DateTimeText() const = 0;
};

// Not owned; null before start-up installs it.
extern IModelEnvironment* ModelEnvironment;

// Readers with the start-up values while nothing is installed.
double ModelSystemZ0();
bool ModelUsesEnglish();

} // namespace zl
