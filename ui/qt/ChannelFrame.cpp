/*
 * Hosts a channel's plot in a client widget nested inside two borders. The constructor builds the
 * nesting, applies the screen look and then registers the frame with the channel, which can from
 * then on ask for repaints, geometry or the print look. Mouse presses go the other way, through
 * Press to the channel. An event filter on the client catches its presses and keeps the
 * pending-paint flag up to date.
 */
#include "ui/qt/ChannelFrame.h"

#include "display/ViewProperties.h"
#include "display/qt/QtColor.h"
#include "platform/ExceptionGuard.h"
#include "traces/RangeView.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace zl {

namespace {

// Leaves the margins at the layout's default. ApplyLook sets them through layout(), so it may run
// only after both borders have been filled.
QVBoxLayout* FillWith(QWidget* outer, QWidget* inner)
{
    auto* layout = new QVBoxLayout(outer);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return layout;
}

// The bevel (two lines) and the free band inside it, or nothing but a
// one-pixel line around the whole window for printing.
void ApplyLook(TBorder& outer, TBorder& inner, bool print)
{
    // By these margins the client sits 8 pixels inside the frame on each side on screen and 1
    // pixel in print: a frame 200 wide leaves it 184 or 198.
    const int margin = print ? 1 : 4;
    outer.layout()->setContentsMargins(margin, margin, margin, margin);
    inner.layout()->setContentsMargins(print ? 0 : 4, print ? 0 : 4, print ? 0 : 4, print ? 0 : 4);
    outer.SetBorderWidthNew(print ? 0 : 1);
    inner.SetBorderWidthNew(print ? 0 : 1);
    outer.SetBorderFrameShow(print);
}

} // namespace

TChannelFrame::TChannelFrame(TRangeView& channel, QWidget* parent) : TBorder(parent), channel_(channel)
{
    inner_ = new TBorder(this);
    inner_->setObjectName("Border2");
    inner_->SetBorderDirection(TBorderDirection::bdDown);
    FillWith(this, inner_);
    client_ = new QWidget(inner_);
    client_->setObjectName("BasePanel");
    client_->setAutoFillBackground(true);
    QPalette p = client_->palette();
    p.setColor(QPalette::Window,
               ToQColor(ViewProperties ? ViewProperties->GetBackgroundColor() : TColor{0x0F0F0F}));
    client_->setPalette(p);
    client_->installEventFilter(this);
    FillWith(inner_, client_);
    ApplyLook(*this, *inner_, false);
    SetFrameColor(7896962);
    setFocusPolicy(Qt::ClickFocus);
    // Comes last because a call back from the channel, such as InvalidatePlot, needs client_ to
    // exist.
    channel_.AttachHost(this);
}

// The channel is held by reference and must outlive the frame; detaching keeps it from calling a
// destroyed host.
TChannelFrame::~TChannelFrame() { channel_.AttachHost(nullptr); }

void TChannelFrame::SetFrameColor(TColor color)
{
    SetColor(color);
    inner_->SetColor(color);
}

void TChannelFrame::InvalidatePlot()
{
    paintPending_ = true;
    client_->update();
}

TPlotGeometry TChannelFrame::PlotGeometry() const
{
    return {0, 0, client_->width(), client_->height(), 0};
}

void TChannelFrame::SetPrintLook(bool print) { ApplyLook(*this, *inner_, print); }

void TChannelFrame::Press(QMouseEvent* event, QWidget* where)
{
    // Positions are reported in the frame's coordinates whichever widget was hit. With the client
    // at (8, 8), a press at (10, 5) on it becomes (18, 13).
    const QPoint at = where->mapTo(this, event->position().toPoint());
    RunGuarded([&] {
        channel_.TranslateMouseDown(static_cast<int>(event->button()), static_cast<unsigned>(event->modifiers()),
                                    at.x(), at.y());
    });
}

void TChannelFrame::mousePressEvent(QMouseEvent* event)
{
    TBorder::mousePressEvent(event);
    Press(event, this);
}

bool TChannelFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_) {
        // The filter runs before the client handles the paint, so an InvalidatePlot made during
        // that paint leaves the flag set for the next one.
        if (event->type() == QEvent::Paint)
            paintPending_ = false;
        else if (event->type() == QEvent::MouseButtonPress)
            Press(static_cast<QMouseEvent*>(event), client_);
    }
    return TBorder::eventFilter(watched, event);
}

} // namespace zl
