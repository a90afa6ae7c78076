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

// The regions of a trace on the plot that the mouse code hit-tests: its
// title line, the four clickable texts on it and the two reference arrows.
struct TTraceHotTexts {
    TRect TitleRect;
    THotText ParamHot;
    THotText FormatHot;
    THotText ScaleHot;
    THotText RefHot;
    THotText RefArrowLeftHot;
    THotText RefArrowRightHot;
};

} // namespace zl
