#pragma once

#include <cstdint>

namespace zl {

// The plot of a channel in the window's pixels: the plot rectangle (right
// and bottom just outside it) and the width of the value labels at its left
// edge, which the marker table keeps clear of.
struct TPlotGeometry {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t YLabelWidth = 0;
};

// What the window on screen gives its channel (TRangeView::AttachHost). The
// Qt widget implements it; tests use FakeRangeViewHost. Main thread only.
class IRangeViewHost {
public:
    virtual ~IRangeViewHost() = default;

    // The window sits in the main window's graph area. A channel that is not
    // placed is never painted.
    virtual bool IsPlaced() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetFocus() = 0;
    // Asks for a paint of the plot: PaintPending holds from here until the
    // paint has run. Never paints at once.
    virtual void InvalidatePlot() = 0;
    virtual bool PaintPending() const = 0;
    // Paints the plot now when it is shown: what the paint lays out (the
    // marker tables' place) then follows the latest settings.
    virtual void PaintNow() = 0;
    virtual TPlotGeometry PlotGeometry() const = 0;
    // The frame's look: without bevels and with a one-pixel line for printing
    // and pictures, or the bevelled look of the screen.
    virtual void SetPrintLook(bool print) = 0;
};

} // namespace zl
