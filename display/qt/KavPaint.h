#pragma once

#include "display/KavButtons.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace zl {

// Everything one soft key, title key or separator band is drawn from.
struct TKavPaintParams {
    int Width = 0;
    int Height = 0;
    int NumGlyphs = 0;     // the glyph is drawn only when this is 1
    QImage Glyph;
    bool Pressed = false;  // face, texts and marks move 1 pixel right and down
    bool Enabled = true;
    bool WordWrap = false; // without it a long caption is cut, not broken
    bool HasSubPage = false;    // triangle pointing right
    bool HasParentLink = false; // triangle pointing left
    TKavButtonStyle Style = TKavButtonStyle::bsNormal;
    TColor Color = 0;      // the face; every shade derives from it
    QFont Font;
    QString Caption;
    QString SubCaption;    // the value line, in a sunken box
    int Margin = 0;
    int Spacing = 0;
    bool Checked = false;
    bool RadioItem = false; // a bullet instead of a check mark
};

// Where the texts of a key go.
struct TKavTextLayout {
    QString Caption;    // cut to the text width unless WordWrap
    QString SubCaption; // cut to the text width
    QRect CaptionBox;
    QRect ValueBox;     // empty without a sub-caption
};

TKavTextLayout KavLayoutTexts(const TKavPaintParams& params);

// Draws a key into `canvas` (an off-screen picture of the key's size) over
// `background`, and returns its value box (empty without a sub-caption).
QRect KavPaintButton(QPainter& canvas, const QColor& background, const TKavPaintParams& params);

// An embossed triangle with its tip at (x, y) and its base 2 * size high,
// pointing right (lit from the left) or left.
void EmbTriangle(QPainter& canvas, bool pointingRight, int x, int y, int size, TColor color);

// What shows around a key's rounded corners: its parent's background.
QColor ParentBrush(const QWidget& key);

// Draws a picture with the colour of its bottom-left pixel left out.
void DrawTransparent(QPainter& canvas, int x, int y, const QImage& picture);

} // namespace zl
