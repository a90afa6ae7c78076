/*
 * Places and draws the markers of each trace and the table of their readouts. LayoutMarkerTables
 * comes first in a paint: it updates the markers and calls PlaceMarkerTable, which measures the
 * texts and keeps the analysis rows in tableAnalysis_. DrawMarkers then draws the marks on the
 * curve and, through DrawMarkerRows, the table at the place already found. DrawMarkerTable places
 * and draws a single table without the marks. Along the way the markers receive the rectangles by
 * which the mouse can hit them.
 */
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/plane/DrawingPlane.h"
#include "model/TextRoutines.h"
#include "platform/Saturate.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

// Tags count from zero and the shown numbers from one, so tag 0 reads 1.
std::string MarkerName(int tag) { return tag == kReferenceMarker ? "R" : std::to_string(tag + 1); }

// The label on the curve: a tracking search names itself.
std::string CurveLabel(const TMarker& marker)
{
    if (marker.Tracking)
        switch (marker.MarkerSearch) {
        case kSearchMax: return PickText("Max", "Макс");
        case kSearchMin: return PickText("Min", "Мин");
        case kSearchPeak:
        case kSearchMaxPeak:
        case kSearchPeakLeft:
        case kSearchPeakRight: return PickText("Pk", "Пик");
        default: break;
        }
    return MarkerName(marker.Tag);
}

// The markers of a table in row order: normal markers by number, then the
// reference marker.
std::vector<TMarker*> TableMarkers(const TMarkerList& list)
{
    std::vector<TMarker*> markers;
    // A marker whose tag does not match its slot is left out. Layout and drawing both take their
    // rows from here, so the measured height and the drawn rows agree.
    for (int i = 0; i < list.GetCount(); ++i)
        if (TMarker* marker = list.GetMarker(i); marker && marker->Tag == i)
            markers.push_back(marker);
    if (list.EnableReference)
        if (TMarker* reference = list.GetReferenceMarker(); reference && reference->Tag == kReferenceMarker)
            markers.push_back(reference);
    return markers;
}

std::string RowLabel(const TMarkerList& list, const TMarker& marker)
{
    if (marker.Tag == kReferenceMarker)
        return "R";
    return (list.EnableReference ? "^" : "") + MarkerName(marker.Tag);
}

