#include "display/qt/DrawingPlaneWidget.h"

#include "display/MouseInput.h"
#include "display/qt/QtCanvas.h"
#include "platform/ExceptionGuard.h"
#include "traces/RangeView.h"

#include <QMouseEvent>
#include <QPainter>

namespace zl {

namespace {

constexpr int kDotsPerMeterAt96Dpi = 3780;

int ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

unsigned ShiftOf(const QMouseEvent& event)
{
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    unsigned shift = 0;
    shift |= keys.testFlag(Qt::ShiftModifier) ? ssShift : 0;
    shift |= keys.testFlag(Qt::AltModifier) ? ssAlt : 0;
    shift |= keys.testFlag(Qt::ControlModifier) ? ssCtrl : 0;
    shift |= buttons.testFlag(Qt::LeftButton) ? ssLeft : 0;
    shift |= buttons.testFlag(Qt::RightButton) ? ssRight : 0;
    shift |= buttons.testFlag(Qt::MiddleButton) ? ssMiddle : 0;
    shift |= event.type() == QEvent::MouseButtonDblClick ? ssDouble : 0;
    return shift;
}

} // namespace

TDrawingPlaneWidget::TDrawingPlaneWidget(TRangeView& rangeView, QWidget* parent)
    : QWidget(parent), rangeView_(rangeView), plane_(rangeView)
{
    setObjectName("DrawingPlane");
    // The plot covers every pixel at every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDrawingPlaneWidget::paintEvent(QPaintEvent*)
{
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        buffer_.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
        buffer_.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    }
    RunGuarded([this] {
        TQtCanvas canvas(buffer_);
        plane_.PaintBoxPaint(canvas, {0, 0, width(), height()});
    });
    QPainter(this).drawImage(0, 0, buffer_);
    if (OnPainted)
        RunGuarded(OnPainted);
}

void TDrawingPlaneWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int button = ButtonOf(event->button());
    const unsigned shift = ShiftOf(*event);
    RunGuarded([&] { rangeView_.TranslateMouseDown(button, shift, at.x(), at.y()); });
}

} // namespace zl
