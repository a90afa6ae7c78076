#pragma once

#include "display/qt/Border.h"
#include "traces/RangeViewHost.h"

namespace zl {

class TRangeView;

// A channel window in the graph area: two bevelled panels in the frame
// colour around the plot area, as the channel's host. A press on it goes
// to the channel (its OnMouseDown).
class TChannelFrame final : public TBorder, public IRangeViewHost {
    Q_OBJECT
public:
    TChannelFrame(TRangeView& channel, QWidget* parent);
    ~TChannelFrame() override;

    void SetFrameColor(TColor color);
    // The panel that holds the plot.
    QWidget* Client() const { return client_; }

    bool IsPlaced() const override { return parentWidget() != nullptr; }
    bool IsVisible() const override { return isVisible(); }
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    void InvalidatePlot() override;
    bool PaintPending() const override { return paintPending_; }
    TPlotGeometry PlotGeometry() const override;
    void SetPrintLook(bool print) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press(QMouseEvent* event, QWidget* where);

    TRangeView& channel_;
    TBorder* inner_;
    QWidget* client_;
    bool paintPending_ = false;
};

} // namespace zl