std::string Padded(std::string text, size_t width)
{
    // Counts bytes, which suits the ASCII labels passed here. A text that is already longer is
    // returned whole.
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

void TDrawingPlane::DrawMarker(TMeasurement& trace, TMarker& marker)
{
    ICanvas& canvas = Canvas();
    const TRect& plot = PlotRect;
    const std::string label = CurveLabel(marker);
    const int32_t h = LineHeight - 1; // the height of "H"
    const int32_t w = MarkerTextWidth(label);
    const int32_t x = SaturateToInt((plot.Right - plot.Left) * marker.RelativeX + 0.5 + plot.Left);

    // Stays true in complex formats, where each offset is clamped on its own and the mark is held
    // inside the square around the chart circle.
    bool onGrid = true;
    int32_t left = 0;
    int32_t top = 0;
    if (IsComplexFormat(trace.Settings().TraceFormat)) {
        const int32_t width = plot.Right - plot.Left;
        const int32_t height = plot.Bottom - plot.Top;
        const int32_t rho = std::min(height, width) / 2;
        const int32_t cx = plot.Left + width / 2;
        const int32_t cy = plot.Top + height / 2;
        const double fullScale = trace.GetFullScale();
        // Full scale meets the radius: a plot of 400 by 300 has a radius of 150, so a real part of
        // half the full scale moves the mark 75 pixels to the right.
        const int32_t dx = std::clamp(SaturateToInt(marker.ComplexValue.real() / fullScale * rho), -rho, rho);
        const int32_t dy = std::clamp(SaturateToInt(marker.ComplexValue.imag() / fullScale * rho), -rho, rho);
        left = cx + dx - w / 2;
        // Minus dy, because the imaginary part grows upward and pixel y downward.
        top = cy - 2 * h - dy;
    } else {
        const double scaled =
            (trace.GetTopValue() - marker.Value) / trace.GetFullScale() * (plot.Bottom - plot.Top) + 0.5;
        const int32_t y = ShiftPixel(SaturateToInt(scaled), plot.Top);
        onGrid = y <= plot.Bottom && y >= plot.Top;
        // The label is centred on x and may hang half its width over either side of the plot. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp does
        // not allow.
        left = std::clamp(x - w / 2, plot.Left - w / 2, std::max(plot.Left - w / 2, plot.Right - w / 2));
        top = std::min(ShiftPixel(y, -2 * h), plot.Bottom - 2 * h);
    }
    // Two text heights tall, with the text above and the triangle below. With h of 12 and a point
    // at y 100, the text starts at 76 and the triangle runs from 88 to 99. Off the grid the
    // rectangle is empty, while the triangle on the axis is still drawn.
    marker.LabelRect = onGrid ? TRect{left, top, left + w, top + 2 * h} : TRect{};
    const int32_t h2 = h / 2;
    marker.AxisRect = {x - h2, plot.Bottom - h2 - 1, x + h2, plot.Bottom - 1};

    const TColor color = View().GetMainColor(trace.TraceIndex);
    canvas.Pen = TCanvasPen{color, 1, TPenStyle::Solid};
    canvas.Font.Color = color;
    canvas.Brush = TCanvasBrush{View().GetBackgroundColor(), TBrushStyle::Clear};
    if (onGrid)
        canvas.TextOut(left, top, label);
    // Chosen after the label is written, so the solid brush fills the triangles and not the
    // background of the text. Both the marker and its trace have to be active.
    const bool active = marker.List().ActiveMarker == marker.Tag && IsActive(trace);
    if (active)
        canvas.Brush = TCanvasBrush{color, TBrushStyle::Solid};
    if (onGrid) {
        const TRect& r = marker.LabelRect;
        const int32_t c = r.Left + (r.Right - r.Left) / 2;
        const int32_t t = CharWidth / 2 + 1;
        const TPoint down[] = {{c - t, r.Bottom - h}, {c + t, r.Bottom - h}, {c, r.Bottom - 1}};
        canvas.Polygon(down);
    }
    const TPoint up[] = {{x - h2, plot.Bottom - 1}, {x, plot.Bottom - 1 - h2}, {x + h2, plot.Bottom - 1}};
    canvas.Polygon(up);
    canvas.Brush.Style = TBrushStyle::Clear;
}

namespace {

// The value-only rows of traces beside the first one's table.
bool ValuesOnly(const TRangeView& channel, const TMeasurement& trace)
{
    // A table beside the first one drops its labels and stimuli only while the markers are
    // coupled; without coupling each table is written in full.
    return channel.MarkerAlign() == kMarkerAlignHor && channel.Measurements().MarkerCouple() &&
           trace.TraceIndex > 0 && !channel.OneMeasurementMarkers();
}

} // namespace

namespace {

// "1-2   " and the stimulus distance of an analysis's two markers.
std::string PairRow(int a, int b, double distance, int digits, const std::string& unit)
{
    // Tags 0 and 1 give 1-2, filled up to six characters so the distance starts in the same column
    // as the figures under six-character labels.
    return Padded(MarkerName(a) + "-" + MarkerName(b), 6) + " " + FormatValue(digits, unit, distance);
}

double MarkerArgument(const TMarkerList& list, int number)
{
    // A missing marker counts as stimulus 0, and the pointer is followed only once the marker is
    // known to exist.
    return list.MarkerExists(number) ? list.GetMarker(number)->Argument : 0.0;
}

} // namespace

TDrawingPlane::TTableAnalysis TDrawingPlane::MarkerAnalysis(const TMeasurement& trace) const
{
    TTableAnalysis a;
    // The list must exist here; PlaceMarkerTable checks that before it calls.
    const TMarkerList& list = *trace.Markers();
    const int argDigits = View().GetArgumentDigits();
    const int valueDigits = View().GetValueDigits();
    const std::string xUnit = trace.GetStimulusUnit();
    const std::string yUnit = trace.GetResponseUnit();
    bool gap = false;
    // Each block sets gap before its first row, and that row takes and clears it. The space thus
    // lands above the block whether or not it starts with a marker pair.
    const auto row = [&](std::string text) {
        a.rows.emplace_back(gap, std::move(text));
        gap = false;
    };
    // Labels are filled with spaces by hand to one width within a block, in both languages, so the
    // figures line up in a font of fixed width.
    const auto value = [&](const char* en, const char* ru, double v) {
        row(std::string(PickText(en, ru)) + " " + FormatValue(valueDigits, yUnit, v));
    };
    const auto pair = [&](int from, int to, double distance) {
        row(PairRow(from, to, distance, argDigits, xUnit));
    };
    if (list.Statistics) {
        gap = true;
        if (list.StatRange)
            pair(list.StatStart, list.StatStop,
                std::fabs(MarkerArgument(list, list.StatStop) - MarkerArgument(list, list.StatStart)));
        value("mean  ", "сред  ", list.Mean);
        value("s.dev ", "ск.о. ", list.StdDev);
        value("p-p   ", "размах", list.PeakToPeak);
    }
    if (list.Flatness) {
        gap = true;
        pair(list.FlatnessStart, list.FlatnessStop,
            std::fabs(MarkerArgument(list, list.FlatnessStop) - MarkerArgument(list, list.FlatnessStart)));
        value("gain  ", "усил  ", list.Gain);
        value("slope ", "накл  ", list.Slope);
        value("+dev  ", "+откл ", list.PlusDeviation);
        value("-dev  ", "-откл ", list.MinusDeviation);
    }
    if (list.BandwidthSearch) {
        const TMarkerList::TBandwidthFigures f = list.BandwidthFigures();
        gap = true;
        const auto stimulus = [&](const char* en, const char* ru, double v) {
            row(std::string(PickText(en, ru)) + " " + FormatValue(argDigits, xUnit, v));
        };
        stimulus("BW   ", "ПП   ", f.Bandwidth);
        stimulus("cent ", "центр", f.Center);
        stimulus("low  ", "нижн ", f.Low);
        stimulus("high ", "верх ", f.High);
        // Q has no unit. Its six characters equal the five of the other labels in this block plus
        // the space the helpers add.
        row("Q     " + FormatValue(argDigits, "", f.Q));
        value("loss ", "пот. ", f.Loss);
        // The points are later placed by stimulus and value axes, which do not fit a complex
        // format, and only a found band has points to mark.
        if (f.Found && !IsComplexFormat(trace.Settings().TraceFormat))
            a.bandwidthPoints = {f.Low, f.Center, f.High};
    }
    if (list.PassbandValid()) {
        const TMarkerList::TFilterFigures f = list.FilterFigures();
        gap = true;
        pair(list.PassbandStart, list.PassbandStop, f.PassWidth);
        value("loss  ", "потери", f.Loss);
        value("p-p   ", "размах", f.PeakToPeak);
        if (f.WithStopband) {
            pair(list.StopbandStart, list.StopbandStop, f.StopWidth);
            value("rej   ", "подавл", f.Rejection);
        }
    }
    return a;
}

void TDrawingPlane::DrawBandwidthPoints(const TMeasurement& trace, const std::vector<double>& stimuli)
{
    ICanvas& canvas = Canvas();
    canvas.Pen = TCanvasPen{View().GetMainColor(trace.TraceIndex), DataPenWidth, TPenStyle::Solid};
    canvas.Brush.Style = TBrushStyle::Clear;
    const int32_t e = DataPenWidth + 2;
    for (double s : stimuli) {
        // The square sits on the curve, so its height comes from the trace's value at this
        // stimulus.
        const int32_t x = StimulusToX(trace, s);
        const int32_t y = ValueToY(trace, trace.ValueAtStimulus(s));
        DrawThickRectangle(DataPenWidth, x - e, y - e, x + e + 2, y + e + 2);
    }
}

void TDrawingPlane::PlaceMarkerTable(TMeasurement& trace)
{
    TMarkerList* list = trace.Markers();
    if (!list)
        return;
    ICanvas& canvas = Canvas();
    const bool valuesOnly = ValuesOnly(*RangeView, trace);
    const std::vector<TMarker*> markers = TableMarkers(*list);
    int32_t width = 0;
    for (const TMarker* marker : markers) {
        const std::string text =
            valuesOnly ? marker->MarkerValueText()
                       : Padded(RowLabel(*list, *marker),
                                (list->EnableReference && marker->Tag != kReferenceMarker) ? 2 : 3) + " " +
                             marker->MarkerStimulusText() + " " + marker->MarkerValueText();
        width = std::max(width, canvas.TextWidth(text));
    }
    int32_t height = static_cast<int32_t>(markers.size()) * LineHeight;
    // Kept by trace address so that DrawMarkerRows prints the very rows measured here.
    TTableAnalysis& analysis = tableAnalysis_[&trace];
    analysis = MarkerAnalysis(trace);
    for (const auto& [gap, text] : analysis.rows) {
        width = std::max(width, canvas.TextWidth(text));
        // The 4 pixels and the row height must match the steps in DrawMarkerRows. At a row height
        // of 13, three markers and four analysis rows with one gap make 39 + 4 + 52 = 95.
        height += (gap ? 4 : 0) + LineHeight;
    }

    TRect& table = list->TableRect;
    const TMeasureList& traces = RangeView->Measurements();
    const int k = trace.TraceIndex;
    const uint8_t align = RangeView->MarkerAlign();
    auto tableOf = [&](int i) -> TRect {
        const TMeasurement* other = traces.GetMeasurement(i);
        return other && other->Markers() ? other->Markers()->TableRect : TRect{};
    };
    // The first trace, a lone table or an unknown alignment keeps the place it had and is only
    // pushed into the grid. Against a right edge of 450, a table 200 wide at 300 moves to 250.
    if (align == kMarkerAlignNone || k == 0 || RangeView->OneMeasurementMarkers() ||
        (align != kMarkerAlignVert && align != kMarkerAlignHor)) {
        table.Left = std::max(table.Left, ShiftPixel(PlotRect.Left, YLabelWidth));
        table.Top = std::max(table.Top, PlotRect.Top + 1);
        // Kept inside the grid; a table larger than the grid sticks out left and up.
        if (ShiftPixel(table.Left, width) > PlotRect.Right)
            table.Left = PlotRect.Right - width;
        if (ShiftPixel(table.Top, height) > PlotRect.Bottom)
            table.Top = PlotRect.Bottom - height;
    } else if (align == kMarkerAlignVert) {
        // Hangs below the table before it, in the column of the first one. Those must be placed
        // already, so the layout has to go through the traces in rising order.
        table.Top = tableOf(k - 1).Bottom;
        table.Left = tableOf(0).Left;
    } else {
        table.Top = tableOf(0).Top;
        table.Left = ShiftPixel(tableOf(k - 1).Right, 2 * CharWidth);
    }
    table.Right = ShiftPixel(table.Left, width);
    table.Bottom = ShiftPixel(table.Top, height);
}

int32_t TDrawingPlane::MarkerTextWidth(const std::string& text)
{
    // Widths are kept by text alone and hold for one font, so the cache has to be cleared before
    // the font may change.
    const auto known = markerTextWidths_.find(text);
    if (known != markerTextWidths_.end())
        return known->second;
    const int32_t width = Canvas().TextWidth(text);
    markerTextWidths_.emplace(text, width);
    return width;
}

void TDrawingPlane::LayoutMarkerTables()
{
    markerTextWidths_.clear();
    TMeasureList& traces = RangeView->Measurements();
    for (int i = 0; i < traces.MeasurementCount(); ++i)
        if (TMeasurement* trace = traces.GetMeasurement(i); trace && trace->Markers()) {
            // Comes before the placing, because the width and the analysis rows are made from the
            // markers' current texts and figures.
            trace->Markers()->UpdateMarkers();
            // Markers this paint does not draw must not be hit by the mouse.
            for (TMarker* marker : TableMarkers(*trace->Markers())) {
                marker->LabelRect = {};
                marker->AxisRect = {};
                marker->Readout.Rect = {};
            }
            PlaceMarkerTable(*trace);
        }
}

void TDrawingPlane::DrawMarkerTable(TMeasurement& trace)
{
    // Called outside a paint too, where the font may differ from the last one.
    markerTextWidths_.clear();
    PlaceMarkerTable(trace);
    DrawMarkerRows(trace);
}

void TDrawingPlane::DrawMarkerRows(TMeasurement& trace)
{
    TMarkerList* list = trace.Markers();
    if (!list)
        return;
    ICanvas& canvas = Canvas();
    const TColor color = View().GetMainColor(trace.TraceIndex);
    const TColor background = View().GetBackgroundColor();
    const bool valuesOnly = ValuesOnly(*RangeView, trace);
    const bool activeTrace = IsActive(trace);
    const int32_t left = list->TableRect.Left;
    int32_t y = list->TableRect.Top;
    for (TMarker* marker : TableMarkers(*list)) {
        canvas.Font.Color = color;
        canvas.Brush = TCanvasBrush{background, TBrushStyle::Clear};
        if (valuesOnly) {
            canvas.TextOut(left, y, marker->MarkerValueText());
            // No stimulus is written in such a row, so there is none for the mouse to hit.
            marker->Readout.Rect = {};
        } else {
            // The active marker of the active trace has its label in swapped colours; both are put
            // back before the readouts are written.
            if (activeTrace && list->ActiveMarker == marker->Tag) {
                canvas.Font.Color = background;
                canvas.Brush = TCanvasBrush{color, TBrushStyle::Solid};
            }
            canvas.TextOut(left, y, RowLabel(*list, *marker));
            canvas.Font.Color = color;
            canvas.Brush = TCanvasBrush{background, TBrushStyle::Clear};
            const int32_t column = ShiftPixel(left, (list->EnableReference ? 4 : 3) * CharWidth);
            const std::string stimulus = marker->MarkerStimulusText();
            if (marker->Readout.Highlighted) {
                // The highlighted stimulus is drawn by itself, and the value follows from the
                // right edge of the rectangle returned.
                marker->Readout.Rect = DrawHotText(column, y, true, stimulus);
                canvas.TextOut(marker->Readout.Rect.Right, y, " " + marker->MarkerValueText());
            } else {
                // One text call for both: text is the dear part of the table.
                marker->Readout.Rect = {column, y, ShiftPixel(column, MarkerTextWidth(stimulus)),
                                        ShiftPixel(y, LineHeight - 1)};
                canvas.TextOut(column, y, stimulus + " " + marker->MarkerValueText());
            }
        }
        y = ShiftPixel(y, LineHeight);
    }
    // Using find adds no entry for a trace whose table was never placed; then the marker rows are
    // all that is drawn.
    const auto found = tableAnalysis_.find(&trace);
    if (found == tableAnalysis_.end())
        return;
    canvas.Font.Color = color;
    canvas.Brush = TCanvasBrush{background, TBrushStyle::Clear};
    for (const auto& [gap, text] : found->second.rows) {
        if (gap)
            y = ShiftPixel(y, 4);
        canvas.TextOut(left, y, text);
        y = ShiftPixel(y, LineHeight);
    }
    if (!found->second.bandwidthPoints.empty())
        DrawBandwidthPoints(trace, found->second.bandwidthPoints);
}

void TDrawingPlane::DrawMarkers(TMeasurement& trace)
{
    TMarkerList* list = trace.Markers();
    if (!list)
        return;
    // The same tag check as in TableMarkers, so the marks on the curve match the rows of the
    // table. The table is drawn after them and lies on top.
    for (int i = 0; i < list->GetCount(); ++i)
        if (TMarker* marker = list->GetMarker(i); marker && marker->Tag == i)
            DrawMarker(trace, *marker);
    if (list->EnableReference)
        if (TMarker* reference = list->GetReferenceMarker(); reference && reference->Tag == kReferenceMarker)
            DrawMarker(trace, *reference);
    // Placed with every other table before the traces were drawn.
    DrawMarkerRows(trace);
}

} // namespace zl
