#pragma once

#include "model/Complex.h"

#include <string>
#include <string_view>
#include <vector>

namespace zl {

// Rounds `value`, or steps it `steps` steps up (+) or down (-), to a step of
// one tenth of the value's decade, never below `minimumStep`.
void RoundToStep(double& value, int steps, double minimumStep);

// A number typed by a user or read from a text file: blanks around it are
// dropped and ',' counts as '.'. Throws ConvertError otherwise.
double ParseFloat(std::string_view text);

// The numbers at the start of a data line, split at blanks, tabs and ! : ; |.
// Control bytes around a token (a NUL too) are dropped before it is
// converted, as ParseFloat drops them. Stops quietly at the first token that
// is not a number (one that holds a control byte inside is none, and so is
// one of control bytes alone).
void ParseNumberList(std::string_view line, std::vector<double>& numbers);
// The same, appending to `numbers`; gives the token it stopped at, a view
// into `line` (empty when every token was a number).
std::string_view AppendNumberList(std::string_view line, std::vector<double>& numbers);
// A list token as it is converted: without the control bytes around it.
std::string_view ListNumberText(std::string_view token);

// Magnitude and phase interpolated linearly (the shorter way round); t outside
// 0..1 extrapolates. A zero sample makes it a plain linear interpolation.
TComplex InterpolatePolar(const TComplex& a, const TComplex& b, double t);

} // namespace zl
