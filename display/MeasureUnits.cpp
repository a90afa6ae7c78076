/*
 * Holds the unit tables and turns a base-unit value into a number with a unit name. FormatWithUnit
 * takes the first entry that brings the magnitude to 1 or more, so tables must run from the
 * largest factor down.
 */
#include "display/MeasureUnits.h"

#include "display/LangModule.h"
#include "platform/NumberText.h"

#include <cmath>

namespace zl {

const std::array<TMeasureUnit, 4> FrequencyUnits{{
    {1e9, "GHz", "ГГц"}, {1e6, "MHz", "МГц"}, {1e3, "kHz", "кГц"}, {1.0, "Hz", "Гц"},
}};
const std::array<TMeasureUnit, 1> PowerUnits{{{1.0, "dBm", "дБм"}}};
const std::array<TMeasureUnit, 4> TimeUnits{{
    {1e-3, "ms", "мс"}, {1e-6, "us", "мкс"}, {1e-9, "ns", "нс"}, {1e-12, "ps", "пс"},
}};
const std::array<TMeasureUnit, 4> MetricUnits{{
    {1000.0, "km", "км"}, {1.0, "m", "м"}, {0.01, "cm", "см"}, {0.001, "mm", "мм"},
}};
const std::array<TMeasureUnit, 3> ImperialUnits{{
    {5280.0, "mi", "миль"}, {1.0, "ft", "фут"}, {0.083333333, "in", "дюйм"},
}};
const std::array<TMeasureUnit, 5> InductanceUnits{{
    {1.0, "H", "Гн"}, {1e-3, "mH", "мГн"}, {1e-6, "uH", "мкГн"}, {1e-9, "nH", "нГн"}, {1e-12, "pH", "пГн"},
}};
const std::array<TMeasureUnit, 5> CapacitanceUnits{{
    {1.0, "F", "Ф"}, {1e-3, "mF", "мФ"}, {1e-6, "uF", "мкФ"}, {1e-9, "nF", "нФ"}, {1e-12, "pF", "пФ"},
}};

std::string FormatWithUnit(double value, std::span<const TMeasureUnit> units, double* scaled, int* index)
{
    // With no unit to pick, scaled and index stay untouched.
    if (units.empty())
        return FormatFloatDecimals(value, 0, 6);
    // Zero, NaN and values too small for every entry keep the last unit: 0.5 Hz stays in Hz.
    size_t pick = units.size() - 1;
    for (size_t i = 0; i < units.size(); ++i) {
        // For 1500000 Hz, GHz gives 0.0015 and is passed over, MHz gives 1.5 and ends the search.
        if (std::fabs(value / units[i].Factor) >= 1.0) {
            pick = i;
            break;
        }
    }
    const double shown = value / units[pick].Factor;
    if (scaled)
        *scaled = shown;
    if (index)
        *index = static_cast<int>(pick);
    const char* name = UseEnglishTexts() ? units[pick].English : units[pick].Russian;
    return FormatFloatDecimals(shown, 0, 6) + " " + name;
}

} // namespace zl
