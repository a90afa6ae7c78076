#include "display/qt/DrawingPlaneWidget.h"

#include "display/qt/QtCanvas.h"
#include "platform/ExceptionGuard.h"

#include <QPainter>

namespace zl {

namespace {

constexpr int kDotsPerMeterAt96Dpi = 3780;

} // namespace

TDrawingPlaneWidget::TDrawingPlaneWidget(TRangeView& rangeView, QWidget* parent)
    : QWidget(parent), plane_(rangeView)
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

} // namespace zl
