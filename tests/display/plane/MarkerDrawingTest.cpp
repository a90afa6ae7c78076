#include "display/RecordingCanvas.h"
#include "tests/display/plane/PlaneChannel.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

// Recording canvas: characters 7 pixels wide, texts 13 high, lines 14.
struct MarkerDrawingTest : testing::Test, test::PlaneChannel {
    TRecordingCanvas canvas;
    TRect client{0, 0, 1000, 700};

    MarkerDrawingTest()
    {
        Sweep(100.0, 200.0, 101);
        // Real format, 0.1 per division, 0 on the middle line: the grid
        // shows -0.5 .. 0.5.
        UseRealScale(Trace(0));
    }

    static void UseRealScale(TMeasurement& trace)
    {
        trace.SetTraceFormat(kFormatReal);
        trace.SetScaleDiv(0.1);
        trace.SetRefValue(0.0);
        trace.SetRefPosition(5);
    }

    void Paint()
    {
        canvas.Clear();
        plane.PaintBoxPaint(canvas, client);
    }

    TMarkerList& Markers(int trace) { return *Trace(trace).Markers(); }
    TMarker& Marker(int trace, int number) { return *Markers(trace).GetMarker(number); }

    // Every polygon whose apex points up from the grid's bottom edge.
    std::vector<TCanvasOp> AxisTriangles() const
    {
        std::vector<TCanvasOp> triangles = canvas.OpsOf(TCanvasOpKind::Polygon);
        std::erase_if(triangles, [&](const TCanvasOp& op) {
            return op.Points.size() != 3 || op.Points[0].Y != plane.PlotRect.Bottom - 1 ||
                   op.Points[1].Y >= op.Points[0].Y;
        });
        return triangles;
    }
    // The texts of a table row: at y, from the table's left edge to its right.
    std::vector<TCanvasOp> RowAt(const TRect& table, int32_t y) const
    {
        std::vector<TCanvasOp> texts = canvas.OpsOf(TCanvasOpKind::Text);
        std::erase_if(texts, [&](const TCanvasOp& op) {
            return op.Points[0].Y != y || op.Points[0].X < table.Left || op.Points[0].X >= table.Right;
        });
        return texts;
    }
    size_t CountTexts(std::string_view text) const
    {
        const std::vector<TCanvasOp> texts = canvas.OpsOf(TCanvasOpKind::Text);
        return std::count_if(texts.begin(), texts.end(), [&](const TCanvasOp& op) { return op.Text == text; });
    }
    const TCanvasOp* TextAt(TPoint p) const
    {
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Kind == TCanvasOpKind::Text && op.Points[0] == p)
                return &op;
        return nullptr;
    }
};

TEST_F(MarkerDrawingTest, LabelSitsOnTheCurveAndVanishesOffTheGrid)
{
    Fill([](double f) { return std::pair{TComplex((f - 150.0) / 1000.0, 0.0), TComplex()}; });
    Markers(0).AddMarker();
    Marker(0, 0).SetArgument(150.0); // value 0: the middle line
    Paint();
    const TRect& plot = plane.PlotRect;
    const TRect label = Marker(0, 0).LabelRect;
    EXPECT_EQ(label.Bottom, plot.Top + (plot.Bottom - plot.Top) / 2);
    EXPECT_EQ(label.Height(), 26);
    EXPECT_EQ(label.Width(), 7);
    const int32_t x = plot.Left + (plot.Right - plot.Left) / 2;
    EXPECT_EQ(label.Left, x - 3);
    const TCanvasOp* text = TextAt({label.Left, label.Top});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, "1");
    const size_t ones = CountTexts("1");
    EXPECT_EQ(Marker(0, 0).AxisRect, (TRect{x - 6, plot.Bottom - 7, x + 6, plot.Bottom - 1}));
    ASSERT_EQ(AxisTriangles().size(), 1u);
    EXPECT_EQ(AxisTriangles()[0].Points[1], (TPoint{x, plot.Bottom - 7}));
    // The active marker of the active trace: filled in the trace colour.
    EXPECT_EQ(AxisTriangles()[0].Brush.Style, TBrushStyle::Solid);
    EXPECT_EQ(AxisTriangles()[0].Brush.Color, view.GetMainColor(0));
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Polygon).size(), 2u); // and the one above the point

    // Above the grid: no label, no upper symbol, the axis sign stays.
    Trace(0).SetRefValue(-0.6);
    Paint();
    EXPECT_TRUE(Marker(0, 0).LabelRect.IsEmpty());
    EXPECT_EQ(CountTexts("1"), ones - 1);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Polygon).size(), 1u);
    EXPECT_EQ(AxisTriangles().size(), 1u);

    // A tracking maximum search names itself.
    Trace(0).SetRefValue(0.0);
    Marker(0, 0).SetTracking(true);
    Paint();
    ASSERT_NE(TextAt({Marker(0, 0).LabelRect.Left, Marker(0, 0).LabelRect.Top}), nullptr);
    EXPECT_EQ(TextAt({Marker(0, 0).LabelRect.Left, Marker(0, 0).LabelRect.Top})->Text, "Max");
    EXPECT_EQ(Marker(0, 0).LabelRect.Width(), 21);
}

