#pragma once

#include "display/Geometry.h"

namespace zl {

// What the layout of a plot depends on besides the client rectangle.
struct TPlotLayoutInput {
    TRect Client;
    int LineHeight = 0;
    int CharWidth = 8;
    int TraceCount = 1;
    bool ShowCaption = false;
    bool TransformOn = false; // the active trace's time-domain line
    bool FOMState = false;    // the two port lines
};

struct TPlotLayout {
    TRect PlotRect;         // the grid
    TRect StimulusBandRect; // the stimulus labels, one line under the grid
};

// From the top: the caption line when shown, one title line per trace,
// the grid; from the bottom: the stimulus line, the time-domain line, the
// two port lines, the label band. Margins of 2 character widths plus 2
// pixels at the sides hold the reference arrows and the curve numbers.
TPlotLayout ComputePlotLayout(const TPlotLayoutInput& input);

} // namespace zl
