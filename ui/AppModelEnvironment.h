#pragma once

#include "model/ModelEnvironment.h"

#include <string>

namespace zl {

// The model's view of the running program: the identity of the device, the
// serial number the scanner reports, the calibration kits' system impedance,
// the interface language and the program clock's wall time in the installed
// date and time forms. Every value is read when asked, from the application
// objects alive at that moment, so the object may be installed before they
// exist.
class TAppModelEnvironment final : public IModelEnvironment {
public:

    std::string Manufacturer() const override;
    std::string ModelName() const override;
    std::string SerialNumberText() const override;
    std::string SoftwareVersion() const override;
    std::string HardwareRevision() const override;
    std::string CalibrationInfoText(const TRange& range, int index) const override;
    double SystemZ0() const override;
    bool UseEnglish() const override;
    std::string DateTimeText() const override;
};

} // namespace zl
