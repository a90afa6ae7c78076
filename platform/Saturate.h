#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zl {

// Double-to-integer conversion for values that can be huge or not finite:
// rounds toward zero, clamps to the target's range, NaN gives 0.
template <typename Int>
constexpr Int SaturateCast(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= lo)
        return std::numeric_limits<Int>::min();
    if (value >= hi)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

inline int32_t SaturateToInt(double value) noexcept { return SaturateCast<int32_t>(value); }

// Rounds half away from zero first, as the pixel and code conversions want.
inline int32_t SaturateRound(double value) noexcept { return SaturateCast<int32_t>(std::round(value)); }

} // namespace zl
