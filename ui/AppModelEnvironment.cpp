#include "ui/AppModelEnvironment.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "platform/ProgramClock.h"

#include <cstdio>

namespace zl {

TAppModelEnvironment::TAppModelEnvironment(std::function<std::string(const LocalTime&)> formatDateTime)
    : formatDateTime_(std::move(formatDateTime))
{
}

std::string TAppModelEnvironment::Manufacturer() const { return Device ? Device->GetManufacturer() : std::string(); }

std::string TAppModelEnvironment::ModelName() const { return Device ? Device->GetModelName() : std::string(); }

std::string TAppModelEnvironment::SerialNumberText() const
{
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

std::string TAppModelEnvironment::CalibrationInfoText(int index) const
{
    return CalibratorModule ? CalibratorModule->CalibrationInfoText(index) : std::string();
}

double TAppModelEnvironment::SystemZ0() const { return CurrentSystemZ0(); }

bool TAppModelEnvironment::UseEnglish() const { return UseEnglishTexts(); }

std::string TAppModelEnvironment::DateTimeText() const
{
    const LocalTime t = ProgramClock().Now();
    if (formatDateTime_)
        return formatDateTime_(t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

} // namespace zl
