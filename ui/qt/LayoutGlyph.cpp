/*
 * Draws a layout's windows as a small transparent picture, using the rectangles ComputeViewRects
 * gives.
 */
#include "ui/qt/LayoutGlyph.h"

#include "ui/ChannelLayout.h"

#include <QPainter>

namespace zl {

QImage LayoutGlyph(int layout)
{
    constexpr int kWidth = 36, kHeight = 26;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // One pixel short each way, because drawRect's outline reaches one pixel past the width and
    // height: a full-width box ends at column 35, the last one.
    const auto rects = ComputeViewRects(layout, {0, 0, kWidth - 1, kHeight - 1});
    for (int i = 0; i < ChannelLimitOf(layout); ++i) {
        const TRect& r = rects[static_cast<size_t>(i)];
        const QRect box(r.Left, r.Top, r.Width(), r.Height());
        painter.fillRect(box.adjusted(1, 1, 0, 0), i == 0 ? QColor(80, 80, 80) : QColor(240, 240, 240));
        painter.setPen(Qt::black);
        painter.drawRect(box);
    }
    return image;
}

} // namespace zl
