#pragma once

namespace zl {

// In vacuum, m/s: delays become electrical lengths with it (times the
// velocity factor).
inline constexpr double kSpeedOfLight = 299792458.0;

} // namespace zl
