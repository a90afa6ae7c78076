/*
 * Drives a drawing plane with synthetic mouse events and checks what they highlight, drag, commit
 * or open. A paint on the recording canvas first gives the texts, markers and tables their
 * rectangles. Hovering then finds the region under the pointer, a press starts the action for that
 * region, moves drag it, and the release commits a value or opens an editor. The fake editors
 * record what was opened, and the tests run the recorded callbacks as a user's choice would.
 * Because hit testing uses the rectangles of the last paint, a test that changes the layout has to
 * paint again before it aims at anything.
 */
#include "display/MouseInput.h"
#include "display/RecordingCanvas.h"
#include "model/FastIni.h"
#include "model/ModeFlags.h"
#include "platform/ResourceFile.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/display/plane/FakePlotEditors.h"
#include "tests/display/plane/PlaneChannel.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"

#include <cmath>

namespace zl {
namespace {

// Integer halves are enough here: the point only has to fall inside the rectangle.
TPoint Middle(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

// Recording canvas: characters 7 pixels wide, lines 14 high.
struct PlotMouseTest : testing::Test, test::PlaneChannel {
    TRecordingCanvas canvas;
    // Shared by all paints of the fixture, so positions change with the content and not with the
    // window size.
    const TRect client{0, 0, 1000, 700};
    // The plane keeps a pointer to this object. Tests empty it by assigning {} in place, which
    // leaves that pointer valid.
    test::FakePlotEditors editors;

    // The channel and the plane come from the base class, so they already exist here. 101 points
    // over 100..200 MHz put one point on each whole MHz, and S11 runs from -0.05 through 0 at 150
    // MHz to 0.05. The closing paint gives the first test step rectangles to aim at.
    PlotMouseTest()
    {
        plane.Editors = &editors;
        Sweep(100.0, 200.0, 101);
        Fill([](double f) { return std::pair{TComplex((f - 150.0) / 1000.0, 0.0), TComplex()}; });
        Paint();
    }

    void Paint()
    {
        // Without this, a search for a text could find one left from an earlier paint.
        canvas.Clear();
        plane.PaintBoxPaint(canvas, client);
    }
    // Moves until every highlight has caught up (one flag per group per event).
    void Hover(TPoint p)
    {
        for (int i = 0; i < 4; ++i)
            plane.PaintBoxMouseMove(0, p.X, p.Y);
    }
    // The canvas goes along because a press over the open grid reads its pixels to find the trace
    // that was hit.
    void Press(TPoint p, int button = mbLeft) { plane.PaintBoxMouseDown(button, 0, p.X, p.Y, &canvas); }
    // The held left button in the shift state makes this a drag; Hover sends 0 instead.
    void Move(TPoint p) { plane.PaintBoxMouseMove(ssLeft, p.X, p.Y); }
    void Release(TPoint p, int button = mbLeft) { plane.PaintBoxMouseUp(button, 0, p.X, p.Y); }
    // The hover has to come first: the press and the release act on what the preceding moves found
    // under the pointer.
    void Click(TPoint p, int button = mbLeft)
    {
        Hover(p);
        Press(p, button);
        Release(p, button);
    }
    // A point at half the band's height, dx pixels from its left edge; small values of dx fall in
    // the left zone.
    TPoint BandPoint(int dx) const { return {plane.StimulusBandRect.Left + dx, Middle(plane.StimulusBandRect).Y}; }
    TMarkerList& Markers(int trace) { return *Trace(trace).Markers(); }
};

TEST_F(PlotMouseTest, HoverKindFollowsTheRegionUnderThePointer)
{
    // The marker's label, axis sign, readout and table get their rectangles from the paint that
    // follows, so the case table below can be built only after it.
    Markers(0).AddMarker();
    Paint();
    const TRect band = plane.StimulusBandRect;
    const TRect plot = plane.PlotRect;
    const TMarker& marker = *Markers(0).GetMarker(0);
    const TRect table = Markers(0).TableRect;
    struct Case {
        const char* name;
        TPoint p;
        uint8_t kind;
    };
    // Points 2 pixels inside the grid's left edge probe the scale strip, whose top, middle and
    // bottom parts are separate kinds. The band likewise has left, middle and right zones with
    // dead space between them, as the point at a quarter of its width shows. The second entry is a
    // point in the open grid.
    const Case cases[] = {
        {"points text", Middle(plane.HotTexts[4].Rect), hkChannelText},
        {"caption line empty", {plot.Left + 200, plot.Top + 200}, hkNone},
        {"title", Middle(Trace(0).HotTexts.FormatHot.Rect), hkTraceTitle},
        {"ref arrow", Middle(Trace(0).HotTexts.RefArrowLeftHot.Rect), hkRefArrow},
        {"band left", {band.Left + 2, band.Top + 2}, hkBandLeft},
        {"band right", {band.Right - 2, band.Top + 2}, hkBandRight},
        {"band middle", {band.Left + band.Width() / 2, band.Top + 2}, hkBandMiddle},
        {"band between", {band.Left + band.Width() / 4, band.Top + 2}, hkNone},
        {"strip top", {plot.Left + 2, plot.Top + 2}, hkScaleTop},
        {"strip bottom", {plot.Left + 2, plot.Bottom - 2}, hkScaleBottom},
        {"strip middle", {plot.Left + 2, plot.Top + plot.Height() / 2}, hkScaleMiddle},
        {"marker label", Middle(marker.LabelRect), hkMarker},
        {"marker axis sign", Middle(marker.AxisRect), hkMarker},
        {"readout", Middle(marker.Readout.Rect), hkMarkerReadout},
        {"table row label", {table.Left + 1, table.Top + 2}, hkMarkerTable},
        {"outside the widget", {-5000, 90000}, hkNone},
    };
    // The hover is not reset between cases, so each one also proves that the kind found by the
    // case before it gives way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(c.p);
        EXPECT_EQ(plane.HoverKind, c.kind);
    }
}

TEST_F(PlotMouseTest, OneHighlightChangesPerGroupAndEventAndLeavingClearsAll)
{
    Hover(Middle(plane.HotTexts[4].Rect));
    ASSERT_TRUE(plane.HotTexts[4].Highlighted);
    // Taken once the points text is lit, so that growth past this count comes from the highlight
    // changes below.
    const int before = host.invalidations;
    // From the points text to the IF bandwidth text: the first event puts
    // the points out (earlier in the group), the second lights the bandwidth.
    plane.PaintBoxMouseMove(0, Middle(plane.HotTexts[5].Rect).X, Middle(plane.HotTexts[5].Rect).Y);
    EXPECT_FALSE(plane.HotTexts[4].Highlighted);
    EXPECT_FALSE(plane.HotTexts[5].Highlighted);
    // Both texts are of the same kind, so the kind holds even during the event in which neither of
    // them is lit.
    EXPECT_EQ(plane.HoverKind, hkChannelText);
    plane.PaintBoxMouseMove(0, Middle(plane.HotTexts[5].Rect).X, Middle(plane.HotTexts[5].Rect).Y);
    EXPECT_TRUE(plane.HotTexts[5].Highlighted);
    EXPECT_GT(host.invalidations, before);

    // The underline is drawn by the next paint.
    Paint();
    bool underlined = false;
    // The text is recognised by the left edge of its rectangle, so one underlined text operation
    // starting there is enough.
    for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Text))
        underlined |= op.Points[0].X == plane.HotTexts[5].Rect.Left && (op.Font.Style & kFontUnderline);
    EXPECT_TRUE(underlined);