TEST_F(MarkerDrawingTest, AnyValueFarOffTheGridLeavesOnlyTheAxisSign)
{
    Markers(0).AddMarker();
    for (double value : {1e300, -1e300}) {
        SCOPED_TRACE(value);
        Fill([value](double) { return std::pair{TComplex(value, 0.0), TComplex()}; });
        Paint();
        EXPECT_TRUE(Marker(0, 0).LabelRect.IsEmpty());
        EXPECT_EQ(AxisTriangles().size(), 1u);
    }
}

TEST_F(MarkerDrawingTest, OnlyTheActiveTracesActiveMarkerIsFilled)
{
    Traces().AddMeasurement(kMeasS11, kFormatReal);
    UseRealScale(Trace(1));
    channel->SetOneMeasurementMarkers(false);
    Markers(0).AddMarker();
    Markers(0).AddMarker();
    Marker(0, 0).SetRelativeX(0.25);
    Traces().SetActiveMeasurement(0);
    Paint();
    std::vector<TCanvasOp> triangles = AxisTriangles();
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0].Brush.Style, TBrushStyle::Clear); // marker 1
    EXPECT_EQ(triangles[1].Brush.Style, TBrushStyle::Solid); // marker 2, active
    // The active marker's table label is inverted.
    const std::vector<TCanvasOp> row = RowAt(Markers(0).TableRect, Markers(0).TableRect.Top + 14);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row[0].Text, "2");
    EXPECT_EQ(row[0].Brush.Style, TBrushStyle::Solid);
    EXPECT_EQ(row[0].Font.Color, view.GetBackgroundColor());

    Traces().SetActiveMeasurement(1);
    Paint();
    for (const TCanvasOp& op : AxisTriangles())
        EXPECT_EQ(op.Brush.Style, TBrushStyle::Clear);
    const std::vector<TCanvasOp> outlined = RowAt(Markers(0).TableRect, Markers(0).TableRect.Top + 14);
    ASSERT_FALSE(outlined.empty());
    EXPECT_EQ(outlined[0].Text, "2");
    EXPECT_EQ(outlined[0].Brush.Style, TBrushStyle::Clear);
}

TEST_F(MarkerDrawingTest, SmithMarkerStandsOnItsReflection)
{
    Trace(0).SetTraceFormat(kFormatSmithLin);
    Fill([](double) { return std::pair{TComplex(0.5, 0.5), TComplex()}; });
    Markers(0).AddMarker();
    Paint();
    const TRect& plot = plane.PlotRect;
    const int32_t rho = std::min(plot.Right - plot.Left, plot.Bottom - plot.Top) / 2;
    const int32_t cx = plot.Left + (plot.Right - plot.Left) / 2;
    const int32_t cy = plot.Top + (plot.Bottom - plot.Top) / 2;
    const double scale = Trace(0).GetFullScale();
    const TRect label = Marker(0, 0).LabelRect;
    EXPECT_EQ(label.Left + 3, cx + static_cast<int32_t>(0.5 / scale * rho));
    EXPECT_EQ(label.Bottom, cy - static_cast<int32_t>(0.5 / scale * rho));
}

