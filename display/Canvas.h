#pragma once

#include "display/Geometry.h"
#include "platform/Color.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zl {

enum class TPenStyle : uint8_t { Solid, Clear };
enum class TBrushStyle : uint8_t { Solid, Clear };

// Font style bits.
constexpr uint8_t kFontBold = 1;
constexpr uint8_t kFontItalic = 2;
constexpr uint8_t kFontUnderline = 4;

struct TCanvasPen {
    TColor Color = 0;
    int Width = 1;
    TPenStyle Style = TPenStyle::Solid;
    friend bool operator==(const TCanvasPen&, const TCanvasPen&) = default;
};

struct TCanvasBrush {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = TBrushStyle::Solid;
    friend bool operator==(const TCanvasBrush&, const TCanvasBrush&) = default;
};

struct TCanvasFont {
    std::string Name = "Tahoma";
    int Size = 8; // points at 96 dpi; negative: pixels
    uint8_t Style = 0;
    TColor Color = 0;
    friend bool operator==(const TCanvasFont&, const TCanvasFont&) = default;
};

// A drawing surface with the semantics of the old window canvas, so that
// geometry written for it lands on the same pixels:
// - a pen of width 1 is a cosmetic one-pixel pen, not antialiased; a line
//   leaves out its end pixel;
// - Rectangle(x1, y1, x2, y2) outlines with the pen and fills with the brush
//   the pixels x1..x2-1, y1..y2-1;
// - Arc takes the bounding box the same way (Right and Bottom excluded) and
//   runs counter-clockwise from the radial through (x3, y3) to the radial
//   through (x4, y4); equal radials give the whole ellipse;
// - text is placed by its top left corner and gets a background box in the
//   brush colour while the brush is solid.
// Pen, brush and font are plain state read at every call; pixels are
// always copied (the only pen mode the plot uses).
class ICanvas {
public:
    virtual ~ICanvas() = default;

    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCanvasFont Font;

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int32_t x, int32_t y) { penPos_ = {x, y}; }
    // A line from the pen position to (x, y), which becomes the pen position.
    void LineTo(int32_t x, int32_t y)
    {
        DrawLine(penPos_, {x, y});
        penPos_ = {x, y};
    }

    // Joined lines through the points; the last point is left out.
    virtual void Polyline(std::span<const TPoint> points) = 0;
    // A closed figure: outlined with the pen, filled with the brush.
    virtual void Polygon(std::span<const TPoint> points) = 0;
    virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // The brush alone over the rectangle, without outline.
    virtual void FillRect(const TRect& rect) = 0;
    virtual void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                     int32_t y4) = 0;
    virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
    virtual int32_t TextWidth(std::string_view text) = 0;
    virtual int32_t TextHeight(std::string_view text) = 0;
    // The colour of a pixel of the picture; false outside it or where the
    // canvas keeps no pixels.
    virtual bool ReadPixel(int32_t x, int32_t y, TColor& color) const
    {
        (void)x;
        (void)y;
        (void)color;
        return false;
    }

protected:
    virtual void DrawLine(TPoint from, TPoint to) = 0;

private:
    TPoint penPos_;
};

} // namespace zl
