#pragma once

#include <cstdint>

namespace zl {

// Mouse buttons and modifier keys of a mouse event on our own controls, as
// the channel and plot handlers take them.
enum TMouseButton : int { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// Bits of a shift state.
constexpr unsigned ssShift = 1u << 0;
constexpr unsigned ssAlt = 1u << 1;
constexpr unsigned ssCtrl = 1u << 2;
constexpr unsigned ssLeft = 1u << 3;
constexpr unsigned ssRight = 1u << 4;
constexpr unsigned ssMiddle = 1u << 5;
constexpr unsigned ssDouble = 1u << 6;

} // namespace zl
