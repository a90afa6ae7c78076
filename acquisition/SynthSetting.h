#pragma once

#include <array>
#include <cstdint>

namespace zl {

// The plan of one synthesizer for one point: the low-band loop (NB) as div,
// INT, FRAC, MOD, R, then the high-band loop (WB) the same way. A loop runs
// at Fref x (R + 1) / div x (INT + FRAC / MOD); the output is WB - NB.
using TSynthSetting = std::array<int32_t, 10>;

// Where each loop's five values start in a setting.
constexpr int kLowBandLoop = 0;
constexpr int kHighBandLoop = 5;

} // namespace zl
