/*
 * Paints a panel as a fill, a shaded bevel and an optional black frame, in that order, from fields
 * that the setters change. A setter schedules a repaint only when its value differs, and
 * paintEvent then reads all the fields afresh. The text colour takes another path: it goes into
 * the widget's palette, from which child labels inherit it, when the panel is built and when the
 * warning state changes.
 */
#include "display/qt/Border.h"

#include "display/qt/GdiLines.h"
#include "display/qt/QtColor.h"
#include "platform/ExceptionGuard.h"

#include <QPainter>

#include <algorithm>

namespace zl {

namespace {

constexpr TColor kButtonFace = kSystemColorFlag | 15;
constexpr TColor kWindowText = kSystemColorFlag | 8;
constexpr TColor kWhite = 0xFFFFFF;

// Every channel moved by delta, held to 0..255.
TColor ShiftColor(TColor color, int delta)
{
    // The sum is clamped before it is narrowed to a byte: 240 + 25 gives 255 and 30 - 50 gives 0,
    // where a plain cast would wrap around.
    auto shift = [delta](int channel) { return static_cast<uint8_t>(std::clamp(channel + delta, 0, 255)); };
    return MakeColor(shift(ColorRed(color)), shift(ColorGreen(color)), shift(ColorBlue(color)));
}

} // namespace

TBorder::TBorder(QWidget* parent)
    : QWidget(parent), color_(kButtonFace), warningColor_(kButtonFace), warningFontColor_(kWhite),
      fontColor_(kWindowText)
{
    setContentsMargins(2, 2, 2, 2);
    // Puts the normal text colour in the palette from the start; otherwise it would get there only
    // at the first change of Warning.
    ApplyFontColor(fontColor_);
}

// Setting the same value again costs no repaint, so callers may set a property as often as they
// like.
template <typename T>
void TBorder::Assign(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TBorder::SetColor(TColor color) { Assign(color_, color); }
void TBorder::SetWarningColor(TColor color) { Assign(warningColor_, color); }
void TBorder::SetWarningFontColor(TColor color) { Assign(warningFontColor_, color); }
void TBorder::SetFontColor(TColor color) { Assign(fontColor_, color); }
void TBorder::SetBorderWidthNew(int width) { Assign(borderWidthNew_, width); }
void TBorder::SetBorderFrameShow(bool show) { Assign(borderFrameShow_, show); }
void TBorder::SetBorderLight(int step) { Assign(borderLight_, step); }
void TBorder::SetBorderDark(int step) { Assign(borderDark_, step); }
void TBorder::SetBorderDirection(TBorderDirection direction) { Assign(borderDirection_, direction); }

// Does not go through Assign, because the palette has to change together with the flag.
void TBorder::SetWarning(bool on)
{
    if (warning_ == on)
        return;
    warning_ = on;
    ApplyFontColor(on ? warningFontColor_ : fontColor_);
    update();
}

void TBorder::ApplyFontColor(TColor color)
{
    // Labels inside take the panel's text colour unless they set their own.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    p.setColor(QPalette::Text, ToQColor(color));
    setPalette(p);
}

void TBorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), ToQColor(warning_ ? warningColor_ : color_));

    const int n = borderWidthNew_;
    // A negative width draws no bevel, just like 0.
    if (n > 0) {
        // Shades accumulate from line to line, always from Color, also in the warning state.
        TColor light = color_;
        TColor dark = color_;
        auto topLeft = [&](int i, TColor shade) {
            DrawPolyline(painter, ToQColor(shade), {QPoint(i, h - i), QPoint(i, i), QPoint(w, i)});
        };
        auto bottomRight = [&](int i, TColor shade) {
            DrawPolyline(painter, ToQColor(shade),
                         {QPoint(w - i - 1, i), QPoint(w - i - 1, h - i - 1), QPoint(i, h - i - 1)});
        };
        // Raised: the loops run inwards to outwards, so the outermost line gets the strongest
        // shade. With n = 1 and steps of 25 and 50, the inner lines are 25 lighter and 50 darker
        // than Color, the outer ones 50 lighter and 100 darker. The bottom and right lines come
        // second and paint over the others where they cross.
        if (borderDirection_ == TBorderDirection::bdUp) {
            for (int i = n; i >= 0; --i)
                topLeft(i, light = ShiftColor(light, borderLight_));
            for (int i = n; i >= 0; --i)
                bottomRight(i, dark = ShiftColor(dark, -borderDark_));
        } else {
            // Sunk: the loops run from the edge inwards, so here the innermost line is the
            // strongest. With n = 1 and a dark step of 50, the outer line is 50 darker and the
            // inner one 100.
            for (int i = 0; i <= n; ++i)
                topLeft(i, dark = ShiftColor(dark, -borderDark_));
            for (int i = 0; i <= n; ++i)
                bottomRight(i, light = ShiftColor(light, borderLight_));
        }
    }
    // Drawn last because it covers the outermost bevel line; the first point is repeated to close
    // the outline.
    if (borderFrameShow_)
        DrawPolyline(painter, Qt::black,
                     {QPoint(0, 0), QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1), QPoint(0, 0)});
}

void TBorder::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        RunGuarded([this] { OnMouseEnter(this); });
}

void TBorder::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        RunGuarded([this] { OnMouseLeave(this); });
}

} // namespace zl
