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

// The three callbacks of a number edited in place or on the keypad.
struct TValueEditing {
    TOnGetValue OnGetValue;
    TOnSetValue OnSetValue;
    TOnIncrement OnIncrement;
};

} // namespace zl
