#pragma once

#include "platform/Bitmap.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>

class QWidget;

namespace zl {

// Paints `area` with its shown child windows into `image` at `at`, every
// widget painting itself afresh with the settings as they are now (the
// channel plots draw their whole picture again, never a kept buffer).
void RenderGraphArea(QWidget& area, QImage& image, QPoint at);
// The same into a bitmap of the core; its pixels are painted in place.
void RenderGraphArea(QWidget& area, TBitmap& bitmap, QPoint at);

// A view of the bitmap's pixels, without a copy; valid while it lives.
QImage ImageOf(TBitmap& bitmap);
// The same, read only.
QImage ImageOf(const TBitmap& bitmap);
// A deep copy of an image as a bitmap (converted to RGB32 when needed).
TBitmap BitmapOf(const QImage& image);

// The bytes of a PNG file (zlib level 9, every row filter allowed) or a
// Windows bitmap file; empty when the image cannot be written.
QByteArray EncodePicture(const QImage& image, TPictureFormat format);

} // namespace zl
