/*
 * Scales a value given in a base unit to a readable one, using constant tables that FormatWithUnit
 * scans from the top. It overwrites both value and index, so a caller that still needs the
 * unscaled value must keep a copy.
 */
#include "model/MeasureUnits.h"

#include "platform/NumberText.h"

#include <cmath>

namespace zl {

namespace {

const TMeasureUnit kFrequency[] = {
    {1e9, "GHz", "ГГц"}, {1e6, "MHz", "МГц"}, {1e3, "kHz", "кГц"}, {1.0, "Hz", "Гц"}};
const TMeasureUnit kTime[] = {
    {0.001, "ms", "мс"}, {0.000001, "us", "мкс"}, {0.000000001, "ns", "нс"}, {0.000000000001, "ps", "пс"}};
const TMeasureUnit kMetric[] = {{1000.0, "km", "км"}, {1.0, "m", "м"}, {0.01, "cm", "см"}, {0.001, "mm", "мм"}};
// The inch is the decimal written in the tables, not one twelfth.
const TMeasureUnit kImperial[] = {{5280.0, "mi", "миль"}, {1.0, "ft", "фут"}, {0.083333333, "in", "дюйм"}};
// With one entry of factor 1, the value is never rescaled, whatever its size or sign.
const TMeasureUnit kPower[] = {{1.0, "dBm", "дБм"}};
const TMeasureUnit kInductance[] = {{1.0, "H", "Гн"},
                                    {0.001, "mH", "мГн"},
                                    {0.000001, "uH", "мкГн"},
                                    {0.000000001, "nH", "нГн"},
                                    {0.000000000001, "pH", "пГн"}};
const TMeasureUnit kCapacitance[] = {{1.0, "F", "Ф"},
                                     {0.001, "mF", "мФ"},
                                     {0.000001, "uF", "мкФ"},
                                     {0.000000001, "nF", "нФ"},
                                     {0.000000000001, "pF", "пФ"}};

} // namespace

const TMeasureUnits FrequencyUnits{kFrequency};
const TMeasureUnits TimeUnits{kTime};
const TMeasureUnits MetricUnits{kMetric};
const TMeasureUnits ImperialUnits{kImperial};
const TMeasureUnits PowerUnits{kPower};
const TMeasureUnits InductanceUnits{kInductance};
const TMeasureUnits CapacitanceUnits{kCapacitance};

std::string FormatWithUnit(double& value, unsigned& index, TMeasureUnits table, bool english)
{
    index = 0;
    bool found = false;
    for (; index < table.size(); ++index) {
        double x = std::fabs(value / table[index].factor);
        // For 1500000 Hz, GHz gives 0.0015 and fails, MHz gives 1.5 and is taken with index 1. The
        // tolerance accepts a quotient that rounding left just below 1, which would otherwise show
        // as 1000 of the next unit.
        if (x > 1.0 || std::fabs(1.0 - x) <= 1e-12 * x) {
            found = true;
            break;
        }
    }
    // Zero and values below the smallest unit end here with index one past the table, so it is
    // pulled back to the last entry.
    if (!found)
        index = static_cast<unsigned>(table.size() - 1);
    value /= table[index].factor;
    return FormatFloatDecimals(value, 0, 6) + " " + (english ? table[index].english : table[index].russian);
}

} // namespace zl