TEST_F(MarkerDrawingTest, TableRowsAndTheStimulusColumn)
{
    Markers(0).AddMarker();
    // The value labels' width comes from the paint before.
    Paint();
    Paint();
    const TRect table = Markers(0).TableRect;
    // A new table starts in the grid's top left corner, right of the value labels.
    EXPECT_EQ(table.Left, plane.PlotRect.Left + plane.YLabelWidth);
    EXPECT_EQ(table.Top, plane.PlotRect.Top + 1);
    std::vector<TCanvasOp> row = RowAt(table, table.Top);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].Text, "1");
    const std::string stimulus = Marker(0, 0).MarkerStimulusText();
    const std::string value = Marker(0, 0).MarkerValueText();
    EXPECT_EQ(stimulus, " 150.00000 MHz");
    EXPECT_EQ(row[1].Text, stimulus + " " + value);
    EXPECT_EQ(row[1].Points[0].X, table.Left + 3 * 7);
    EXPECT_EQ(Marker(0, 0).Readout.Rect,
              (TRect{table.Left + 21, table.Top, table.Left + 21 + 7 * 14, table.Top + 13}));
    // Measured as "1  " + " " + stimulus + " " + value.
    EXPECT_EQ(table.Width(), 7 * static_cast<int32_t>(4 + stimulus.size() + 1 + value.size()));

    // With the reference marker: "^1" and "R", stimulus four characters in.
    Markers(0).SetEnableReference(true);
    Marker(0, 0).Readout.Highlighted = true;
    Paint();
    // Hovered: the stimulus alone, underlined, the value at its right end.
    row = RowAt(Markers(0).TableRect, table.Top);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].Text, "^1");
    EXPECT_EQ(row[1].Points[0].X, table.Left + 4 * 7);
    EXPECT_EQ(row[1].Font.Style, kFontUnderline);
    EXPECT_EQ(row[2].Points[0].X, Marker(0, 0).Readout.Rect.Right);
    EXPECT_EQ(row[2].Font.Style, 0);
    const std::vector<TCanvasOp> reference = RowAt(Markers(0).TableRect, table.Top + 14);
    ASSERT_EQ(reference.size(), 2u);
    EXPECT_EQ(reference[0].Text, "R");
    EXPECT_EQ(reference[1].Points[0].X, table.Left + 4 * 7);
    EXPECT_EQ(Markers(0).TableRect.Height(), 28);
    // The widest row: "R" padded to three characters, then " 150.00000 MHz" and " 0.0000".
    EXPECT_EQ(Markers(0).TableRect.Width(), 7 * (3 + 1 + 14 + 1 + 7));
}

TEST_F(MarkerDrawingTest, AnalysisRowsFollowTheMarkersAndTheBandwidthIsMarkedOnTheCurve)
{
    // A triangle peaking at 0.4 at 150 MHz: 3 below it at 142.5 and 157.5 MHz.
    Fill([](double f) { return std::pair{TComplex(0.4 - std::fabs(f - 150.0) * 0.4, 0.0), TComplex()}; });
    Markers(0).AddMarker();
    Markers(0).SetStatistics(true);
    Markers(0).SetBandwidthSearch(true);
    Paint();
    const TRect table = Markers(0).TableRect;
    // One marker row, then each group 4 pixels lower: three statistics rows, six bandwidth rows.
    EXPECT_EQ(table.Height(), 14 + 4 + 3 * 14 + 4 + 6 * 14);
    const std::vector<TCanvasOp> mean = RowAt(table, table.Top + 14 + 4);
    ASSERT_EQ(mean.size(), 1u);
    EXPECT_EQ(mean[0].Text.substr(0, 7), "mean   ");
    EXPECT_EQ(mean[0].Points[0].X, table.Left);
    const std::vector<TCanvasOp> bw = RowAt(table, table.Top + 14 + 4 + 3 * 14 + 4);
    ASSERT_EQ(bw.size(), 1u);
    EXPECT_EQ(bw[0].Text.substr(0, 5), "BW   ");
    // Squares at the low edge, the centre and the high edge.
    const int32_t e = plane.DataPenWidth + 2;
    const auto bandSquares = [&] {
        std::vector<TCanvasOp> squares = canvas.OpsOf(TCanvasOpKind::Rectangle);
        std::erase_if(squares, [&](const TCanvasOp& op) { return op.Points[1].X - op.Points[0].X != 2 * e + 2; });
        return squares;
    };
    std::vector<TCanvasOp> squares = bandSquares();
    ASSERT_EQ(squares.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const double s = std::vector<double>{142.5, 150.0, 157.5}[i];
        EXPECT_EQ(squares[i].Points[0].X, plane.StimulusToX(Trace(0), s) - e) << i;
    }
    // The search failing on one side: no squares, zeros in the rows.
    Fill([](double f) { return std::pair{TComplex(f < 150.0 ? 0.4 - (150.0 - f) * 0.4 : 0.4, 0.0), TComplex()}; });
    Paint();
    EXPECT_TRUE(bandSquares().empty());
}

