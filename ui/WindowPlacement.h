#pragma once

#include "display/Geometry.h"

#include <vector>

namespace zl {

// A window's outer place brought onto `area`, a screen's work area, where it
// would lie partly off it: moved each way by no more than it must, and where
// it is wider or higher than the area shrunk to it, though never below
// `minWidth` x `minHeight` (such a window lies at the area's left or top
// edge). A place that lies on the area comes back as it is.
TRect FitOntoArea(const TRect& window, const TRect& area, int minWidth, int minHeight);

// The index among `screens` of the one that holds the most of `window`;
// -1 when none holds any of it.
int ScreenHolding(const TRect& window, const std::vector<TRect>& screens);

} // namespace zl
