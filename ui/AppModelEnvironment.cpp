/*
 * Answers each question by asking a global object or function at the moment of the call, and keeps
 * no copy of the answer. Where the answer comes through a global pointer, null gives an empty
 * string, so the model may ask before that object is created or after it is freed.
 */
#include "ui/AppModelEnvironment.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "platform/DateTimeForms.h"
#include "platform/ProgramClock.h"

namespace zl {

std::string TAppModelEnvironment::Manufacturer() const { return Device ? Device->GetManufacturer() : std::string(); }

std::string TAppModelEnvironment::ModelName() const { return Device ? Device->GetModelName() : std::string(); }

std::string TAppModelEnvironment::SerialNumberText() const
{
    // Both pointers are tested, since the module can stand without a scanner in it.
    return ScannerModule && ScannerModule->Scanner ? ScannerModule->Scanner->SerialNumberText() : std::string();
}

std::string TAppModelEnvironment::SoftwareVersion() const
{
    return Device ? Device->GetSoftwareVersion() : std::string();
}

std::string TAppModelEnvironment::HardwareRevision() const
{
    return Device ? Device->GetHardwareRevision() : std::string();
}

std::string TAppModelEnvironment::CalibrationInfoText(const TRange& range, int index) const
{
    return CalibratorModule ? CalibratorModule->CalibrationInfoText(range, index) : std::string();
}

double TAppModelEnvironment::SystemZ0() const { return CurrentSystemZ0(); }

bool TAppModelEnvironment::UseEnglish() const { return UseEnglishTexts(); }

// The text is formed from one reading of the clock, so its date and time belong to the same
// instant.
std::string TAppModelEnvironment::DateTimeText() const { return DateTimeForms().DateTimeText(ProgramClock().Now()); }

} // namespace zl
