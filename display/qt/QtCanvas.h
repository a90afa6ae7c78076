#pragma once

#include "display/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <optional>
#include <vector>

class QPaintDevice;

namespace zl {

// The canvas interface on a QPainter: aliased, one-pixel cosmetic pens
// with flat caps (the end pixel of a line is left out), rectangles and
// arcs whose boxes exclude the right and bottom edges, text at its top
// left on an opaque box while the brush is solid. Fonts are sized for
// 96 dpi. Lines that reach far off the device are cut to it first; arcs of
// large circles are drawn as fine polylines, more exact than the painter's
// Bezier approximation.
class TQtCanvas final : public ICanvas {
public:
    // Paints on `device` (typically an RGB32 QImage) until destroyed.
    explicit TQtCanvas(QPaintDevice& device);
    ~TQtCanvas() override;

    void Polyline(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FillRect(const TRect& rect) override;
    void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
             int32_t y4) override;
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    // Reads the device when it is an image.
    bool ReadPixel(int32_t x, int32_t y, TColor& color) const override;

    // The pixel size of a font of `points` on a 96 dpi screen.
    static int PixelSize(int points);

protected:
    void DrawLine(TPoint from, TPoint to) override;

private:
    void UsePen();
    void UseBrush();
    void UseNoPen();
    void UseNoBrush();
    const QFontMetrics& Metrics();
    bool IsNear(double x, double y) const;
    void DrawSampledArc(double cx, double cy, double rx, double ry, double start, double span);
    const QPoint* ToQPoints(std::span<const TPoint> points);
    // Points of a polyline that cover the same pixels, in qpoints_; their count.
    size_t CollapseColumns(std::span<const TPoint> points);

    const QImage* image_;
    QPainter painter_;
    int width_;
    int height_;
    std::optional<TCanvasFont> fontKey_;
    QFont font_;
    std::optional<QFontMetrics> metrics_;
    std::string textKey_;
    std::vector<QPoint> qpoints_;
};

} // namespace zl
