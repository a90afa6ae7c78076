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

// A unit conversion that a finite value overflows comes back as the largest
// finite double of its sign, which a setter clamps as any other number
// (infinity it would pass over). Values that are not finite stay as they
// are, for the caller to refuse.
inline double HoldFinite(double converted, double value) noexcept
{
    if (std::isfinite(value) && std::isinf(converted))
        return std::copysign(std::numeric_limits<double>::max(), converted);
    return converted;
}
inline double SaturateProduct(double value, double factor) noexcept { return HoldFinite(value * factor, value); }
inline double SaturateQuotient(double value, double divisor) noexcept { return HoldFinite(value / divisor, value); }

// Rounds half away from zero first, as the pixel and code conversions want.
inline int32_t SaturateRound(double value) noexcept { return SaturateCast<int32_t>(std::round(value)); }

} // namespace zl
