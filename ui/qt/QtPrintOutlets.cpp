/*
 * Lets printing work on plain bitmaps: a TBitmap is wrapped as a QImage, then drawn on or passed
 * to the previewer. Measuring and drawing take their font from the same helper, so the measured
 * size holds for the drawn text.
 */
#include "ui/qt/QtPrintOutlets.h"

#include "ui/qt/GraphAreaPicture.h"
#include "ui/qt/PrintPreview.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace zl {

namespace {

QFont FontOf(const std::string& face, int points)
{
    QFont font(QString::fromStdString(face));
    // Qt rejects point sizes of zero and below, so these become 8.
    font.setPointSize(points > 0 ? points : 8);
    return font;
}

} // namespace

TTextExtent TQtPrintOutlets::MeasureText(const std::string& text, const std::string& face, int points)
{
    // Measured on a 96-dpi picture, as the bitmap is drawn.
    TBitmap probe(1, 1);
    QImage image = ImageOf(probe);
    const QFontMetrics metrics(FontOf(face, points), &image);
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void TQtPrintOutlets::DrawText(TBitmap& into, int x, int y, const std::string& text, const std::string& face,
                               int points)
{
    QImage image = ImageOf(into);
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setFont(FontOf(face, points));
    painter.setPen(Qt::black);
    // Qt places text by its baseline, while y is the top: y 10 with an ascent of 12 gives 22.
    painter.drawText(x, y + painter.fontMetrics().ascent(), QString::fromStdString(text));
}

void TQtPrintOutlets::Preview(const TBitmap& picture, const TRect& window)
{
    // The deep copy keeps the previewed pixels independent of the caller's bitmap.
    previewer_.Preview(ImageOf(picture).copy(), QRect(window.Left, window.Top, window.Width(), window.Height()));
}

void TQtPrintOutlets::Print(const TBitmap& picture) { previewer_.PrintBitmap(ImageOf(picture)); }

} // namespace zl
