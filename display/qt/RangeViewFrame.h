#pragma once

#include "display/qt/Border.h"
#include "traces/RangeViewHost.h"

#include <functional>

namespace zl {

class TDrawingPlaneWidget;
class TRangeView;

// A channel window on screen: two bevelled borders around the channel's
// plot. It is the channel's host: the channel asks it for repaints, focus
// and the plot's geometry, and it switches between the bevelled screen look
// and the flat look of printing and pictures. Main thread only.
class TRangeViewFrame final : public TBorder, public IRangeViewHost {
public:
    explicit TRangeViewFrame(TRangeView& rangeView, QWidget* parent = nullptr);
    ~TRangeViewFrame() override;

    TDrawingPlaneWidget& Plot() const { return *plot_; }

    // Where the keyboard goes once the channel has taken the focus: taking
    // it ends whatever editor held it, but the frame does nothing with keys.
    std::function<void()> OnFocusTaken;

    // A channel without a parent widget is not placed in the graph area.
    bool IsPlaced() const override;
    bool IsVisible() const override;
    void SetFocus() override;
    void InvalidatePlot() override;
    void PaintNow() override;
    bool PaintPending() const override { return paintPending_; }
    // The grid and label width of the last paint, in the plot's pixels.
    TPlotGeometry PlotGeometry() const override;
    void SetPrintLook(bool print) override;

private:
    TRangeView& rangeView_;
    TBorder* inner_;
    TDrawingPlaneWidget* plot_;
    bool paintPending_ = false;
};

} // namespace zl
