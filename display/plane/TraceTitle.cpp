/*
 * Turns a trace's settings into text and draws it on the plot: the title line, the number beside
 * the curve and the two reference arrows. ComposeTagGroup, ScaleText and RefText only build
 * strings, while the drawing functions work on the painter's canvas and measure with the font that
 * is current there. DrawTitleLine lays its pieces out from left to right, each starting where the
 * one before ended, and stores their rectangles in the hot texts along the way.
 */
#include "display/plane/TraceTitle.h"

#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/plane/PixelMapping.h"
#include "display/plane/PlotPainter.h"
#include "platform/NumberText.h"

namespace zl {

namespace {

void Append(std::string& group, const std::string& tag)
{
    // An empty tag adds no separator either, so "Gat", "" and "Smo" give "Gat Smo" with a single
    // blank.
    if (tag.empty())
        return;
    if (!group.empty())
        group += ' ';
    group += tag;
}

} // namespace

std::string ComposeTagGroup(const TTraceTags& tags)
{
    std::string group;
    if (tags.Gating)
        Append(group, PickText("Gat", "Стр"));
    if (tags.Delay)
        Append(group, PickText("Del", "Зад"));
    if (tags.Smoothing)
        Append(group, PickText("Smo", "Сгл"));
    if (tags.PhaseOffset)
        Append(group, PickText("PhO", "СдФ"));
    Append(group, tags.Conversion);
    Append(group, tags.Calibration);
    if (tags.Embedding)
        Append(group, PickText("Emb", "Вст"));
    if (tags.Deembedding)
        Append(group, PickText("Dmb", "Иск"));
    if (tags.ZConversion)
        Append(group, "Z0");
    Append(group, tags.DataMath);
    return group;
}

std::string ScaleText(double scaleDiv, const std::string& unit)
{
    return FormatFloatDecimals(scaleDiv, 1, 4) + " " + unit + "/";
}

std::string RefText(double refValue, const std::string& unit) { return FormatFloatDecimals(refValue, 1, 4) + " " + unit; }

// Both colours stay set on the canvas after the return, so later text takes them until someone
// sets others.
void UseNumberColors(TPlotPainter& painter, int number, bool active)
{
    ICanvas& canvas = painter.Canvas();
    const TColor trace = painter.View().GetMainColor(number);
    const TColor background = painter.View().GetBackgroundColor();
    canvas.Font.Color = active ? background : trace;
    canvas.Brush = {active ? trace : background, TBrushStyle::Solid};
}

void DrawTitleLine(TPlotPainter& painter, const TTitleLine& title, TTraceHotTexts& hot)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& plot = painter.PlotRect;
    const int32_t blank = canvas.TextWidth(" ");
    // The caption, when shown, takes row 0 and moves every trace down by one. With a caption,
    // Number 1 and a LineHeight of 14, y is (1 + 1) * 14 + 1 = 29.
    const int32_t y = ((title.ShowCaption ? 1 : 0) + title.Number) * painter.LineHeight + 1;
    hot.TitleRect.Left = plot.Left;
    hot.TitleRect.Top = y;
    hot.TitleRect.Bottom = y + painter.LineHeight;

    UseNumberColors(painter, title.Number, title.Active);
    const std::string name = PickText("Tr", "Тр") + FormatInt(title.Number + 1);
    canvas.TextOut(plot.Left, y, name);
    // Only the name is drawn swapped for the active trace; the rest of the line goes back to the
    // trace colour on the background.
    canvas.Font.Color = painter.View().GetMainColor(title.Number);
    canvas.Brush = {painter.View().GetBackgroundColor(), TBrushStyle::Solid};
    int32_t x = plot.Left + canvas.TextWidth(name) + blank;

    // Draws at x and then moves x past the text, so the order of the calls below is the order on
    // screen.
    auto hotText = [&](THotText& target, const std::string& text) {
        target.Rect = painter.DrawHotText(x, y, target.Highlighted, text);
        x = target.Rect.Right + blank;
    };
    hotText(hot.ParamHot, title.MeasMode);
    hotText(hot.FormatHot, title.FormatName);
    hotText(hot.ScaleHot, ScaleText(title.ScaleDiv, title.ResponseUnit));
    hotText(hot.RefHot, RefText(title.RefValue, title.ResponseUnit));
    if (!title.Tags.empty()) {
        const std::string group = "[" + title.Tags + "]";
        canvas.TextOut(x, y, group);
        x += canvas.TextWidth(group) + blank;
    }
    hot.TitleRect.Right = x;

    if (title.MemoryCount > 0) {
        const std::string memory = PickText("Mem ", "Пам ") + ("[" + FormatInt(title.MemoryCount) + "]");
        const int32_t width = canvas.TextWidth(memory);
        // x already includes a blank after the last piece. The count is left out, not cut, when it
        // would reach x.
        if (width < plot.Right - x)
            canvas.TextOut(plot.Right - width, y, memory);
    }
}

void DrawCurveNumber(TPlotPainter& painter, int number, bool active, int32_t y)
{
    ICanvas& canvas = painter.Canvas();
    UseNumberColors(painter, number, active);
    const int32_t gap = canvas.TextWidth("H") + 1;
    canvas.TextOut(painter.PlotRect.Right + gap, y - painter.LineHeight / 2, FormatInt(number + 1));
}

void DrawReferenceArrows(TPlotPainter& painter, int refPosition, int divisions, TTraceHotTexts& hot)
{
    const TRect& plot = painter.PlotRect;
    const int32_t yr = DivisionLineY(plot, refPosition, divisions);
    const int32_t hh = painter.Canvas().TextHeight("H") / 2;

    // The tip stands 2 pixels outside the grid and the base hh further out. With plot.Left 50, yr
    // 100 and hh 7, the corners are (48, 100), (41, 107) and (41, 93).
    const TPoint left{plot.Left - 2, yr};
    painter.DrawThickLine(1, left.X, yr, left.X - hh, yr + hh);
    painter.DrawThickLine(1, left.X - hh, yr + hh, left.X - hh, yr - hh);
    painter.DrawThickLine(1, left.X - hh, yr - hh, left.X, yr);
    hot.RefArrowLeftHot.Rect = {left.X - hh, yr - hh, left.X, yr + hh};

    const TPoint right{plot.Right + 1, yr};
    painter.DrawThickLine(1, right.X, yr, right.X + hh, yr + hh);
    painter.DrawThickLine(1, right.X + hh, yr + hh, right.X + hh, yr - hh);
    painter.DrawThickLine(1, right.X + hh, yr - hh, right.X, yr);
    hot.RefArrowRightHot.Rect = {right.X, yr - hh, right.X + hh, yr + hh};
}

} // namespace zl
