/*
 * Appends each drawing call to a list in call order, together with copies of the current pen,
 * brush and font, and answers text measurements by arithmetic instead of a real font. Clear drops
 * the recorded calls only; pixels set for ReadPixel stay.
 */
#include "display/RecordingCanvas.h"

#include "platform/Utf8.h"

#include <cstdlib>

namespace zl {

std::vector<TCanvasOp> TRecordingCanvas::OpsOf(TCanvasOpKind kind) const
{
    std::vector<TCanvasOp> result;
    for (const TCanvasOp& op : ops_)
        if (op.Kind == kind)
            result.push_back(op);
    return result;
}

// The pointer refers into ops_, so a later drawing call or Clear can invalidate it; OpsOf returns
// copies that stay valid.
const TCanvasOp* TRecordingCanvas::FindText(std::string_view text) const
{
    for (const TCanvasOp& op : ops_)
        if (op.Kind == TCanvasOpKind::Text && op.Text == text)
            return &op;
    return nullptr;
}

void TRecordingCanvas::Record(TCanvasOpKind kind, std::vector<TPoint> points, std::string text)
{
    ops_.push_back(TCanvasOp{kind, std::move(points), std::move(text), Pen, Brush, Font});
}

void TRecordingCanvas::DrawLine(TPoint from, TPoint to) { Record(TCanvasOpKind::Line, {from, to}); }

void TRecordingCanvas::Polyline(std::span<const TPoint> points)
{
    // Copies the points, so the caller's buffer need not outlive the call.
    Record(TCanvasOpKind::Polyline, {points.begin(), points.end()});
}

void TRecordingCanvas::Polygon(std::span<const TPoint> points)
{
    Record(TCanvasOpKind::Polygon, {points.begin(), points.end()});
}

void TRecordingCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Record(TCanvasOpKind::Rectangle, {{x1, y1}, {x2, y2}});
}

void TRecordingCanvas::FillRect(const TRect& rect)
{
    Record(TCanvasOpKind::FillRect, {{rect.Left, rect.Top}, {rect.Right, rect.Bottom}});
}

void TRecordingCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                           int32_t y4)
{
    Record(TCanvasOpKind::Arc, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TRecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    Record(TCanvasOpKind::Text, {{x, y}}, std::string(text));
}

int32_t TRecordingCanvas::TextWidth(std::string_view text)
{
    // Scaling truncates per character, before the multiplication: at width 7 and size 10 each
    // takes 70 / 8 = 8 pixels, so three take 24, not 26.
    return static_cast<int32_t>(Utf8Length(text)) * (charWidth_ * std::abs(Font.Size) / 8);
}

int32_t TRecordingCanvas::TextHeight(std::string_view) { return textHeight_ * std::abs(Font.Size) / 8; }

} // namespace zl
