/*
 * Paints a 16 by 16 picture on a transparent ground, where later shapes cover earlier ones, so the
 * order of the calls gives the depth.
 */
#include "ui/qt/PrinterGlyph.h"

#include <QPainter>

namespace zl {

QImage PrinterGlyph()
{
    constexpr int kSize = 16;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor outline(50, 50, 50);
    painter.setPen(outline);
    // The sheet at the back, the body, the sheet coming out.
    painter.setBrush(Qt::white);
    painter.drawRect(4, 0, 7, 6);
    painter.setBrush(QColor(190, 190, 190));
    // The pen's outline adds one pixel to the size given: a width of 15 from column 0 fills all 16
    // columns.
    painter.drawRect(0, 5, 15, 6);
    painter.fillRect(1, 6, 14, 1, QColor(230, 230, 230));
    painter.fillRect(12, 7, 2, 1, QColor(40, 170, 40));
    painter.setBrush(Qt::white);
    painter.drawRect(4, 9, 7, 6);
    painter.setPen(QColor(140, 140, 140));
    painter.drawLine(6, 11, 9, 11);
    painter.drawLine(6, 13, 9, 13);
    return image;
}

} // namespace zl