    Markers(0).AddMarker();
    Paint();
    Hover(Middle(Trace(0).HotTexts.ScaleHot.Rect));
    EXPECT_TRUE(Trace(0).HotTexts.ScaleHot.Highlighted);
    Hover(Middle(Markers(0).GetMarker(0)->Readout.Rect));
    EXPECT_TRUE(Markers(0).GetMarker(0)->Readout.Highlighted);
    // Moving the pointer put these two out, so they are set by hand. Now a channel text, a trace
    // text and a marker readout are lit together, and one ResetHover call has to clear the three
    // groups, where a mouse move changes one flag per group.
    plane.HotTexts[13].Highlighted = true;
    Trace(0).HotTexts.ScaleHot.Highlighted = true;
    plane.ResetHover();
    for (const THotText& hot : plane.HotTexts)
        EXPECT_FALSE(hot.Highlighted);
    EXPECT_FALSE(Trace(0).HotTexts.ScaleHot.Highlighted);
    EXPECT_FALSE(Markers(0).GetMarker(0)->Readout.Highlighted);
}

TEST_F(PlotMouseTest, ScaleStripStepsTheFullScaleOneStepPerEvent)
{
    // Log Mag, 10 divisions of 1 dB: a full scale of 10.
    Trace(0).SetScaleDiv(1.0);
    // Two pixels inside the corner is the top part of the scale strip, where dragging up enlarges
    // the full scale.
    const TPoint top{plane.PlotRect.Left + 2, plane.PlotRect.Top + 2};
    Hover(top);
    Press(top);
    std::vector<double> seen;
    for (int i = 1; i <= 7; ++i) {
        Move({top.X, top.Y - 100 * i}); // far up: still one step
        seen.push_back(Trace(0).GetFullScale());
    }
    // The step depends on the scale reached: 10 climbs by twos as far as 22, and the next step
    // ends on 25.
    const std::vector<double> expected{12, 14, 16, 18, 20, 22, 25};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-9) << i;
    // The pointer is back where it was pressed, yet the scale drops a step. Direction is therefore
    // taken from the previous event, not from the press, and 700 pixels in one move still count
    // once.
    Move({top.X, top.Y});
    EXPECT_NEAR(Trace(0).GetFullScale(), 20, 1e-9); // down from 25 by 5
    Release(top);

    // The lower fifth runs the other way.
    const TPoint bottom{plane.PlotRect.Left + 2, plane.PlotRect.Bottom - 2};
    Hover(bottom);
    Press(bottom);
    // Three pixels up shrink the scale from 20 to 18, where the same move in the top part would
    // enlarge it.
    Move({bottom.X, bottom.Y - 3});
    EXPECT_NEAR(Trace(0).GetFullScale(), 18, 1e-9);
    Release(bottom);
}

