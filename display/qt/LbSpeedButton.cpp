/*
 * Paints a flat button with a glyph and passes its mouse events to the callbacks its user has set.
 * The setters only store colours, bevel and glyph and ask for a repaint; paintEvent later draws
 * from those fields. Each event handler runs its body inside RunGuarded and skips a callback that
 * is not set. A press does not change the look by itself: the user calls SetLowered.
 */
#include "display/qt/LbSpeedButton.h"

#include "display/qt/GdiLines.h"
#include "display/qt/KavPaint.h"
#include "display/qt/QtColor.h"
#include "model/ColorRoutines.h"
#include "platform/ExceptionGuard.h"

#include <QMouseEvent>
#include <QPainter>

namespace zl {

TLbSpeedButton::TLbSpeedButton(QWidget* parent)
    : QWidget(parent), face_(MakeColor(216, 212, 200)), light_(MakeColor(255, 254, 244)),
      shadow_(MakeColor(130, 127, 120))
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends moves only while a button is held, and OnMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void TLbSpeedButton::SetColors(TColor face, TColor light, TColor shadow)
{
    face_ = face;
    light_ = light;
    shadow_ = shadow;
    update();
}

void TLbSpeedButton::SetLowered(bool lowered)
{
    lowered_ = lowered;
    update();
}

void TLbSpeedButton::SetGlyph(const QImage& glyph)
{
    glyph_ = glyph;
    update();
}

void TLbSpeedButton::paintEvent(QPaintEvent*)
{
    RunGuarded([this] {
        QPainter painter(this);
        const int w = width(), h = height();
        painter.fillRect(rect(), ToQColor(face_));
        // The bevel needs at least 3 pixels each way. At 10 by 10 the shadow runs (1,8), (1,1),
        // (9,1) and the light (8,2), (8,8), (1,8).
        if (lowered_ && w > 2 && h > 2) {
            DrawPolyline(painter, ToQColor(shadow_), {QPoint(1, h - 2), QPoint(1, 1), QPoint(w - 1, 1)});
            DrawPolyline(painter, ToQColor(light_), {QPoint(w - 2, 2), QPoint(w - 2, h - 2), QPoint(1, h - 2)});
        }
        if (!glyph_.isNull())
            DrawTransparent(painter, (w - glyph_.width()) / 2, (h - glyph_.height()) / 2, glyph_);
    });
}

void TLbSpeedButton::enterEvent(QEnterEvent*)
{
    RunGuarded([this] {
        if (OnMouseEnter)
            OnMouseEnter();
    });
}

void TLbSpeedButton::leaveEvent(QEvent*)
{
    RunGuarded([this] {
        if (OnMouseExit)
            OnMouseExit();
    });
}

void TLbSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    RunGuarded([this, event] {
        if (OnMouseMove)
            OnMouseMove(event->position().toPoint());
    });
}

void TLbSpeedButton::mousePressEvent(QMouseEvent* event)
{
    RunGuarded([this, event] {
        if (OnMouseDown)
            OnMouseDown(event->position().toPoint());
    });
}

void TLbSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([this, event] {
        // Qt keeps the mouse with the pressed widget, so this position may lie outside the button.
        if (OnMouseUp)
            OnMouseUp(event->position().toPoint());
    });
}

} // namespace zl
