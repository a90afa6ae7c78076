/*
 * Draws the face of a key into a painter, with helpers for bevels, gradients, triangles and
 * colour-keyed pictures. KavLayoutTexts decides where the caption and value line go and how much
 * of them fits. KavPaintButton calls it and then paints in layers: background, face, value box and
 * texts, glyph, check mark, triangles, frame. Later layers cover earlier ones, so their order
 * matters. The layout needs no painter, so text positions can be asked for without painting. No
 * state is kept here between calls.
 */
#include "display/qt/KavPaint.h"

#include "display/qt/GdiLines.h"
#include "display/qt/KavGlyphs.h"
#include "display/qt/QtColor.h"
#include "model/ColorRoutines.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>

namespace zl {

namespace {

QColor Shade(TColor color, int percent) { return ToQColor(ColorProcent(color, percent)); }

// The text without its last character (a whole code point).
void DropLastCharacter(QString& text)
{
    if (text.isEmpty())
        return;
    // A character outside the basic plane takes two UTF-16 units. For "A" plus an emoji the size
    // is 3 and 2 units go, leaving "A"; removing one unit would leave half a pair behind.
    const int n = text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate()
                          && text.at(text.size() - 2).isHighSurrogate()
                      ? 2
                      : 1;
    text.chop(n);
}

// 32 horizontal bands from `from` to `to` between y = top and y = bottom,
// across x = 2 .. width - 2.
void Gradient(QPainter& canvas, int width, int top, int bottom, TColor from, TColor to)
{
    const int span = bottom - top;
    auto channel = [](int start, int end, int i) { return static_cast<int>(start + i * (end - start) / 31.0); };
    for (int i = 0; i < 32; ++i) {
        const int y0 = top + i * span / 31;
        // Integer division makes the steps uneven, so each band is one row taller than span / 31
        // to leave no gap, and the next band paints over any overlap. The clamp keeps the last
        // bands from running past bottom. With top 1 and bottom 8, steps 0 to 4 all land on row 1
        // and step 5 starts row 2.
        const int y1 = std::min(bottom, y0 + span / 31 + 1);
        // Nothing is left to paint once y0 reaches bottom, or when the span is zero or negative,
        // as for the upper part of a key only 4 pixels high.
        if (y1 <= y0)
            continue;
        const QColor color(channel(ColorRed(from), ColorRed(to), i), channel(ColorGreen(from), ColorGreen(to), i),
                           channel(ColorBlue(from), ColorBlue(to), i));
        canvas.fillRect(2, y0, width - 4, y1 - y0, color);
    }
}

// An outline with 6 x 6 rounded corners around 0, 0, width, height.
void RoundFrame(QPainter& canvas, const QColor& color, int width, int height)
{
    const int r = width - 1, b = height - 1;
    DrawRun(canvas, color, QPoint(2, 0), QPoint(r - 1, 0));
    DrawRun(canvas, color, QPoint(2, b), QPoint(r - 1, b));
    DrawRun(canvas, color, QPoint(0, 2), QPoint(0, b - 1));
    DrawRun(canvas, color, QPoint(r, 2), QPoint(r, b - 1));
    // The straight runs begin 2 pixels from the corners, and these single pixels join them
    // diagonally. The outermost corner pixels are not touched, so the background stays visible
    // there.
    for (QPoint corner : {QPoint(1, 1), QPoint(r - 1, 1), QPoint(1, b - 1), QPoint(r - 1, b - 1)})
        canvas.fillRect(corner.x(), corner.y(), 1, 1, color);
}

// Two rings of lines: the outer one on the edge, the inner one a pixel in.
void TwoRingFrame(QPainter& canvas, int width, int height, const QColor& outerLit, const QColor& outerShaded,
                  const QColor& innerLit, const QColor& innerShaded)
{
    const int w = width, h = height;
    DrawPolyline(canvas, outerLit, {QPoint(0, h - 1), QPoint(0, 0), QPoint(w - 1, 0)});
    DrawPolyline(canvas, outerShaded, {QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1)});
    DrawPolyline(canvas, innerLit, {QPoint(1, h - 2), QPoint(1, 1), QPoint(w - 2, 1)});
    DrawPolyline(canvas, innerShaded, {QPoint(w - 2, 1), QPoint(w - 2, h - 2), QPoint(1, h - 2)});
}

void Frame(QPainter& canvas, const TKavPaintParams& p)
{
    const int w = p.Width, h = p.Height;
    const TColor c = p.Color;
    auto ring = [&](int outerLit, int outerShaded, int innerLit, int innerShaded) {
        // The lambda takes its shades by value, so the swap lasts for one call. A pressed bsNormal
        // key gets 30 on its outer left and top edges and 150 on the right and bottom, which makes
        // it look sunken.
        if (p.Pressed) {
            std::swap(outerLit, outerShaded);
            std::swap(innerLit, innerShaded);
        }
        TwoRingFrame(canvas, w, h, Shade(c, outerLit), Shade(c, outerShaded), Shade(c, innerLit),
                     Shade(c, innerShaded));
    };
    switch (p.Style) {
    case TKavButtonStyle::bsModern:
        DrawPolyline(canvas, Shade(c, p.Pressed ? 70 : 125), {QPoint(1, h - 2), QPoint(1, 1), QPoint(w - 2, 1)});
        DrawPolyline(canvas, Shade(c, p.Pressed ? 125 : 70),
                     {QPoint(w - 2, 1), QPoint(w - 2, h - 2), QPoint(1, h - 2)});
        // Drawn after the bevel because both cover the pixel at (1, 1) and its counterparts; the
        // dark outline has to win there for the corner to look round.
        RoundFrame(canvas, Shade(c, 40), w, h);
        break;
    case TKavButtonStyle::bsNormal:
        ring(150, 30, 110, 75);
        break;
    case TKavButtonStyle::bsEncarta:
        ring(100, 30, 150, 80);
        break;
    }
}

// Texts are centred; only a caption with word wrap is broken into lines. A
// text cut to the width stays on one line: the line breaker counts glyph
// bearings that the cut does not.
int TextFlags(bool wordWrap) { return Qt::AlignHCenter | Qt::AlignTop | (wordWrap ? Qt::TextWordWrap : 0); }

} // namespace

