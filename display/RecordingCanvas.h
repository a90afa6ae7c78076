#pragma once

#include "display/Canvas.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zl {

enum class TCanvasOpKind : uint8_t { Line, Polyline, Polygon, Rectangle, FillRect, Arc, Text };

// One drawing call with the pen, brush and font it was made with.
struct TCanvasOp {
    TCanvasOpKind Kind = TCanvasOpKind::Line;
    // Line: from, to. Polyline, Polygon: the points. Rectangle, FillRect:
    // (Left, Top), (Right, Bottom). Arc: the four corner and radial points.
    // Text: the position.
    std::vector<TPoint> Points;
    std::string Text;
    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCanvasFont Font;
};

// A canvas that draws nothing and records every call, with fixed text
// metrics so that layouts can be checked exactly: at font size 8 every
// character is `charWidth` pixels wide and every text `textHeight` high;
// other sizes scale both in proportion (integer division).
class TRecordingCanvas final : public ICanvas {
public:
    explicit TRecordingCanvas(int32_t charWidth = 7, int32_t textHeight = 13)
        : charWidth_(charWidth), textHeight_(textHeight)
    {
    }

    const std::vector<TCanvasOp>& Ops() const { return ops_; }
    // The calls of one kind, in order.
    std::vector<TCanvasOp> OpsOf(TCanvasOpKind kind) const;
    // The first text call with exactly this text, null when there is none.
    const TCanvasOp* FindText(std::string_view text) const;
    void Clear() { ops_.clear(); }
    // Pixels a test gives the picture; every other pixel is outside it.
    void SetPixel(int32_t x, int32_t y, TColor color) { pixels_[{x, y}] = color; }
    bool ReadPixel(int32_t x, int32_t y, TColor& color) const override
    {
        const auto found = pixels_.find({x, y});
        if (found == pixels_.end())
            return false;
        color = found->second;
        return true;
    }

    void Polyline(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FillRect(const TRect& rect) override;
    void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
             int32_t y4) override;
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;

protected:
    void DrawLine(TPoint from, TPoint to) override;

private:
    void Record(TCanvasOpKind kind, std::vector<TPoint> points, std::string text = {});

    int32_t charWidth_;
    int32_t textHeight_;
    std::map<std::pair<int32_t, int32_t>, TColor> pixels_;
    std::vector<TCanvasOp> ops_;
};

} // namespace zl