TEST_F(PlotMouseTest, ReferenceValueAndPositionMoveByWholeDivisions)
{
    Trace(0).SetScaleDiv(2.0);
    Trace(0).SetRefValue(0.0);
    // Pixels per division, the distance a drag has to exceed before the reference moves.
    const int32_t division = plane.PlotRect.Height() / channel->Divisions();
    const TPoint middle{plane.PlotRect.Left + 2, plane.PlotRect.Top + plane.PlotRect.Height() / 2};
    Hover(middle);
    ASSERT_EQ(plane.HoverKind, hkScaleMiddle);
    Press(middle);
    // Two moves add up to exactly one division, which is not enough. One more pixel passes it, and
    // the value rises by one division of 2.0. The later move to 5 pixels above the start covers
    // division + 6 pixels upward and takes the value back to 0.
    Move({middle.X, middle.Y + division / 2});
    Move({middle.X, middle.Y + division});
    EXPECT_EQ(Trace(0).GetRefValue(), 0.0); // accumulated, not yet past a division
    Move({middle.X, middle.Y + division + 1});
    EXPECT_EQ(Trace(0).GetRefValue(), 2.0);
    Move({middle.X, middle.Y - 5});
    EXPECT_EQ(Trace(0).GetRefValue(), 0.0);
    Release(middle);

    const int position = Trace(0).GetRefPosition();
    const TPoint arrow = Middle(Trace(0).HotTexts.RefArrowRightHot.Rect);
    Hover(arrow);
    ASSERT_EQ(plane.HoverKind, hkRefArrow);
    Press(arrow);
    Move({arrow.X, arrow.Y + division + 1});
    EXPECT_EQ(Trace(0).GetRefPosition(), position + 1);
    // After a step the count starts again, so one further pixel must not move the position a
    // second time.
    Move({arrow.X, arrow.Y + division + 2});
    EXPECT_EQ(Trace(0).GetRefPosition(), position + 1);
    Release(arrow);
}

TEST_F(PlotMouseTest, MarkerAndTableDrags)
{
    Markers(0).AddMarker();
    Paint();
    TMarker& marker = *Markers(0).GetMarker(0);
    const TPoint label = Middle(marker.LabelRect);
    Hover(label);
    Press(label);
    // The tolerance of 0.01 is one interval of the sweep, whose 101 points divide the width into
    // 100 parts.
    Move({plane.PlotRect.Left + plane.PlotRect.Width() / 4, label.Y});
    EXPECT_NEAR(marker.RelativeX, 0.25, 0.01);
    Move({-4000, label.Y}); // far outside: held to the grid
    EXPECT_EQ(marker.RelativeX, 0.0);
    Release(label);

    // A table drag moves the active trace's own table while the markers
    // are per channel or unaligned, else the first trace's.
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    // The second trace needs a marker of its own, or it would have no table to grip.
    Markers(1).AddMarker();
    Paint();
    struct Case {
        bool oneMarkers;
        uint8_t align;
        int moved;
    };
    for (const Case& c : {Case{true, kMarkerAlignVert, 1}, Case{false, kMarkerAlignNone, 1},
                          Case{false, kMarkerAlignVert, 0}}) {
        SCOPED_TRACE(c.moved);
        channel->SetOneMeasurementMarkers(c.oneMarkers);
        channel->SetMarkerAlign(c.align);
        Traces().SetActiveMeasurement(1);
        // The marker settings change how tables are laid out, so the rectangles are read after
        // this paint.
        Paint();
        const TRect table = Markers(1).TableRect;
        // The grip is on trace 1's table in all three cases, but in the last one the table
        // expected to move is trace 0's. Hence the starting position is taken from the table that
        // moves.
        const TRect before = Markers(c.moved).TableRect;
        const TPoint grip{table.Left + 1, table.Top + 2};
        Hover(grip);
        ASSERT_EQ(plane.HoverKind, hkMarkerTable);
        Press(grip);
        Move({grip.X - 30, grip.Y + 20});
        EXPECT_EQ(Markers(c.moved).TableRect.Left, before.Left - 30);
        EXPECT_EQ(Markers(c.moved).TableRect.Top, before.Top + 20);
        Release(grip);
    }
}

TEST_F(PlotMouseTest, StimulusBandReadoutAndCommit)
{
    // On a grid 968 pixels wide this is 100 + 100 * 33 / 968 = 103.409 MHz, which rounds to 103.4.
    const int32_t x = 33; // a fraction that does not round to 0.1 MHz
    const double frac = double(plane.StimulusBandRect.Left + x - plane.PlotRect.Left) / plane.PlotRect.Width();
    const double unrounded = 100.0 + 100.0 * frac;
    const double rounded = std::floor(unrounded / 0.1 + 0.5) * 0.1;
    // The checks below allow 1e-6, so they can tell a rounded commit from an unrounded one only if
    // the two values really differ.
    ASSERT_GT(std::abs(unrounded - rounded), 0.001);

    // No paint during the press: the press stimulus, unrounded.
    Hover(BandPoint(x));
    ASSERT_EQ(plane.HoverKind, hkBandLeft);
    Press(BandPoint(x));
    Release(BandPoint(x));
    EXPECT_NEAR(Range().Params().MinFrequency, unrounded, 1e-6);

    // With a paint: the rounded readout is committed and was drawn.
    Sweep(100.0, 200.0, 101);
    Paint();
    Hover(BandPoint(x));
    Press(BandPoint(x));
    Paint();
    EXPECT_FALSE(plane.DragReadout.empty());
    ASSERT_NE(canvas.FindText(plane.DragReadout), nullptr);
    // The readout stands one text line above the band, flush with its left edge, because the left
    // zone was pressed.
    EXPECT_EQ(canvas.FindText(plane.DragReadout)->Points[0],
              (TPoint{plane.StimulusBandRect.Left, plane.StimulusBandRect.Top - plane.LineHeight}));
    Release(BandPoint(x));
    EXPECT_NEAR(Range().Params().MinFrequency, rounded, 1e-6);
    Paint();
    EXPECT_TRUE(plane.DragReadout.empty());

    // Dragged far left of the grid: held at the instrument's lower limit.
    Hover(BandPoint(x));
    Press(BandPoint(x));
    Move({-3000, BandPoint(x).Y});
    // The paint turns the far position into a readout and limits it. The release then commits that
    // value, although it happens above the band.
    Paint();
    Release({-3000, 0});
    EXPECT_NEAR(Range().Params().MinFrequency, 0.3, 1e-9);
}

