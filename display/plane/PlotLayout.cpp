/*
 * Carves the grid out of the client area by taking text lines off its top and bottom.
 */
#include "display/plane/PlotLayout.h"

namespace zl {

TPlotLayout ComputePlotLayout(const TPlotLayoutInput& in)
{
    const int h = in.LineHeight;
    const int w = in.CharWidth;
    TRect plot;
    plot.Left = in.Client.Left + 2 * w + 1;
    plot.Right = in.Client.Right - 2 * w - 1;
    plot.Top = in.Client.Top + (in.TraceCount + (in.ShowCaption ? 1 : 0)) * h;
    plot.Bottom = in.Client.Bottom - (in.TransformOn ? 2 * h : h);
    if (in.FOMState)
        plot.Bottom -= 2 * h;
    plot.Top += 1;
    plot.Left += 1;
    plot.Right -= 1;
    // With h = 16 and 584 left here, the grid ends at 567 and the band runs from 568 to 583.
    plot.Bottom -= h + 1;
    return {plot, TRect{plot.Left, plot.Bottom + 1, plot.Right, plot.Bottom + h}};
}

} // namespace zl
