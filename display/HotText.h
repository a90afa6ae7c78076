#pragma once

#include "display/Geometry.h"

namespace zl {

// A clickable text of a plot: where it was last drawn (all zero while it is
// not shown) and whether the pointer is over it. The plot writes the
// rectangle while it paints; the mouse code sets the flag.
struct THotText {
    TRect Rect;
    bool Highlighted = false;
};

} // namespace zl