TEST_F(PlotMouseTest, ReadoutPerSweepType)
{
    struct Case {
        const char* name;
        uint8_t type;
        double expected;
        const char* text;
    };
    // The pointer at 3/4 of the grid; the channel sweeps 100..200 MHz or
    // -40..0 dBm.
    const Case cases[] = {
        {"lin", kSweepLin, 175.0, "175 MHz"},
        {"log", kSweepLog, std::floor(100.0 * std::pow(2.0, 0.75) / 0.1 + 0.5) * 0.1, "168.2 MHz"},
        {"pow", kSweepPow, -10.0, "-10 dBm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has moved the centre, so the limits are set afresh before the type
        // changes.
        Sweep(100.0, 200.0, 101);
        Range().SetSweepType(c.type);
        Range().SetStartPower(-40.0);
        Range().SetStopPower(0.0);
        Recalculate();
        Paint();
        const TPoint p{plane.PlotRect.Left + plane.PlotRect.Width() * 3 / 4, BandPoint(0).Y};
        // Start from the middle zone and drag.
        const TPoint middle = {plane.StimulusBandRect.Left + plane.StimulusBandRect.Width() / 2, p.Y};
        Hover(middle);
        ASSERT_EQ(plane.HoverKind, hkBandMiddle);
        // The zone found at the press decides what is committed. The drag ends away from the
        // middle, and the release still sets the centre.
        Press(middle);
        Move(p);
        Paint();
        EXPECT_NEAR(plane.PressStimulus, c.expected, 1e-9);
        EXPECT_EQ(plane.DragReadout, c.text);
        Release(p);
        if (c.type == kSweepPow)
            EXPECT_NEAR(Range().GetCenterPower(), -10.0, 1e-9);
        else
            EXPECT_NEAR(Range().GetCenterFrequency(), c.expected, 1e-6);
    }

    // Segment sweep: nothing computed, nothing committed.
    Range().SetSweepType(kSweepSegm);
    Recalculate();
    Paint();
    const RangeParam before = Range().Params();
    Hover(BandPoint(2));
    Press(BandPoint(2));
    // Planted by hand: if the move, the paint or the release computed a stimulus in a segment
    // sweep, this value would be lost.
    plane.PressStimulus = 123.0;
    Move(BandPoint(40));
    Paint();
    EXPECT_EQ(plane.PressStimulus, 123.0);
    EXPECT_TRUE(plane.DragReadout.empty());
    Release(BandPoint(40));
    EXPECT_EQ(Range().Params().MinFrequency, before.MinFrequency);
}

TEST_F(PlotMouseTest, GridWithoutHeightEndsDragsAndTheReadout)
{
    Trace(0).SetScaleDiv(1.0);
    const TPoint top{plane.PlotRect.Left + 2, plane.PlotRect.Top + 2};
    Hover(top);
    Press(top);
    // The grid collapses during the drag, as it could in a very low window. A division then has no
    // height, so the move must leave the full scale at 10.
    plane.PlotRect.Bottom = plane.PlotRect.Top;
    Move({top.X, top.Y - 50});
    EXPECT_NEAR(Trace(0).GetFullScale(), 10.0, 1e-9);
    // With no divisions either, there is nothing to divide by. No check follows; the release just
    // has to return.
    channel->SetDivisions(0);
    Release(top);
}

TEST_F(PlotMouseTest, PressPicksTheTraceByItsPixels)
{
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    Traces().SetActiveMeasurement(0);
    // A spot in the open grid, away from texts, markers and strips. The ASSERT below confirms it,
    // since over any of those the press would not pick a trace.
    const TPoint p{plane.PlotRect.Left + 300, plane.PlotRect.Top + 150};
    Hover(p);
    ASSERT_EQ(plane.HoverKind, hkNone);
    // Nothing of a trace's colour: nothing changes.
    Press(p);
    Release(p);
    EXPECT_EQ(Traces().ActiveMeasurement(), 0);
    // Trace 2 and 1 with three pixels each: the earlier one wins; trace 2
    // with one more wins; pixels outside the 5x5 square do not count.
    for (int i = 0; i < 3; ++i) {
        // These pixels go straight onto the canvas that Press hands over, and no paint runs until
        // the test ends, so the counts stay as set here.
        canvas.SetPixel(p.X - 2 + i, p.Y, view.GetMainColor(2));
        canvas.SetPixel(p.X - 2 + i, p.Y + 1, view.GetMainColor(1));
    }
    // Three pixels from the pointer, where the square reaches two. If it counted, trace 2 would
    // win by 4 to 3.
    canvas.SetPixel(p.X + 3, p.Y, view.GetMainColor(2));
    Press(p);
    Release(p);
    EXPECT_EQ(Traces().ActiveMeasurement(), 1);
    // The corner of the square, which still counts: trace 2 now leads by 4 to 3.
    canvas.SetPixel(p.X + 2, p.Y + 2, view.GetMainColor(2));
    Press(p);
    Release(p);
    EXPECT_EQ(Traces().ActiveMeasurement(), 2);
}

TEST_F(PlotMouseTest, ReleaseOpensByTextAndButton)
{
    struct Case {
        const char* name;
        int hot;
        int button;
        size_t lists, numbers, texts;
    };
    // For points and power the button matters: left opens a number editor and right a list. The
    // other rows pin one button for their text.
    const Case cases[] = {
        {"points left", 4, mbLeft, 0, 1, 0},  {"points right", 4, mbRight, 1, 0, 0},
        {"power left", 6, mbLeft, 0, 1, 0},   {"power right", 6, mbRight, 1, 0, 0},
        {"sweep type", 3, mbLeft, 1, 0, 0},   {"bandwidth", 5, mbRight, 1, 0, 0},
        {"start", 2, mbLeft, 0, 1, 0},        {"stop", 8, mbLeft, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editors = {};
        Click(Middle(plane.HotTexts[static_cast<size_t>(c.hot)].Rect), c.button);
        EXPECT_EQ(editors.Lists.size(), c.lists);
        EXPECT_EQ(editors.Numbers.size(), c.numbers);
        EXPECT_EQ(editors.Texts.size(), c.texts);
        if (!editors.Numbers.empty()) {
            EXPECT_EQ(editors.Numbers[0].Anchor, plane.HotTexts[static_cast<size_t>(c.hot)].Rect);
            EXPECT_FALSE(editors.Numbers[0].Keypad);
        }
        // Clears the highlight, so that the next click is not answered for the text of this case.
        plane.ResetHover();
    }

    // A press on a text opens its menu at the release even off the text.
    editors = {};
    const TPoint points = Middle(plane.HotTexts[4].Rect);
    Hover(points);
    Press(points);
    // The drag leaves the text, but the highlight it had at the press still names what the release
    // opens.
    Move({points.X + 300, points.Y - 300});
    Release({points.X + 300, points.Y - 300});
    EXPECT_EQ(editors.Numbers.size(), 1u);

    // The centre/span toggle and the caption editor.
    plane.ResetHover();
    // Text 1 switches the channel to centre and span, and text 7 switches it back. The paint in
    // between moves the rectangles to the new wording.
    Click(Middle(plane.HotTexts[1].Rect));
    EXPECT_TRUE(Range().CenterPriority());
    Paint();
    Click(Middle(plane.HotTexts[7].Rect));
    EXPECT_FALSE(Range().CenterPriority());
    // The caption has a place to click only once it is shown and painted.
    channel->SetShowCaption(true);
    channel->SetMeasCaption("Filter");
    Paint();
    plane.ResetHover();
    editors = {};
    Click(Middle(plane.HotTexts[0].Rect));
    ASSERT_EQ(editors.Texts.size(), 1u);
    EXPECT_EQ(editors.Texts[0].Value, "Filter");
    // Stands for the user confirming the text; the editor itself changes nothing until this call.
    editors.Texts[0].OnSetText("Amplifier");
    EXPECT_EQ(channel->MeasCaption(), "Amplifier");

    // Trace texts open their lists below the text, editors over it.
    plane.ResetHover();
    editors = {};
    Click(Middle(Trace(0).HotTexts.FormatHot.Rect), mbRight);
    ASSERT_EQ(editors.Lists.size(), 1u);
    EXPECT_EQ(editors.Lists[0].Top, Trace(0).HotTexts.FormatHot.Rect.Bottom);
    EXPECT_EQ(editors.Lists[0].FontColor, view.GetMainColor(0));
    plane.ResetHover();
    Click(Middle(Trace(0).HotTexts.RefHot.Rect));
    ASSERT_EQ(editors.Numbers.size(), 1u);
    EXPECT_EQ(editors.Numbers[0].Anchor, Trace(0).HotTexts.RefHot.Rect);
    editors.Numbers[0].Editing.OnSetValue(-20.0);
    EXPECT_EQ(Trace(0).GetRefValue(), -20.0);
}

TEST_F(PlotMouseTest, ChannelListsItemsPreselectionAndEffect)
{
    // Opens one list through the given method and returns it. The reference points into the fake's
    // own storage, which the next call empties, so a list has to be used before another one is
    // opened.
    auto open = [&](void (TDrawingPlane::*opener)()) -> const TPlotList& {
        editors = {};
        (plane.*opener)();
        EXPECT_EQ(editors.Lists.size(), 1u);
        return editors.Lists.back();
    };
    Range().SetIFBandwidth(1000);
    const TPlotList& bandwidth = open(&TDrawingPlane::ShowIFBandwidthList);
    EXPECT_EQ(bandwidth.Items[3], " 1 kHz ");
    EXPECT_EQ(bandwidth.Preselected, 3);
    // The list opens upward from the text: eight items, each one pixel lower than a text line, so
    // 8 * 13 = 104 pixels at a line height of 14.
    EXPECT_EQ(bandwidth.Top, plane.HotTexts[5].Rect.Top - 8 * (plane.LineHeight - 1));
    bandwidth.OnSelect(4);
    EXPECT_EQ(Range().Params().CommonIFBW, 300);
    Range().SetIFBandwidth(500);
    // 500 Hz is not among the items, so none is marked.
    EXPECT_EQ(open(&TDrawingPlane::ShowIFBandwidthList).Preselected, -1);

    const TPlotList& points = open(&TDrawingPlane::ShowPointsList);
    EXPECT_EQ(points.Items, (std::vector<std::string>{" 10001 ", " 1601 ", " 801 ", " 401 ", " 201 ", " 101 ", " 51 "}));
    // The channel has 101 points, which is an item here, yet this list opens with nothing marked.
    EXPECT_EQ(points.Preselected, -1);
    points.OnSelect(6);
    EXPECT_EQ(Range().Params().NPoints, 51);

    const TPlotList& power = open(&TDrawingPlane::ShowPowerList);
    ASSERT_EQ(power.Items.size(), 7u);
    power.OnSelect(3);
    EXPECT_EQ(Range().Params().OutputPower, -10.0);

    const TPlotList& sweep = open(&TDrawingPlane::ShowSweepTypeList);
    EXPECT_EQ(sweep.Items, (std::vector<std::string>{" Lin ", " Log ", " Seg ", " Pow "}));
    EXPECT_EQ(sweep.Preselected, 0);
    sweep.OnSelect(3);
    EXPECT_EQ(Range().Params().SweepMode, kSweepPow);
    EXPECT_EQ(editors.SegmentTableLeft, 1);
    EXPECT_EQ(open(&TDrawingPlane::ShowSweepTypeList).Preselected, 3);
    // In a power sweep the power list opens nothing.
    editors = {};
    plane.ShowPowerList();
    EXPECT_EQ(editors.Opened(), 0u);

    // In a segment sweep the points and stimulus openers bring up the table.
    Range().SetSweepType(kSweepSegm);
    editors = {};
    plane.ShowPointsList();
    plane.EditPoints();
    plane.EditStimulusLeft();
    plane.EditStimulusRight();
    EXPECT_EQ(editors.Opened(), 0u);
    EXPECT_EQ(editors.SegmentTableShown, 4);
}

TEST_F(PlotMouseTest, TimeDomainTextsWorkOnlyWhileTheTransformIsOn)
{
    Paint();
    EXPECT_TRUE(plane.HotTexts[11].Rect.IsEmpty());
    // The setting alone gives the text no rectangle; the paint after it does.
    Trace(0).SetEnableTransform(true);
    Paint();
    ASSERT_FALSE(plane.HotTexts[11].Rect.IsEmpty());
    Click(Middle(plane.HotTexts[11].Rect));
    ASSERT_EQ(editors.Lists.size(), 1u);
    EXPECT_EQ(editors.Lists[0].Items, (std::vector<std::string>{" Bandpass ", " Lowpass Impulse ", " Lowpass Step "}));
    EXPECT_EQ(editors.Lists[0].Preselected, Trace(0).Settings().ResponseType);
    editors.Lists[0].OnSelect(2);
    EXPECT_EQ(Trace(0).Settings().ResponseType, 2);

    // A state's type past the step runs as the step: so the line and the list read.
    TFastIni state;
    state.SetText("[T]\nEnableTransform=1\nResponseType=7\n");
    Trace(0).LoadFromIni(state, "T");
    plane.ResetHover();
    Paint();
    EXPECT_EQ(plane.AnnotationTexts[4], "Lowpass Step");
    Click(Middle(plane.HotTexts[11].Rect));
    // The fake was not emptied since the first click, so the new list is the second one.
    ASSERT_EQ(editors.Lists.size(), 2u);
    EXPECT_EQ(editors.Lists[1].Preselected, 2);

    plane.ResetHover();
    Paint();
    const bool mode = Trace(0).Settings().TransformCenterSpanMode;
    Click(Middle(plane.HotTexts[9].Rect));
    EXPECT_NE(Trace(0).Settings().TransformCenterSpanMode, mode);

    plane.ResetHover();
    Paint();
    Click(Middle(plane.HotTexts[13].Rect));
    ASSERT_EQ(editors.Numbers.size(), 1u);
    // An absurd value shows the upper limit: one step up must bring it down to the full time
    // range.
    double v = 1e9;
    editors.Numbers[0].Editing.OnIncrement(v, 1);
    EXPECT_LE(v, Trace(0).GetTimeMaxDisplay() - Trace(0).GetTimeMinDisplay() + 1e-9);

    // Switched off, the same places open nothing.
    Trace(0).SetEnableTransform(false);
    editors = {};
    // No paint has run since the transform went off, so the old rectangle is still there. With the
    // highlight set by hand the release does reach the text, and the transform setting has to stop
    // it.
    plane.HotTexts[11].Highlighted = true;
    Release(Middle(plane.HotTexts[11].Rect));
    EXPECT_EQ(editors.Opened(), 0u);
}

TEST_F(PlotMouseTest, ListItemsFollowTheInterfaceLanguage)
{
    test::ScopedLanguage russian(false);
    TResourceFile table("English");
    LangModule->LoadTable(table);
    Trace(0).SetEnableTransform(true);
    plane.ShowTransformTypeList();
    // The fake is not emptied in this test, so the lists below are numbered in the order they are
    // opened.
    ASSERT_EQ(editors.Lists.size(), 1u);
    // The expected text comes from the loaded table itself; the next check makes sure that it
    // really differs from the English one.
    EXPECT_EQ(editors.Lists[0].Items[0], " " + LangModule->Translate("Bandpass") + " ");
    EXPECT_NE(editors.Lists[0].Items[0], " Bandpass ");
    // Texts the table does not hold stay as they are.
    plane.ShowPointsList();
    EXPECT_EQ(editors.Lists[1].Items[0], " 10001 ");
    // The channel's own lists, as its annotation writes them; units after numbers.
    plane.ShowSweepTypeList();
    EXPECT_EQ(editors.Lists[2].Items, (std::vector<std::string>{" Лин ", " Лог ", " Сегм ", " Мощн "}));
    plane.ShowIFBandwidthList();
    EXPECT_EQ(editors.Lists[3].Items[0], " 30 кГц ");
    EXPECT_EQ(editors.Lists[3].Items[7], " 10 Гц ");
    plane.ShowPowerList();
    // The 3 has a second leading space where -10 has its sign.
    EXPECT_EQ(editors.Lists[4].Items[0], "  3 дБм ");
    EXPECT_EQ(editors.Lists[4].Items[3], " -10 дБм ");
}

TEST_F(PlotMouseTest, TraceListsFollowTheModeAndTheParameter)
{
    auto open = [&](void (TDrawingPlane::*opener)(int)) -> const TPlotList& {
        editors = {};
        (plane.*opener)(0);
        EXPECT_EQ(editors.Lists.size(), 1u);
        return editors.Lists.back();
    };
    EXPECT_EQ(open(&TDrawingPlane::ShowMeasModeList).Items, (std::vector<std::string>{" S11 ", " S21 "}));
    const ModeFlags saved = GetModeFlags();
    ModeFlags service = saved;
    service.service = true;
    SetModeFlags(service);
    const TPlotList modes = open(&TDrawingPlane::ShowMeasModeList);
    // The flags are global, so they are restored before the ASSERT below, which would leave the
    // test early on failure and keep service mode on for later tests. The list is a copy, and its
    // third item still applies after the restore.
    SetModeFlags(saved);
    ASSERT_EQ(modes.Items.size(), 6u);
    EXPECT_EQ(modes.Items[5], " Power Meter ");
    modes.OnSelect(2);
    EXPECT_EQ(Trace(0).Settings().MeasMode, kMeasAbsA);

    const TPlotList formats = open(&TDrawingPlane::ShowFormatList);
    // The parameter chosen above leaves two formats to pick from, and neither is marked.
    ASSERT_EQ(formats.Items.size(), 2u);
    EXPECT_EQ(formats.Preselected, -1);
    formats.OnSelect(1);
    EXPECT_EQ(Trace(0).Settings().TraceFormat, kFormatLinMag);
}

TEST_F(PlotMouseTest, StepCallbacks)
{
    // Returns a copy of the callbacks, so unlike the lists they stay usable after the next editor
    // is opened.
    auto editing = [&](void (TDrawingPlane::*opener)()) {
        editors = {};
        (plane.*opener)();
        EXPECT_EQ(editors.Numbers.size(), 1u);
        return editors.Numbers.back().Editing;
    };
    auto stepped = [](const TValueEditing& e, double v, int n) {
        e.OnIncrement(v, n);
        return v;
    };
    const TValueEditing points = editing(&TDrawingPlane::EditPoints);
    // A step first brings the value onto its grid. 200.4 goes to 200 and then 201, and a step of
    // 10 takes 201 to 210, not 211. A count of 0 just rounds, and 2 is the lowest number of
    // points.
    EXPECT_EQ(stepped(points, 201, 1), 202);
    EXPECT_EQ(stepped(points, 200.4, 1), 201);
    EXPECT_EQ(stepped(points, 201, 10), 210);
    EXPECT_EQ(stepped(points, 2, -1), 2);
    EXPECT_EQ(stepped(points, 200.4, 0), 200);
    points.OnSetValue(99.6);
    EXPECT_EQ(Range().Params().NPoints, 100);

    const TValueEditing power = editing(&TDrawingPlane::EditPower);
    // -10.3 rounds to -10 before the step, which gives -9 upward and -11 downward; 3 is the upper
    // limit.
    EXPECT_EQ(stepped(power, -10.3, 1), -9);
    EXPECT_EQ(stepped(power, -10.3, -1), -11);
    EXPECT_EQ(stepped(power, 3, 1), 3);
    EXPECT_EQ(stepped(power, -10.3, 0), -10);

    const TValueEditing start = editing(&TDrawingPlane::EditStimulusLeft);
    EXPECT_EQ(stepped(start, TRange::GetUpperFrequencyLimit(), 1), TRange::GetUpperFrequencyLimit());
    EXPECT_EQ(start.OnGetValue(), 100.0);
    // A value that is not a number is refused.
    start.OnSetValue(std::nan(""));
    EXPECT_EQ(Range().Params().MinFrequency, 100.0);

    // The right text now edits the span, here 200 - 100 = 100 MHz. It is held between 0 and the
    // distance between the instrument's frequency limits.
    Range().SetCenterPriority(true);
    const TValueEditing span = editing(&TDrawingPlane::EditStimulusRight);
    EXPECT_EQ(span.OnGetValue(), 100.0);
    EXPECT_EQ(stepped(span, 0.0, -1), 0.0);
    const double full = TRange::GetUpperFrequencyLimit() - TRange::GetLowerFrequencyLimit();
    EXPECT_EQ(stepped(span, full, 1), full);
    span.OnSetValue(50.0);
    EXPECT_NEAR(Range().GetSpanFrequency(), 50.0, 1e-9);

    Range().SetSweepType(kSweepPow);
    Range().SetPowerCenterPriority(false);
    const TValueEditing startPower = editing(&TDrawingPlane::EditStimulusLeft);
    // Sweep limits keep their fraction, so -10.5 goes to -11.5, where the output power above would
    // have been rounded.
    EXPECT_EQ(stepped(startPower, -10.5, -1), -11.5);
    EXPECT_EQ(stepped(startPower, -55, -1), -55);
    // In a power sweep the same opener edits the fixed frequency instead of the power.
    const TValueEditing cw = editing(&TDrawingPlane::EditPower);
    cw.OnSetValue(500.0);
    EXPECT_NEAR(Range().Params().FixedFreq, 500.0, 1e-6);
}

TEST_F(PlotMouseTest, KeypadSettingOpensTheKeypadForNumbersOnly)
{
    view.SetUseDigitalPanel(true);
    // The openers are called directly, so no hover or click is involved. The caption is text and
    // goes to the text editor even with the keypad setting on.
    plane.EditScaleDiv(0);
    plane.EditCaption();
    ASSERT_EQ(editors.Numbers.size(), 1u);
    EXPECT_TRUE(editors.Numbers[0].Keypad);
    EXPECT_EQ(editors.Numbers[0].Anchor, Trace(0).HotTexts.ScaleHot.Rect);
    EXPECT_EQ(editors.Texts.size(), 1u);
}

TEST_F(PlotMouseTest, EditorsOfDeletedTracesAndMarkersApplyNothing)
{
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    Markers(1).AddMarker();
    Paint();
    // Both editors are opened on the second trace and stay open while it is deleted. Before that,
    // the marker editor is shown to work, so the zeros read later come from the deletion.
    plane.EditScaleDiv(1);
    plane.EditMarkerStimulus(Trace(1), *Markers(1).GetMarker(0));
    ASSERT_EQ(editors.Numbers.size(), 2u);
    EXPECT_NEAR(editors.Numbers[1].Editing.OnGetValue(), 150.0, 1.0);
    editors.Numbers[1].Editing.OnSetValue(120.0);
    EXPECT_NEAR(Markers(1).GetMarker(0)->Argument, 120.0, 1.0);
    Traces().DeleteActiveMeasurement();
    ASSERT_EQ(Traces().MeasurementCount(), 1);
    // The callbacks outlive the trace and the marker they were made for. Reading then gives 0, and
    // setting or stepping changes nothing.
    for (const auto& number : editors.Numbers) {
        EXPECT_EQ(number.Editing.OnGetValue(), 0.0);
        number.Editing.OnSetValue(7.0);
        double v = 3.0;
        number.Editing.OnIncrement(v, 1);
        EXPECT_EQ(v, 3.0);
    }
    // The trace that remains must not receive the value meant for the deleted one.
    EXPECT_NE(Trace(0).GetScaleDiv(), 7.0);
}

TEST_F(PlotMouseTest, ActiveMarkerEditorOpensAtItsReadout)
{
    TDrawingPlane* target = &plane;
    // The channel knows the active marker but not the plane, so it asks through this handler. The
    // plane is a member of the fixture and outlives the call.
    channel->OnEditMarkerStimulus = [target](TMeasurement& t, TMarker& m) { target->EditMarkerStimulus(t, m); };
    channel->EditActiveMarkerStimulus();
    EXPECT_EQ(editors.Opened(), 0u); // no marker yet
    Markers(0).AddMarker();
    // Not painted yet: the editor still gets a place.
    channel->EditActiveMarkerStimulus();
    ASSERT_EQ(editors.Numbers.size(), 1u);
    // The readout has no painted rectangle yet, so only a usable width is required here; after the
    // paint the anchor must be the readout itself.
    EXPECT_GT(editors.Numbers[0].Anchor.Width(), 0);
    Paint();
    channel->EditActiveMarkerStimulus();
    ASSERT_EQ(editors.Numbers.size(), 2u);
    EXPECT_EQ(editors.Numbers[1].Anchor, Markers(0).GetMarker(0)->Readout.Rect);
    EXPECT_EQ(editors.Numbers[1].Growth, TEditorGrowth::Leftward); // the value right of it stays readable
    double v = 150.0;
    editors.Numbers[1].Editing.OnIncrement(v, 1);
    EXPECT_NEAR(v, 160.0, 1e-9); // a tenth of the decade
}

} // namespace
} // namespace zl
