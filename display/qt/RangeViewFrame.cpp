/*
 * Nests two borders around a channel's plot widget and answers the channel's calls to its host.
 * The constructor builds the nesting, applies the screen look and attaches the frame to the range
 * view; the destructor detaches it, so the range view must outlive the frame. A repaint request
 * sets a pending flag, which the plot's OnPainted callback clears.
 */
#include "display/qt/RangeViewFrame.h"

#include "display/qt/DrawingPlaneWidget.h"
#include "model/ColorRoutines.h"
#include "traces/RangeView.h"

#include <QVBoxLayout>

namespace zl {

namespace {

const TColor kFrameColor = MakeColor(130, 127, 120);

// Bevels and margins of the two borders: the screen look, or none with a
// one-pixel line around the whole window for printing and pictures.
void ApplyLook(TBorder& outer, TBorder& inner, bool print)
{
    const int margin = print ? 0 : 2;
    outer.setContentsMargins(margin, margin, margin, margin);
    inner.setContentsMargins(margin, margin, margin, margin);
    outer.SetBorderWidthNew(print ? 0 : 1);
    inner.SetBorderWidthNew(print ? 0 : 1);
    outer.SetBorderFrameShow(print);
}

QVBoxLayout* FillingLayout(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// The plot takes inner_ as its parent, so inner_ must stay declared before plot_.
TRangeViewFrame::TRangeViewFrame(TRangeView& rangeView, QWidget* parent)
    : TBorder(parent), rangeView_(rangeView), inner_(new TBorder(this)), plot_(new TDrawingPlaneWidget(rangeView, inner_))
{
    setObjectName("Border1");
    inner_->setObjectName("Border2");
    SetColor(kFrameColor);
    inner_->SetColor(kFrameColor);
    inner_->SetBorderDirection(TBorderDirection::bdDown);
    FillingLayout(this)->addWidget(inner_);
    FillingLayout(inner_)->addWidget(plot_);
    ApplyLook(*this, *inner_, false);
    setFocusPolicy(Qt::ClickFocus);
    plot_->OnPainted = [this] { paintPending_ = false; };
    // Attached last, since host calls use plot_.
    rangeView_.AttachHost(this);
}

TRangeViewFrame::~TRangeViewFrame() { rangeView_.AttachHost(nullptr); }

bool TRangeViewFrame::IsPlaced() const { return parentWidget() != nullptr; }

bool TRangeViewFrame::IsVisible() const { return isVisible(); }

void TRangeViewFrame::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
    // Called after setFocus, so the callback can pass the focus on and keep it there.
    if (OnFocusTaken)
        OnFocusTaken();
}

void TRangeViewFrame::InvalidatePlot()
{
    paintPending_ = true;
    // update() only queues the paint, so several requests can end in one.
    plot_->update();
}

TPlotGeometry TRangeViewFrame::PlotGeometry() const
{
    const TDrawingPlane& plane = plot_->Plane();
    return {plane.PlotRect.Left, plane.PlotRect.Top, plane.PlotRect.Right, plane.PlotRect.Bottom, plane.YLabelWidth};
}

void TRangeViewFrame::PaintNow()
{
    // Paints at once instead of waiting for the event loop; a hidden plot is skipped and
    // paintPending_ stays as it was.
    if (plot_->isVisible())
        plot_->repaint();
}

void TRangeViewFrame::SetPrintLook(bool print) { ApplyLook(*this, *inner_, print); }

} // namespace zl
