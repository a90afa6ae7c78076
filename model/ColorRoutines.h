#pragma once

#include "platform/Color.h"

namespace zl {

int ColorRed(TColor color);
int ColorGreen(TColor color);
int ColorBlue(TColor color);
TColor MakeColor(uint8_t red, uint8_t green, uint8_t blue);
// Each channel times `factor`, truncated, at most 255.
TColor ScaleColor(TColor color, double factor);
TColor GrayColor(TColor color);
TColor InvertColor(TColor color);
// Channels above 128 lowered by 5n, the others raised by 5n, on the raw
// value and without clamping: callers keep n within 0..25.
TColor ColorTowardMid(TColor color, int steps);

} // namespace zl
