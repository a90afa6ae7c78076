#pragma once

#include <span>
#include <string>

namespace zl {

// One unit of a unit table: its size in the table's base unit and its names.
struct TMeasureUnit {
    double factor;
    const char* english; // at most 4 characters
    const char* russian; // at most 10 characters (UTF-8)
};

// Largest factor first, never empty.
using TMeasureUnits = std::span<const TMeasureUnit>;

extern const TMeasureUnits FrequencyUnits;   // base Hz
extern const TMeasureUnits TimeUnits;        // base s (no seconds entry: 2 s shows as 2000 ms)
extern const TMeasureUnits MetricUnits;      // base m
extern const TMeasureUnits ImperialUnits;    // base ft
extern const TMeasureUnits PowerUnits;       // base dBm
extern const TMeasureUnits InductanceUnits;  // base H
extern const TMeasureUnits CapacitanceUnits; // base F

// Picks the first unit, largest first, in which |value| exceeds 1 (or equals
// it within 1e-12), else the smallest; `value` becomes the shown number and
// `index` the chosen entry. The text is the number with at most six decimals,
// a blank and the unit's name in the interface language.
std::string FormatWithUnit(double& value, unsigned& index, TMeasureUnits table, bool english);

} // namespace zl
