#pragma once

#include <functional>
#include <string>

namespace zl {

// The value callbacks of value keys, in-place editors and the keypad, in the
// model's own units.
using TOnGetValue = std::function<double()>;
using TOnSetValue = std::function<void(double)>;
// Replaces the value: n = +1 up, -1 down, +-10 a fast step, 0 round only.
using TOnIncrement = std::function<void(double& value, int n)>;
// A text typed into a text editor.
using TOnSetText = std::function<void(const std::string& value)>;
// The index of the item picked from a list (-1: none).
using TOnSelect = std::function<void(int index)>;

// The size of the callbacks' unit in its physical base unit (hertz,
// seconds, metres): 1e6 for a frequency in MHz, 1e-9 for a time in ns. A
// prefix letter typed after a number counts in that base unit, so "5M" is
// 5 MHz whatever unit the value is kept in. A distance in feet is its own
// base unit (1): "5000m" there is 5 ft. No callback, or 0: the value has no
// such unit (dB, degrees, counts) and a letter is a bare factor.
using TOnGetUnitFactor = std::function<double()>;

// Unit factors of the values the keys and cells edit.
inline constexpr double kUnitMHz = 1e6;
inline constexpr double kUnitHz = 1.0;
inline constexpr double kUnitMs = 1e-3;
inline constexpr double kUnitNs = 1e-9;
inline constexpr double kUnitMetre = 1.0;

// The callbacks of a number edited in place or on the keypad.
struct TValueEditing {
    TOnGetValue OnGetValue;
    TOnSetValue OnSetValue;
    TOnIncrement OnIncrement;
    TOnGetUnitFactor OnGetUnitFactor;
};

} // namespace zl
