/*
 * Writes the annotations around a channel's plot in two stages. ComposeAnnotations turns the sweep
 * settings into texts in numbered slots, and DrawStatusLine places those texts on the canvas. The
 * slot numbers are the contract between the stages: 0 to 4 hold the time line, 5 to 8 the stimulus
 * ends, 9 and 21 to 23 the middle group, 10 to 19 the port lines and 20 the caption. While
 * drawing, each hot text supplies its Highlighted flag and receives the rectangle it was drawn in,
 * or an empty one when it is not shown. Later placements read those rectangles, so the drawing
 * order matters.
 */
#include "display/plane/ChannelAnnotations.h"

#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/plane/PlotPainter.h"
#include "model/MeasureUnits.h"
#include "model/Range.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <optional>

namespace zl {

namespace {

std::string WithUnit(double value, TMeasureUnits table)
{
    unsigned index = 0;
    return FormatWithUnit(value, index, table, UseEnglishTexts());
}

// Sweep frequencies arrive in MHz and are scaled to hertz for the unit table, while Hertz below
// takes a value already in hertz.
std::string Frequency(double mhz) { return WithUnit(mhz * 1e6, FrequencyUnits); }
std::string Power(double dbm) { return WithUnit(dbm, PowerUnits); }
std::string Hertz(int32_t hz) { return WithUnit(hz, FrequencyUnits); }

// The stimulus line's ends, as start and stop or as centre and span.
void SetEnds(TAnnotationTexts& texts, bool centerSpan, double low, double high, std::string (*format)(double))
{
    texts[5] = centerSpan ? PickText("Center", "Центр") : PickText("Start", "Старт");
    texts[6] = centerSpan ? PickText("Span", "Полоса") : PickText("Stop", "Стоп");
    // Ends of 100 and 400 give a centre of 250 and a span of 300.
    texts[7] = format(centerSpan ? (low + high) / 2 : low);
    texts[8] = format(centerSpan ? high - low : high);
}

void ComposeTime(TAnnotationTexts& texts, const TTimeAnnotation& time)
{
    texts[0] = time.CenterSpan ? PickText("Center", "Центр") : PickText("Start", "Старт");
    texts[1] = time.CenterSpan ? PickText("Span", "Полоса") : PickText("Stop", "Стоп");
    // An unknown metric system yields no text, and the slot then keeps what it held before. Time
    // values come in nanoseconds and are scaled to seconds; the two distance systems are formatted
    // as they stand.
    auto value = [&](double v) -> std::optional<std::string> {
        switch (time.MetricSystem) {
        case 0: return WithUnit(v * 1e-9, TimeUnits);
        case 1: return WithUnit(v, MetricUnits);
        case 2: return WithUnit(v, ImperialUnits);
        default: return std::nullopt;
        }
    };
    if (auto left = value(time.LeftValue))
        texts[2] = *left;
    if (auto right = value(time.RightValue))
        texts[3] = *right;
    switch (time.ResponseType) {
    case 0: texts[4] = PickText("Bandpass", "Полосовой"); break;
    case 1: texts[4] = PickText("Lowpass Impulse", "НЧ импульс"); break;
    case 2: texts[4] = PickText("Lowpass Step", "НЧ скачок"); break;
    default: break;
    }
}

// The start and stop for port n go into slots 14 + 2n and 15 + 2n, which is how DrawPortLines
// finds them.
void ComposePorts(TAnnotationTexts& texts, const TRange& range)
{
    const RangeParam& p = range.Params();
    texts[10] = PickText("Port1:", "Порт1:");
    texts[11] = PickText("Port2:", "Порт2:");
    texts[12] = PickText("Start", "Старт");
    texts[13] = PickText("Stop", "Стоп");
    texts[14] = Frequency(range.FOMPortFrequency(0, p.MinFrequency));
    texts[15] = Frequency(range.FOMPortFrequency(0, p.MaxFrequency));
    texts[16] = Frequency(range.FOMPortFrequency(1, p.MinFrequency));
    texts[17] = Frequency(range.FOMPortFrequency(1, p.MaxFrequency));
    texts[18] = PickText("Adjust", "Подстр.");
    // The clamp keeps the array index valid. DrawPortLines compares the unclamped port, so for a
    // port other than 0 or 1 this text is composed but not drawn.
    texts[19] = Frequency(p.FOMAdjValue[std::clamp(p.FOMAdjPort, 0, 1)]);
}

// Gives the count and the factor, such as "3/10". When averaging is off the text is empty, and its
// zero width makes DrawMiddleGroup leave it out.
std::string AveragingText(const TRange& range)
{
    const RangeParam& p = range.Params();
    if (!p.AverageEnabled)
        return {};
    return FormatInt(range.AverageCount()) + "/" + FormatInt(p.AverageFactor);
}

// Draws a hot text right-aligned at `right`.
TRect DrawRightAligned(TPlotPainter& painter, int32_t right, int32_t y, bool highlighted, const std::string& text)
{
    // The width is measured with the canvas's current font, so the font must be set before this is
    // called.
    return painter.DrawHotText(right - painter.Canvas().TextWidth(text), y, highlighted, text);
}

// Fills the room between the left end's value and the right end's label, so hot[2] and hot[7] must
// already have their rectangles from this pass.
void DrawMiddleGroup(TPlotPainter& painter, const TAnnotationTexts& texts, TChannelHotTexts& hot,
                     const std::string& averaging, int32_t y)
{
    ICanvas& canvas = painter.Canvas();
    const int w = painter.CharWidth;
    const int32_t a = hot[2].Rect.Right + w;
    const int32_t b = hot[7].Rect.Left - w;
    const int64_t space = static_cast<int64_t>(b) - a;
    const int64_t u = canvas.TextWidth(texts[9]);
    const int64_t v = canvas.TextWidth(texts[21]);
    const int64_t i = canvas.TextWidth(texts[22]);
    const int64_t p = canvas.TextWidth(texts[23]);
    const int64_t g = canvas.TextWidth(averaging);
    const int64_t A = u + v + i;
    const int64_t B = A + p;

    // How many of sweep type, points, IF bandwidth, power and averaging
    // fit, and the equal gap around them.
    int shown = 0;
    int64_t used = 0;
    // A group of n texts has n + 1 gaps, each of which must exceed one character width; items are
    // dropped from the end until that holds. With a character width of 8, four texts totalling 160
    // and an averaging text of 40, a space of 260 exceeds 248, so all five show with gaps of 60 /
    // 6 = 10. A space of 240 fits only four, with gaps of 80 / 5 = 16.
    if (B + g + 6 * w < space && g > 0)
        shown = 5, used = B + g;
    else if (B + 5 * w < space)
        shown = 4, used = B;
    else if (A + 4 * w < space)
        shown = 3, used = A;
    else if (u + v + 3 * w < space)
        shown = 2, used = u + v;
    else if (u + 2 * w < space)
        shown = 1, used = u;
    const int32_t gap = shown == 0 ? 0 : static_cast<int32_t>((space - used) / static_cast<double>(shown + 1) + 0.5);

    // Maps the text slots to hot[3] to hot[6], in the order they are dropped from the right.
    const int order[] = {9, 21, 22, 23};
    int32_t x = a;
    for (int k = 0; k < 4; ++k) {
        THotText& target = hot[3 + k];
        if (k < shown) {
            target.Rect = painter.DrawHotText(x + gap, y, target.Highlighted, texts[order[k]]);
            x = target.Rect.Right;
        } else {
            // Clears the rectangle left from an earlier pass, in which this text may still have
            // fitted.
            target.Rect = {};
        }
    }
    // Averaging has no hot text of its own, so it is never highlighted and its rectangle is not
    // kept.
    if (shown == 5)
        painter.DrawHotText(x + gap, y, false, averaging);
}

void DrawTimeLine(TPlotPainter& painter, const TAnnotationTexts& texts, TChannelHotTexts& hot, int32_t y)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& plot = painter.PlotRect;
    const int w = painter.CharWidth;
    hot[9].Rect = painter.DrawHotText(plot.Left, y, hot[9].Highlighted, texts[0]);
    hot[10].Rect = painter.DrawHotText(hot[9].Rect.Right + w, y, hot[10].Highlighted, texts[2]);
    // The right side is built from the edge inwards: the stop value goes first, because its label
    // is placed against the value's left side.
    hot[13].Rect = DrawRightAligned(painter, plot.Right, y, hot[13].Highlighted, texts[3]);
    hot[12].Rect = DrawRightAligned(painter, hot[13].Rect.Left - w, y, hot[12].Highlighted, texts[1]);
    const int32_t start = hot[10].Rect.Right + w;
    const int32_t space = hot[12].Rect.Left - w - start;
    const int32_t width = canvas.TextWidth(texts[4]);
    // Centres the response type in the free middle: a start of 200, a space of 100 and a width of
    // 60 put it at 220.
    if (width < space)
        hot[11].Rect = painter.DrawHotText(start + space / 2 - width / 2, y, hot[11].Highlighted, texts[4]);
    else
        hot[11].Rect = {};
}

void DrawPortLines(TPlotPainter& painter, const TAnnotationTexts& texts, const TRange& range)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& plot = painter.PlotRect;
    const RangeParam& p = range.Params();
    const std::string adjust = texts[18] + " " + texts[19];
    for (int port = 0; port < 2; ++port) {
        // Port 0 goes one line height below the plot's bottom edge and port 1 two.
        const int32_t y = plot.Bottom + (port + 1) * painter.LineHeight;
        painter.DrawHotText(plot.Left, y, false, texts[10 + port] + " " + texts[12] + " " + texts[14 + 2 * port]);
        DrawRightAligned(painter, plot.Right, y, false, texts[13] + " " + texts[15 + 2 * port]);
        if (p.FOMAdjust && p.FOMAdjPort == port)
            painter.DrawHotText((plot.Left + plot.Right - canvas.TextWidth(adjust)) / 2, y, false, adjust);
    }
}

} // namespace