TEST_F(MarkerDrawingTest, VerticalTablesStackInTraceOrder)
{
    Traces().AddMeasurement(kMeasS11, kFormatLogMag);
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    channel->SetOneMeasurementMarkers(false);
    channel->SetMarkerAlign(kMarkerAlignVert);
    Markers(0).AddMarker();
    Markers(1).AddMarker();
    Markers(1).AddMarker();
    Markers(2).AddMarker();
    Markers(0).TableRect = {300, 200, 300, 200};
    // The last trace is active and drawn last; its table still stacks.
    Traces().SetActiveMeasurement(2);
    Paint();
    const TRect t0 = Markers(0).TableRect;
    const TRect t1 = Markers(1).TableRect;
    const TRect t2 = Markers(2).TableRect;
    EXPECT_EQ(t0.Left, 300);
    EXPECT_EQ(t0.Top, 200);
    EXPECT_EQ(t0.Height(), 14);
    EXPECT_EQ(t1.Top, t0.Bottom);
    EXPECT_EQ(t1.Height(), 28);
    EXPECT_EQ(t2.Top, t1.Bottom);
    EXPECT_EQ(t1.Left, 300);
    EXPECT_EQ(t2.Left, 300);
    EXPECT_EQ(RowAt(t2, t2.Top).size(), 2u);
}

TEST_F(MarkerDrawingTest, HorizontalCoupledTablesShowValuesBesideTheFirst)
{
    Traces().AddMeasurement(kMeasS11, kFormatLogMag);
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    Traces().SetActiveMeasurement(0);
    Traces().SetMarkerCouple(true);
    channel->SetOneMeasurementMarkers(false);
    channel->SetMarkerAlign(kMarkerAlignHor);
    Markers(0).AddMarker();
    Markers(0).AddMarker();
    Paint();
    const TRect t0 = Markers(0).TableRect;
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TRect t = Markers(k).TableRect;
        EXPECT_EQ(t.Top, t0.Top);
        EXPECT_EQ(t.Left, Markers(k - 1).TableRect.Right + 2 * 7);
        const std::vector<TCanvasOp> row = RowAt(t, t.Top);
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0].Points[0].X, t.Left);
        EXPECT_EQ(row[0].Text, Marker(k, 0).MarkerValueText());
        EXPECT_EQ(t.Width(), 7 * static_cast<int32_t>(row[0].Text.size()));
        EXPECT_TRUE(Marker(k, 0).Readout.Rect.IsEmpty());
    }
}

TEST_F(MarkerDrawingTest, FreeTablesAreKeptInsideTheGrid)
{
    Markers(0).AddMarker();
    Markers(0).TableRect = {5000, 300, 5000, 300};
    Paint();
    EXPECT_EQ(Markers(0).TableRect.Right, plane.PlotRect.Right);
    EXPECT_EQ(Markers(0).TableRect.Top, 300);
    Markers(0).TableRect = {-5000, 5000, -5000, 5000};
    Paint();
    EXPECT_EQ(Markers(0).TableRect.Left, plane.PlotRect.Left + plane.YLabelWidth);
    EXPECT_EQ(Markers(0).TableRect.Bottom, plane.PlotRect.Bottom);

    // Larger than the grid: it sticks out on the left and at the top.
    for (int i = 1; i < 15; ++i)
        Markers(0).AddMarker();
    client = {0, 0, 200, 150};
    Paint();
    const TRect table = Markers(0).TableRect;
    EXPECT_EQ(table.Right, plane.PlotRect.Right);
    EXPECT_EQ(table.Bottom, plane.PlotRect.Bottom);
    EXPECT_LT(table.Left, plane.PlotRect.Left);
    EXPECT_LT(table.Top, plane.PlotRect.Top);
}

TEST_F(MarkerDrawingTest, TablePositionInPercentOfTheFreeRoom)
{
    TMarkerList& list = Markers(0);
    host.geometry = {100, 50, 700, 450, 40};
    list.TableRect = {0, 0, 160, 100}; // 160 x 100: free room 400 x 300 from (140, 50)
    list.SetTableX(50);
    list.SetTableY(100);
    EXPECT_EQ(list.TableRect, (TRect{340, 350, 500, 450}));
    EXPECT_EQ(list.GetTableX(), 50);
    EXPECT_EQ(list.GetTableY(), 100);
    list.SetTableX(250); // held to 100
    EXPECT_EQ(list.TableX, 100);
    EXPECT_EQ(list.TableRect.Left, 540);

    // Dragged partly left of the room: 0; moved without the setters, the
    // change is announced once.
    list.TableRect.Left = 120;
    list.TableRect.Right = 280;
    EXPECT_EQ(list.GetTableX(), 0);
    int announced = 0;
    channel->OnChannelChange = [&](TFObject* sender) { announced += sender == &list; };
    list.NotifyTableMoved();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(list.TableX, 100); // nothing stored

    // As wide as the free room: 0.
    list.TableRect = {140, 50, 700, 150};
    EXPECT_EQ(list.GetTableX(), 0);
}

} // namespace
} // namespace zl