QColor ParentBrush(const QWidget& key)
{
    const QWidget* back = key.parentWidget() ? key.parentWidget() : &key;
    return back->palette().color(back->backgroundRole());
}

void DrawTransparent(QPainter& canvas, int x, int y, const QImage& picture)
{
    if (picture.isNull())
        return;
    // Only an opaque bitmap names its transparent colour by its bottom-left
    // pixel; a picture with an alpha channel (our own glyphs) already says
    // where it is transparent, and keying it would wipe out its outlines.
    if (picture.hasAlphaChannel()) {
        canvas.drawImage(x, y, picture);
        return;
    }
    // The conversion gives one 32-bit QRgb per pixel, which the scan line cast below relies on,
    // and leaves the caller's picture unchanged.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Every pixel that equals this one exactly is cleared, wherever it lies, so the key colour
    // must not be used inside the drawing itself.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < image.width(); ++col)
            if (line[col] == key)
                line[col] = qRgba(0, 0, 0, 0);
    }
    canvas.drawImage(x, y, image);
}

void EmbTriangle(QPainter& canvas, bool pointingRight, int x, int y, int size, TColor color)
{
    canvas.save();
    const int base = pointingRight ? x - size : x + size;
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Shade(color, pointingRight ? 130 : 70));
    canvas.setBrush(Shade(color, 108));
    // The pen outlines all three sides in one shade; the run that follows repaints the upright
    // base in the opposite shade, so the base contrasts with the two slanted sides.
    canvas.drawPolygon(QPolygon({QPoint(x, y), QPoint(base, y - size), QPoint(base, y + size)}));
    if (pointingRight)
        DrawRun(canvas, Shade(color, 70), QPoint(base, y - size), QPoint(base, y + size + 1));
    else
        DrawRun(canvas, Shade(color, 130), QPoint(base, y - size + 1), QPoint(base, y + size));
    canvas.restore();
}

TKavTextLayout KavLayoutTexts(const TKavPaintParams& p)
{
    TKavTextLayout layout;
    const QFontMetrics metrics(p.Font);
    const int o = p.Pressed ? 1 : 0;
    // The inset applies on both sides. With Margin 2 and Spacing 2 it is 14, so a key 100 wide has
    // 72 pixels for text; a plain key without marks, triangles or wrapping gets 4 back per side
    // and has 80.
    int inset = 2 + p.Margin + p.Spacing + 8;
    if (!p.Checked && !p.RadioItem && !p.HasSubPage && !p.HasParentLink && !p.WordWrap)
        inset -= 4;
    const int textWidth = std::max(0, p.Width - 2 * inset);

    layout.Caption = p.Caption;
    if (!p.WordWrap)
        while (!layout.Caption.isEmpty() && metrics.horizontalAdvance(layout.Caption) > textWidth)
            DropLastCharacter(layout.Caption);
    // The rectangle is made very tall so that wrapped lines are measured in full. An empty caption
    // counts as height 0, which leaves the value line centred almost alone.
    const int h1 = layout.Caption.isEmpty()
                       ? 0
                       : metrics.boundingRect(QRect(0, 0, textWidth, 0x7FFF), TextFlags(p.WordWrap),
                                              layout.Caption)
                             .height();
    if (!p.SubCaption.isEmpty()) {
        const int h2 = metrics.height() + 2;
        layout.SubCaption = p.SubCaption;
        while (!layout.SubCaption.isEmpty() && metrics.horizontalAdvance(layout.SubCaption) > textWidth)
            DropLastCharacter(layout.SubCaption);
        // Caption, a 1-pixel gap and value box are centred as one block. With Height 40, h1 13 and
        // h2 15 the caption starts at (40 - 13 - 1 - 15) / 2 = 5 and the value box at 19.
        layout.CaptionBox = QRect(inset + o, o + (p.Height - h1 - 1 - h2) / 2, textWidth, h1);
        layout.ValueBox = QRect(inset + o, layout.CaptionBox.y() + h1 + 1, textWidth, h2);
    } else {
        layout.CaptionBox = QRect(inset + o, o + (p.Height - h1 - 1) / 2, textWidth, h1);
    }
    return layout;
}

