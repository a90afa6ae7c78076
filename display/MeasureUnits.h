#pragma once

#include <array>
#include <span>
#include <string>

namespace zl {

// One entry of a unit table: values are divided by Factor; names in both
// interface languages.
struct TMeasureUnit {
    double Factor;
    const char* English;
    const char* Russian;
};

// The program's unit tables, largest factor first.
extern const std::array<TMeasureUnit, 4> FrequencyUnits;   // values in Hz
extern const std::array<TMeasureUnit, 1> PowerUnits;       // values in dBm
extern const std::array<TMeasureUnit, 4> TimeUnits;        // values in s
extern const std::array<TMeasureUnit, 4> MetricUnits;      // values in m
extern const std::array<TMeasureUnit, 3> ImperialUnits;    // values in ft
extern const std::array<TMeasureUnit, 5> InductanceUnits;  // values in H
extern const std::array<TMeasureUnit, 5> CapacitanceUnits; // values in F

// The value in the first unit of the table that gives a magnitude of at
// least 1 (else the last unit): "###0.######", a blank and the unit's name
// in the interface language. The scaled value and the unit's index are
// passed back when asked for.
std::string FormatWithUnit(double value, std::span<const TMeasureUnit> units, double* scaled = nullptr,
                           int* index = nullptr);

} // namespace zl
