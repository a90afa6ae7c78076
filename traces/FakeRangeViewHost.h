#pragma once

#include "traces/RangeViewHost.h"

namespace zl {

// The window of a channel for tests: placed and visible as told, counting
// invalidations and focus requests; a paint clears the pending flag.
class FakeRangeViewHost final : public IRangeViewHost {
public:
    bool IsPlaced() const override { return placed; }
    bool IsVisible() const override { return visible; }
    void SetFocus() override { ++focuses; }
    void InvalidatePlot() override
    {
        ++invalidations;
        paintPending = true;
    }
    bool PaintPending() const override { return paintPending; }
    void PaintNow() override
    {
        ++paintsNow;
        Paint();
    }
    TPlotGeometry PlotGeometry() const override { return geometry; }
    void SetPrintLook(bool print) override { printLook = print; }

    // What the event loop does with a pending paint.
    void Paint() { paintPending = false; }

    bool placed = true;
    bool visible = true;
    bool paintPending = false;
    bool printLook = false;
    int invalidations = 0;
    int focuses = 0;
    int paintsNow = 0;
    TPlotGeometry geometry;
};

} // namespace zl
