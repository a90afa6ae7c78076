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

// A screen: its whole place on the desktop and its work area (the place
// less the panels).
struct TScreenArea {
    TRect Place;
    TRect Work;
};

// Where a window goes whose outer place is asked for as `window`, among
// `screens` (the primary one first), at the size it will have: no less
// than `minWidth` x `minHeight`. A place whole on the screens' work areas,
// on one or across several, is kept; any other is fitted onto the work area
// of the screen that holds the most of it, else the primary one
// (FitOntoArea). Without a screen the place is kept at that size.
TRect PlaceOnScreens(const TRect& window, const std::vector<TScreenArea>& screens, int minWidth, int minHeight);

} // namespace zl
