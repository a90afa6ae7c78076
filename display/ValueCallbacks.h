#pragma once

#include <functional>

namespace zl {

// The value callbacks of value keys, in-place editors and the keypad, in the
// model's own units.
using TOnGetValue = std::function<double()>;
using TOnSetValue = std::function<void(double)>;
// Replaces the value: n = +1 up, -1 down, 0 round only.
using TOnIncrement = std::function<void(double& value, int n)>;

} // namespace zl