QRect KavPaintButton(QPainter& canvas, const QColor& background, const TKavPaintParams& p)
{
    const int w = p.Width, h = p.Height;
    canvas.fillRect(0, 0, w, h, background);
    const int o = p.Pressed ? 1 : 0;
    const TColor c = p.Color;
    const int m = h - 2;

    if (p.Style == TKavButtonStyle::bsModern) {
        // The two ramps meet a third of the way down, at the darkest shade. For an unpressed key
        // 23 high the first covers rows 1 to 6 and the second rows 7 to 20.
        Gradient(canvas, w, o + 1, o + h / 3, ColorProcent(c, 111), ColorProcent(c, 90));
        Gradient(canvas, w, o + h / 3, m + o, ColorProcent(c, 90), ColorProcent(c, 111));
    } else if (w > 4 && m > 2) {
        canvas.fillRect(2, 2, w - 4, m - 2, ToQColor(c));
    }

    const TKavTextLayout layout = KavLayoutTexts(p);
    canvas.setFont(p.Font);
    const QColor text = ToQColor(KeyTextColor(c, p.Enabled));

    if (!layout.ValueBox.isEmpty()) {
        const QRect& box = layout.ValueBox;
        const int l = box.x(), t = box.y(), r = box.x() + box.width(), b = box.y() + box.height();
        canvas.fillRect(box, Shade(c, 110));
        DrawPolyline(canvas, Shade(c, 75), {QPoint(l, b - 1), QPoint(l, t), QPoint(r - 1, t), QPoint(r - 1, b - 1)});
        // This line runs over the right edge that the darker one has just drawn, so left and top
        // end up dark, right and bottom light.
        DrawPolyline(canvas, Shade(c, 130), {QPoint(l, b - 1), QPoint(r - 1, b - 1), QPoint(r - 1, t)});
        canvas.setPen(text);
        canvas.drawText(box.translated(1, 1), TextFlags(false), layout.SubCaption);
    }
    if (!layout.Caption.isEmpty()) {
        canvas.setPen(text);
        canvas.drawText(layout.CaptionBox.translated(1, 0), TextFlags(p.WordWrap), layout.Caption);
    }

    if (p.NumGlyphs == 1 && !p.Glyph.isNull())
        DrawTransparent(canvas, o + (w - p.Glyph.width()) / 2, o + (h - p.Glyph.height()) / 2, p.Glyph);

    if (p.Checked) {
        const bool bright = IsBrightFace(c);
        const TKavGlyph which = p.RadioItem ? (bright ? TKavGlyph::BulletDark : TKavGlyph::BulletBright)
                                            : (bright ? TKavGlyph::MarkDark : TKavGlyph::MarkBright);
        const QImage& mark = KavGlyph(which);
        DrawTransparent(canvas, 2 + p.Margin + o, o + (h - mark.height()) / 2, mark);
    }

    // The tip lies Margin + 3 pixels from the edge. At width 100 and Margin 2 it is at 95 and the
    // base at 89, clear of the text, which ends at 86 when Spacing is 2.
    if (p.HasSubPage)
        EmbTriangle(canvas, true, w - p.Margin - 2 - 1 + o, o + h / 2, 6, c);
    if (p.HasParentLink)
        EmbTriangle(canvas, false, p.Margin + 2 + 1 + o, o + h / 2, 6, c);

    // The frame comes last because the face of a pressed bsModern key reaches down into row h - 2,
    // where the bevel belongs.
    Frame(canvas, p);
    return layout.ValueBox;
}

} // namespace zl
