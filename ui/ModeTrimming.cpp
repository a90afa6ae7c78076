#include "ui/ModeTrimming.h"

namespace zl {

TProgramMode ProgramModeOf(const ModeFlags& flags)
{
    if (flags.service)
        return TProgramMode::Service;
    return flags.factory ? TProgramMode::Factory : TProgramMode::User;
}

const TModeTrimming& ModeTrimmingOf(TProgramMode mode)
{
    // The measurement page keeps "S11" and "S21"; the service page keeps the
    // two calibrations the factory runs.
    static const TModeTrimming kService{};
    static const TModeTrimming kFactory{
        {"miServiceEnd", "miSynthesizer", "miFactoryTest"},
        {{"bbMeasMode", 4}, {"bbService", 5}},
        {TStatusCell::SweepTime},
    };
    static const TModeTrimming kUser{
        {"miService"},
        {{"bbMain", 1}, {"bbMeasMode", 4}},
        {TStatusCell::Temperature, TStatusCell::SweepTime, TStatusCell::Serial},
    };
    switch (mode) {
    case TProgramMode::Service:
        return kService;
    case TProgramMode::Factory:
        return kFactory;
    case TProgramMode::User:
        break;
    }
    return kUser;
}

} // namespace zl