// Only slots that apply are written and none are cleared. Without `time`, slots 0 to 4 keep their
// earlier texts, so a caller that draws with TransformOn needs them composed first.
void ComposeAnnotations(TAnnotationTexts& texts, const std::string& caption, const TRange& range,
                        const TTimeAnnotation* time)
{
    const RangeParam& p = range.Params();
    texts[20] = caption;
    if (time)
        ComposeTime(texts, *time);
    if (p.FOMState)
        ComposePorts(texts, range);
    switch (p.SweepMode) {
    case kSweepLin: texts[9] = PickText("Lin", "Лин"); break;
    case kSweepLog: texts[9] = PickText("Log", "Лог"); break;
    case kSweepCalGrid: texts[9] = PickText("Cal", "Кал"); break;
    case kSweepSegm: texts[9] = PickText("Seg", "Сегм"); break;
    case kSweepPow: texts[9] = PickText("Pow", "Мощн"); break;
    default: break;
    }
    // In a power sweep the ends are powers, so slot 23 shows the fixed frequency where the other
    // modes show the output power.
    if (p.SweepMode == kSweepPow) {
        SetEnds(texts, range.PowerCenterPriority(), p.MinPower, p.MaxPower, Power);
        texts[23] = Frequency(p.FixedFreq);
        texts[21] = FormatInt(p.NPoints);
        texts[22] = Hertz(p.CommonIFBW);
    } else if (p.SweepMode == kSweepSegm) {
        // With no segments this still asks for segment 0 rather than -1.
        const int last = std::max(range.GetSegmentCount() - 1, 0);
        SetEnds(texts, false, range.GetSegmentStart(0), range.GetSegmentStop(last), Frequency);
        // A blank text here still counts as an item in DrawMiddleGroup, with zero width and its
        // own gap.
        texts[23] = p.SegmentListPower ? std::string() : Power(p.OutputPower);
        texts[21] = FormatInt(range.GetSegmentTotalPoints());
        texts[22] = p.SegmentListIFBW ? std::string() : Hertz(p.CommonIFBW);
    } else {
        SetEnds(texts, range.CenterPriority(), p.MinFrequency, p.MaxFrequency, Frequency);
        texts[23] = Power(p.OutputPower);
        texts[21] = FormatInt(p.NPoints);
        texts[22] = Hertz(p.CommonIFBW);
    }
}

