/*
 * Renders a widget tree into an image and moves pixels between TBitmap, QImage and encoded file
 * bytes. Painting into a TBitmap goes through an ImageOf view that shares its memory, while
 * BitmapOf makes an independent copy. EncodePicture writes an image to a byte array in memory.
 */
#include "ui/qt/GraphAreaPicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace zl {

namespace {

// 96 dots per inch / 0.0254 metres per inch = 3779.5, rounded up.
constexpr int kDotsPerMeterAt96Dpi = 3780;

} // namespace

void RenderGraphArea(QWidget& area, QImage& image, QPoint at)
{
    QPainter painter(&image);
    area.render(&painter, at, QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void RenderGraphArea(QWidget& area, TBitmap& bitmap, QPoint at)
{
    if (bitmap.Empty())
        return;
    // The view writes straight into bitmap.pixels, so nothing has to be copied back afterwards.
    QImage image = ImageOf(bitmap);
    RenderGraphArea(area, image, at);
}

QImage ImageOf(TBitmap& bitmap)
{
    if (bitmap.Empty())
        return {};
    QImage image(reinterpret_cast<uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                 static_cast<qsizetype>(bitmap.width) * 4, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    return image;
}

QImage ImageOf(const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return {};
    // Through the const pointer Qt treats the pixels as read only and copies them before a write
    // to the image.
    QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                 static_cast<qsizetype>(bitmap.width) * 4, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    return image;
}

TBitmap BitmapOf(const QImage& source)
{
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    TBitmap bitmap(image.width(), image.height());
    // Copied by rows because a QImage row may be longer than width * 4 bytes. At width 100, row 2
    // goes to element 200 and takes 400 bytes.
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(bitmap.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width),
                    image.constScanLine(y), static_cast<size_t>(bitmap.width) * 4);
    return bitmap;
}

QByteArray EncodePicture(const QImage& image, TPictureFormat format)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == TPictureFormat::Png ? "png" : "bmp");
    // Quality 0 is what makes Qt's PNG writer use zlib level 9.
    if (format == TPictureFormat::Png)
        writer.setQuality(0);
    // Bytes already written before a failure are dropped, so a caller gets no partial file.
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace zl
