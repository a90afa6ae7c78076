/*
 * Looks up a status bar cell's name and whether it warns, from the enum value alone, with no state
 * kept.
 */
#include "ui/StatusCell.h"

namespace zl {

std::string_view StatusCellName(TStatusCell cell)
{
    // Indexed by the enum's value, so the order must follow TStatusCell; a forgotten last entry
    // would still compile and give an empty name.
    static constexpr std::string_view kNames[kStatusCellCount] = {
        "Progress", "DataTime",  "PowerCalFail", "SystemCalFail", "SystemCorrectionOff", "CorrectionOff", "Overload",
        "EEPROM",   "RefOffset", "SweepTime",    "TriggerMode",   "Ready",               "Serial",        "Temperature",
    };
    const auto i = static_cast<int>(cell);
    return i >= 0 && i < kStatusCellCount ? kNames[i] : std::string_view{};
}

bool IsWarningCell(TStatusCell cell)
{
    switch (cell) {
    case TStatusCell::PowerCalFail:
    case TStatusCell::SystemCalFail:
    case TStatusCell::SystemCorrectionOff:
    case TStatusCell::CorrectionOff:
    case TStatusCell::Overload:
    case TStatusCell::EEPROM:
    case TStatusCell::RefOffset:
        return true;
    default:
        return false;
    }
}

} // namespace zl