void DrawStatusLine(TPlotPainter& painter, const TAnnotationTexts& texts, TChannelHotTexts& hot, const TRange& range,
                    const TStatusLineInput& input)
{
    ICanvas& canvas = painter.Canvas();
    const TViewProperties& view = painter.View();
    // The font comes first because every width measured below depends on it.
    canvas.Font.Name = view.GetFontName();
    canvas.Font.Size = view.GetFontSize();
    canvas.Font.Style = 0;
    canvas.Font.Color = view.GetFontColor();
    const TRect& plot = painter.PlotRect;
    const int w = painter.CharWidth;
    const int h = painter.LineHeight;

    if (input.ShowCaption) {
        // Estimates how many characters fit from the character width, so 800 pixels at 8 each
        // allow 100. The max stops a negative width from wrapping to a huge size_t.
        const size_t fit = static_cast<size_t>(std::max((plot.Right - plot.Left) / w, 0));
        const std::string caption = Utf8Left(texts[20], fit);
        const int32_t width = canvas.TextWidth(caption);
        painter.DrawHotText(plot.Left + (plot.Right - plot.Left) / 2 - width / 2, 1, hot[0].Highlighted, caption);
        // The caption's rectangle spans the whole plot width, not just the drawn text.
        hot[0].Rect = {plot.Left, 1, plot.Right, 1 + h};
    } else {
        hot[0].Rect = {};
    }

    const int32_t y = input.ClientBottom - h;
    hot[1].Rect = painter.DrawHotText(plot.Left, y, hot[1].Highlighted, texts[5]);
    hot[2].Rect = painter.DrawHotText(hot[1].Rect.Right + w, y, hot[2].Highlighted, texts[7]);
    hot[8].Rect = DrawRightAligned(painter, plot.Right, y, hot[8].Highlighted, texts[8]);
    hot[7].Rect = DrawRightAligned(painter, hot[8].Rect.Left - w, y, hot[7].Highlighted, texts[6]);
    // Runs after both ends are drawn, because it takes its limits from their rectangles.
    DrawMiddleGroup(painter, texts, hot, AveragingText(range), y);

    if (input.TransformOn) {
        // The time line sits one line above the stimulus line: with a client bottom of 600 and a
        // line height of 16, at 568 against 584.
        DrawTimeLine(painter, texts, hot, input.ClientBottom - 2 * h);
    } else {
        for (int i = 9; i <= 13; ++i)
            hot[i].Rect = {};
    }
    if (range.Params().FOMState)
        DrawPortLines(painter, texts, range);
}

} // namespace zl
