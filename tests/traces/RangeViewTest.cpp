/*
 * Drives a channel view through its fixture and watches what comes out: invalidations at the fake
 * host, change events in changes, calls to trace parts in parts.log and timers in the loop.
 * Setters, range events and state files go in on one side, and the tests count the effects on the
 * other. Time moves only by clock.Set, clock.Advance and loop.PumpFor, which makes the 40 ms
 * repaint limit exact. Because that limit can postpone a repaint, a test that expects an immediate
 * one first clears the records or lets enough time pass.
 */
#include "model/FastIni.h"
#include "tests/traces/ChannelFixture.h"
#include "traces/FakeMainWindowServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

using RangeViewTest = test::ChannelFixture;

// ---- Repaint throttle --------------------------------------------------------------

TEST_F(RangeViewTest, RequestsWithin40MsCostOneInvalidationWhenTheTimerFires)
{
    // Nothing was painted recently, so the request goes straight to the host and stamps the time.
    // host.Paint() follows, since a paint still pending would defer the next request.
    view->RequestRepaint();
    EXPECT_EQ(host.invalidations, 1);
    EXPECT_EQ(view->LastRepaintTime, 1'000'000u);
    EXPECT_FALSE(view->WatchDogEnabled());
    host.Paint();

    // Only 10 ms after the last repaint, the request arms the watchdog timer instead of
    // invalidating.
    clock.Advance(10);
    view->RequestRepaint();
    EXPECT_EQ(host.invalidations, 1);
    EXPECT_TRUE(view->WatchDogEnabled());
    EXPECT_EQ(loop.ActiveTimers(), 1u);

    // A request that finds the timer armed neither adds a second one nor restarts the first. A
    // restart here would move the firing from +50 ms to +60 ms.
    clock.Advance(10);
    view->RequestRepaint();
    EXPECT_EQ(loop.ActiveTimers(), 1u);

    // Armed at +10 ms, it fires at +50 ms.
    loop.PumpFor(29);
    EXPECT_EQ(host.invalidations, 1);
    loop.PumpFor(1);
    EXPECT_EQ(host.invalidations, 2);
    EXPECT_FALSE(view->WatchDogEnabled());
    EXPECT_EQ(loop.ActiveTimers(), 0u);
    // The timer's repaint stamps the time as well, so the next 40 ms are counted from +50.
    EXPECT_EQ(view->LastRepaintTime, 1'000'050u);
    host.Paint();

    // More than 40 ms later a request invalidates at once again.
    clock.Advance(41);
    view->RequestRepaint();
    EXPECT_EQ(host.invalidations, 3);
    EXPECT_FALSE(view->WatchDogEnabled());
}

TEST_F(RangeViewTest, APendingPaintOrAFreshRepaintDefersTheRequest)
{
    // The last repaint is kept in 32 bits while the test clock has 64. The elapsed time is the
    // unsigned 32-bit difference, so it stays right across the wrap: from 0xFFFFFFF0 to 6 past the
    // wrap is 16 + 6 = 22 ms, and to 100 past it 116 ms. The limit is strict, so exactly 40 ms
    // still defers.
    struct Case {
        const char* name;
        uint32_t lastRepaint;
        int64_t now;
        bool paintPending;
        bool immediate;
    } cases[] = {
        {"41 ms, nothing pending", 1000, 1041, false, true},
        {"exactly 40 ms", 1000, 1040, false, false},
        {"long ago, paint pending", 1000, 90000, true, false},
        // The clock wrapped: 22 ms, not four billion.
        {"across the wrap", 0xFFFFFFF0u, (int64_t{1} << 32) + 6, false, false},
        {"across the wrap, long after", 0xFFFFFFF0u, (int64_t{1} << 32) + 100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same view serves all cases, so the invalidation count has to start from zero for
        // each.
        ClearRecords();
        clock.Set(c.now);
        view->LastRepaintTime = c.lastRepaint;
        host.paintPending = c.paintPending;
        view->RequestRepaint();
        EXPECT_EQ(host.invalidations, c.immediate ? 1 : 0);
        EXPECT_EQ(view->WatchDogEnabled(), !c.immediate);
        // Both ways must end at one invalidation: the immediate one has no timer left to add
        // another, and the deferred one comes from the timer, even while a paint is still marked
        // as pending.
        loop.PumpFor(40);
        EXPECT_EQ(host.invalidations, 1);
        EXPECT_FALSE(view->WatchDogEnabled());
    }
}

TEST_F(RangeViewTest, AChannelOutsideTheGraphAreaIsNeverPainted)
{
    // Armed while placed, fired after the window left the graph area.
    clock.Advance(1);
    // Makes the last repaint look like this very moment, so the request below is certain to arm
    // the timer.
    view->LastRepaintTime = TimeGetTime();
    view->RequestRepaint();
    ASSERT_TRUE(view->WatchDogEnabled());
    host.placed = false;
    // The timer checks the placement when it fires, not when it was armed. It paints nothing but
    // still switches itself off.
    loop.PumpFor(40);
    EXPECT_EQ(host.invalidations, 0);
    EXPECT_FALSE(view->WatchDogEnabled());

    clock.Advance(1000);
    // Enough time has passed for an immediate repaint, yet a view outside the graph area neither
    // invalidates nor arms a timer that would have nothing to do.
    view->RequestRepaint();
    EXPECT_EQ(host.invalidations, 0);
    EXPECT_EQ(loop.ActiveTimers(), 0u);

    view->AttachHost(nullptr);
    view->RequestRepaint();
    EXPECT_EQ(loop.ActiveTimers(), 0u);
}

TEST_F(RangeViewTest, AnArmedTimerDiesWithItsChannel)
{
    view->LastRepaintTime = TimeGetTime();
    view->RequestRepaint();
    ASSERT_EQ(loop.ActiveTimers(), 1u);
    // The loop and the host outlive the view here. A timer left in the loop would call into a
    // destroyed view during the pump.
    view.reset();
    loop.PumpFor(100);
    EXPECT_EQ(host.invalidations, 0);
}

// ---- Range events --------------------------------------------------------------------

TEST_F(RangeViewTest, TheRangeEventsReachEveryTrace)
{
    AddTraces({kMeasS21, kMeasS11});
    // The later count of marker updates relies on the traces having a markers part.
    ASSERT_TRUE(List().GetMeasurement(2)->Markers());
    Trace(2).SetTraceFormat(kFormatPhase);
    // A range that is not enabled raises no events, so SetPoints would not reach the traces.
    Range().SetEnabled(true);
    view->SlowSweep = false;
    ClearRecords();

    // New points: every trace recomputed at the new length.
    Range().SetPoints(51);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Trace(i).DisplayData().size(), 51u) << i;
    EXPECT_TRUE(view->SlowSweep);
    // Three traces are recomputed, but the view asks for only one repaint.
    EXPECT_EQ(host.invalidations, 1);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), view.get());

    // One point: every trace takes it, nothing is painted.
    ClearRecords();
    TFPoint& p = *Range().Point(7);
    // The first parameter feeds the two S11 traces and the second the S21 trace. A value of 0.5
    // along the imaginary axis reads as about -6.02 dB in trace 0 and as 90 degrees in trace 2.
    p.SParam[0] = {0.0, 0.5};
    p.SParam[1] = {0.1, 0.0};
    // Has to be set before the event is raised: the event passes only the range, and the handlers
    // learn from CurrentPoint which point to take.
    Range().CurrentPoint = 7;
    Raise(Range().OnPoint, &Range());
    EXPECT_NEAR(Trace(0).ValueAt(7), 20 * std::log10(0.5), 1e-9);
    EXPECT_NEAR(Trace(1).ValueAt(7), -20.0, 1e-9);
    EXPECT_NEAR(Trace(2).ValueAt(7), 90.0, 1e-9);
    EXPECT_EQ(host.invalidations, 0);
    EXPECT_TRUE(changes.empty());

    // End of the pass: every trace finishes it, nothing is painted.
    Raise(Range().OnSweepEnd, &Range());
    EXPECT_EQ(PartsLog("markers.update").size(), 3u);
    EXPECT_EQ(host.invalidations, 0);

    // A batch of replies: a repaint and nothing else.
    clock.Advance(100);
    // 100 ms have gone by, so the repaint is not throttled. The empty log afterwards shows that no
    // trace part was touched.
    parts.log.clear();
    Raise(Range().OnDataArrived, &Range());
    EXPECT_EQ(host.invalidations, 1);
    EXPECT_TRUE(parts.log.empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(RangeViewTest, DestroyingTheChannelLeavesTheRangeOwnersListAndItsEvents)
{
    auto owner = CreateOwned<TFContainer>(nullptr);
    auto channel = CreateOwned<TRangeView>(loop, owner.get());
    ASSERT_EQ(owner->Count(), 1u);
    // The range enters itself in the owner's list on construction and must leave it on
    // destruction, or the owner would keep a pointer to a dead object.
    EXPECT_EQ(owner->Members()[0], &channel->Range());
    channel.reset();
    EXPECT_EQ(owner->Count(), 0u);
}

// ---- Settings ----------------------------------------------------------------------------

TEST_F(RangeViewTest, DivisionsAreEvenWithin4To20)
{
    struct Case {
        // Odd requests go down to the even number below, and the result is held within the limits:
        // 7 gives 6, 21 gives 20 and -5 gives 4.
        int request, stored;
    } cases[] = {{7, 6}, {3, 4}, {25, 20}, {-5, 4}, {21, 20}, {12, 12}, {11, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Starts from a value other than the expected result, since setting an equal value raises
        // no event. The request for 12 therefore starts from 4.
        view->SetDivisions(c.request == 12 ? 4 : 12);
        ClearRecords();
        view->SetDivisions(c.request);
        EXPECT_EQ(view->Divisions(), c.stored);
        EXPECT_EQ(changes, std::vector<TFObject*>{view.get()});
        EXPECT_EQ(host.invalidations, 1);
    }
    ClearRecords();
    // The comparison is made after rounding: 11 becomes 10, which the last case has already
    // stored, so nothing is reported or repainted.
    view->SetDivisions(11);
    EXPECT_EQ(view->Divisions(), 10);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(host.invalidations, 0);
}

TEST_F(RangeViewTest, MarkerAlignmentHorizontalNeedsCoupledMarkers)
{
    view->SetMarkerAlign(kMarkerAlignHor);
    EXPECT_EQ(view->MarkerAlign(), kMarkerAlignNone);
    EXPECT_TRUE(changes.empty());

    // The rows depend on their order, because a refused or unknown text keeps the alignment of the
    // row before. That is why "hor" without coupling still reads VERT and "ver" reads NONE. Upper
    // and lower case are treated alike, and both the short and the full keyword are accepted.
    struct Case {
        const char* text;
        bool coupled;
        uint8_t align;
        const char* readBack;
    } cases[] = {
        {"vert", false, kMarkerAlignVert, "VERT"},
        {"VERTICAL", false, kMarkerAlignVert, "VERT"},
        {"hor", false, kMarkerAlignVert, "VERT"}, // refused: not coupled
        {"Horizontal", true, kMarkerAlignHor, "HOR"},
        {"NONE", true, kMarkerAlignNone, "NONE"},
        {"ver", true, kMarkerAlignNone, "NONE"}, // not a whole keyword
        {"", true, kMarkerAlignNone, "NONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        List().SetMarkerCouple(c.coupled);
        EXPECT_NO_THROW(view->SetMarkerAlignText(c.text));
        EXPECT_EQ(view->MarkerAlign(), c.align);
        EXPECT_EQ(view->GetMarkerAlignText(), c.readBack);
    }
    view->SetMarkerAlign(7);
    EXPECT_EQ(view->GetMarkerAlignText(), "NONE");
}

TEST_F(RangeViewTest, TheCaptionRepaintsWithoutAChangeEvent)
{
    view->SetMeasCaption("Filter 10.7 МГц");
    EXPECT_EQ(view->MeasCaption(), "Filter 10.7 МГц");
    EXPECT_EQ(host.invalidations, 1);
    EXPECT_TRUE(changes.empty());

    clock.Advance(100);
    // The clock was moved on so that a repaint would show at once; its absence means that an equal
    // caption is ignored, not merely postponed.
    view->SetMeasCaption("Filter 10.7 МГц");
    EXPECT_EQ(host.invalidations, 1);

    // A caption stays one line of the state file.
    view->SetMeasCaption("a\r\n[RangeView0Range]\nNPoints=2");
    EXPECT_EQ(view->MeasCaption(), "a  [RangeView0Range] NPoints=2");
    TFastIni ini;
    view->SaveToIni(ini, "RangeView0");
    TFastIni reread;
    // Parsing the written text again is what would reveal an injected section; the object that was
    // written to might not show it.
    reread.SetText(ini.Text());
    EXPECT_EQ(reread.ReadString("RangeView0Range", "NPoints", ""), "201");
    EXPECT_EQ(reread.ReadString("RangeView0", "MeasCaption", ""), view->MeasCaption());
}

TEST_F(RangeViewTest, AChannelWithoutParentTakesOnlyTheSettingsThatNeedNoWindow)
{
    host.placed = false;
    view->SetShowCaption(true);
    view->SetOneMeasurementMarkers(false);
    // Without a parent these two setters are refused: the old values stay and no event is raised.
    EXPECT_FALSE(view->ShowCaption());
    EXPECT_TRUE(view->OneMeasurementMarkers());
    EXPECT_TRUE(changes.empty());

    // Horizontal alignment needs coupled markers. The events are cleared afterwards so that only
    // those of the setters below are counted.
    List().SetMarkerCouple(true);
    changes.clear();
    view->SetDivisions(8);
    view->SetMeasCaption("x");
    view->SetMarkerAlign(kMarkerAlignHor);
    EXPECT_EQ(view->Divisions(), 8);
    EXPECT_EQ(view->MeasCaption(), "x");
    EXPECT_EQ(view->MarkerAlign(), kMarkerAlignHor);
    // Divisions and alignment report one change each; the caption never does.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(host.invalidations, 0);

    host.placed = true;
    view->SetShowCaption(true);
    view->SetOneMeasurementMarkers(false);
    EXPECT_TRUE(view->ShowCaption());
    EXPECT_FALSE(view->OneMeasurementMarkers());
    // The list was not cleared, so this is the two from before plus one for each setter that now
    // takes effect.
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(RangeViewTest, WindowServicesPassThroughTheHostAndTheMainWindow)
{
    view->SetPrintBorders();
    EXPECT_TRUE(host.printLook);
    view->SetScreenBorders();
    EXPECT_FALSE(host.printLook);

    view->TranslateMouseDown(1, 0, 5, 6); // nobody listens: nothing happens
    std::vector<int> seen;
    // The view adds itself as the sender and hands on button, shift state and coordinates
    // unaltered.
    view->OnMouseDown = [&](TRangeView* sender, int button, unsigned shift, int x, int y) {
        EXPECT_EQ(sender, view.get());
        seen = {button, static_cast<int>(shift), x, y};
    };
    view->TranslateMouseDown(2, 4, 30, 40);
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 30, 40}));

    EXPECT_EQ(view->TimeDisplayUnit().MetricSystem, 0);
    // Its construction is enough for the view to find it: the unit is asked for at each call, and
    // before this line the answer was metric system 0.
    FakeMainWindowServices mainWindow;
    mainWindow.unit = {2, 0.66};
    EXPECT_EQ(view->TimeDisplayUnit().MetricSystem, 2);
    EXPECT_EQ(view->TimeDisplayUnit().VelocityFactor, 0.66);
}

TEST_F(RangeViewTest, PresetGivesTheDefaultChannel)
{
    Range().SetEnabled(true);
    Range().SetPoints(51);
    Range().SetStartFrequency(100.0);
    AddTraces({kMeasS21, kMeasPower});
    List().SetMarkerCouple(true);
    List().SetDomainCouple(true);
    // Must follow SetMarkerCouple, as horizontal alignment is refused for uncoupled markers.
    view->SetMarkerAlign(kMarkerAlignHor);
    view->SetDivisions(6);
    view->SetMeasCaption("x");
    view->SetShowCaption(true);
    view->SetOneMeasurementMarkers(false);
    // The Power trace has switched the range to the power meter. Without this precondition, the
    // check that Preset turns it off would prove nothing.
    ASSERT_TRUE(Range().PowerMeterMode);

    view->Preset();
    EXPECT_EQ(view->Divisions(), 10);
    EXPECT_EQ(view->MeasCaption(), "");
    EXPECT_FALSE(view->ShowCaption());
    EXPECT_TRUE(view->OneMeasurementMarkers());
    EXPECT_EQ(view->MarkerAlign(), kMarkerAlignNone);
    EXPECT_EQ(Range().Params().NPoints, 201);
    EXPECT_EQ(Range().Params().MinFrequency, TRange::GetLowerFrequencyLimit());
    EXPECT_EQ(Range().PointCount(), 201);
    EXPECT_EQ(MeasModes(), std::vector<uint8_t>{kMeasS11});
    EXPECT_EQ(Trace(0).Settings().TraceFormat, kFormatLogMag);
    EXPECT_EQ(Trace(0).DisplayData().size(), 201u);
    EXPECT_FALSE(List().MarkerCouple());
    EXPECT_FALSE(List().DomainCouple());
    EXPECT_FALSE(Range().PowerMeterMode);
    ASSERT_FALSE(changes.empty());
    // The last event of a preset comes from the trace list, so a listener that acts on it finds
    // the range and the view already reset.
    EXPECT_EQ(changes.back(), &List());
}

// ---- State file ----------------------------------------------------------------------------

TEST_F(RangeViewTest, ChannelZeroWritesItsSectionsAndKeysInOrder)
{
    AddTraces({kMeasS21, kMeasS11});
    TFastIni ini;
    view->SaveToIni(ini, "RangeView0");

    std::vector<std::string> sections;
    ini.ReadSections(sections);
    // The range comes before the view's own section and the traces follow in index order, with one
    // numbered section per trace.
    EXPECT_EQ(sections, (std::vector<std::string>{"RangeView0Range", "RangeView0", "RangeView0Measurement0",
                            "RangeView0Measurement1", "RangeView0Measurement2"}));
    std::vector<std::string> keys;
    ini.ReadSection("RangeView0", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"Divisions", "MeasCaption", "ShowCaption", "OneMeasurementMarkers",
                        "MarkerAlign", "ActiveMeasurement", "CountMeasurement", "MarkerCouple"}));
    // The trace added last is the active one, so the third has index 2.
    EXPECT_EQ(ini.ReadString("RangeView0", "ActiveMeasurement", ""), "2");
    EXPECT_EQ(ini.ReadString("RangeView0", "CountMeasurement", ""), "3");
    EXPECT_EQ(ini.ReadString("RangeView0Range", "NPoints", ""), "201");
    EXPECT_EQ(ini.ReadString("RangeView0Measurement1", "MeasMode", ""), "1");
}

// A channel different from a new one in every setting the state file keeps.
void Customize(TRangeView& view)
{
    TMeasureList& list = view.Measurements();
    view.Range().SetPoints(51);
    view.Range().SetStartFrequency(10.0);
    view.Range().SetStopFrequency(500.0);
    view.Range().SetAverageEnabled(true);
    list.GetMeasurement(0)->SetTraceFormat(kFormatSmithLin);
    list.AddMeasurement(kMeasS21, kFormatPhase)->SetPhaseOffset(45.0);
    list.AddMeasurement(kMeasAbsA, kFormatLinMag)->SetScaleDiv(0.25);
    // Picks the middle trace, since adding has left the last one active and a load that ignored
    // the key could otherwise pass.
    list.SetActiveMeasurement(1);
    list.SetMarkerCouple(true);
    view.SetMarkerAlign(kMarkerAlignHor);
    view.SetDivisions(8);
    view.SetMeasCaption("Фильтр [1]");
    view.SetShowCaption(true);
    view.SetOneMeasurementMarkers(false);
}

TEST_F(RangeViewTest, AChannelWithThreeTracesLoadsBackAsSaved)
{
    // The program's own parts (no memory traces here).
    struct : ITracePartsFactory {
        TMemoryList* CreateMemoryList(TMeasurement&) override { return nullptr; }
    } realParts;
    test::ScopedTraceParts installed(&realParts);
    auto source = CreateOwned<TRangeView>(loop, nullptr);
    // The source needs a host because the caption and marker switches in Customize are refused
    // without a parent. The target gets none: loading restores them without a window.
    source->AttachHost(&host);
    Customize(*source);
    TFastIni saved;
    source->SaveToIni(saved, "RangeView1");

    auto target = CreateOwned<TRangeView>(loop, nullptr);
    TFastIni fresh;
    target->SaveToIni(fresh, "RangeView1");
    // If a new channel already wrote the same text, the comparison after the load would pass
    // without anything having been loaded.
    ASSERT_NE(fresh.Text(), saved.Text());

    TFastIni file;
    file.SetText(saved.Text());
    target->LoadFromIni(file, "RangeView1");
    TFastIni again;
    target->SaveToIni(again, "RangeView1");
    // Comparing the whole text catches a setting that is written but not read back, without naming
    // it.
    EXPECT_EQ(again.Text(), saved.Text());

    TMeasureList& list = target->Measurements();
    ASSERT_EQ(list.MeasurementCount(), 3);
    EXPECT_EQ(list.ActiveMeasurement(), 1);
    EXPECT_TRUE(list.MarkerCouple());
    EXPECT_EQ(target->MarkerAlign(), kMarkerAlignHor);
    EXPECT_EQ(target->MeasCaption(), "Фильтр [1]");
    EXPECT_EQ(target->Range().PointCount(), 51);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetMeasurement(i)->TraceIndex, i);
        EXPECT_EQ(list.GetMeasurement(i)->DisplayData().size(), 51u);
        EXPECT_NE(list.GetMeasurement(i)->Markers(), nullptr);
    }
    EXPECT_EQ(list.GetMeasurement(2)->Settings().MeasMode, kMeasAbsA);
    EXPECT_EQ(list.GetMeasurement(2)->GetScaleDiv(), 0.25);
    // The parts of every trace keep their keys, for now those of empty ones.
    for (const char* key : {"CountMarker", "SegmentCount", "RippleSegmentCount"})
        EXPECT_EQ(saved.ReadString("RangeView1Measurement2", key, ""), "0") << key;
}

TEST_F(RangeViewTest, DamagedStateValuesAreRepairedOnLoad)
{
    // A row gives only the damaged keys; settings not in the text must fall back to their
    // defaults. One view loads all the rows in turn, so a value left over from the row before
    // would show: 4 divisions with the markers switch off are followed by a row that expects 10
    // and on.
    struct Case {
        const char* keys;
        int divisions;
        int traces;
        int active;
        uint8_t align;
        bool oneMarkers;
    } cases[] = {
        {"Divisions=7", 6, 1, 0, kMarkerAlignNone, true},
        {"Divisions=3", 4, 1, 0, kMarkerAlignNone, true},
        {"Divisions=99", 20, 1, 0, kMarkerAlignNone, true},
        {"Divisions=-8\r\nOneMeasurementMarkers=0", 4, 1, 0, kMarkerAlignNone, false},
        {"CountMeasurement=0", 10, 1, 0, kMarkerAlignNone, true},
        {"CountMeasurement=12", 10, 8, 0, kMarkerAlignNone, true},
        {"CountMeasurement=3\r\nActiveMeasurement=5", 10, 3, 2, kMarkerAlignNone, true},
        {"CountMeasurement=3\r\nActiveMeasurement=-1", 10, 3, 0, kMarkerAlignNone, true},
        {"MarkerAlign=9", 10, 1, 0, kMarkerAlignNone, true},
        {"MarkerAlign=1", 10, 1, 0, kMarkerAlignNone, true},
        {"MarkerAlign=1\r\nMarkerCouple=1", 10, 1, 0, kMarkerAlignHor, true},
        {"MarkerAlign=0\r\nDivisions=junk", 10, 1, 0, kMarkerAlignVert, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TFastIni ini;
        ini.SetText(std::string("[RangeView0]\r\n") + c.keys + "\r\n");
        view->LoadFromIni(ini, "RangeView0");
        EXPECT_EQ(view->Divisions(), c.divisions);
        EXPECT_EQ(List().MeasurementCount(), c.traces);
        EXPECT_EQ(List().ActiveMeasurement(), c.active);
        EXPECT_EQ(view->MarkerAlign(), c.align);
        EXPECT_EQ(view->OneMeasurementMarkers(), c.oneMarkers);
        for (int i = 0; i < c.traces; ++i)
            EXPECT_EQ(Trace(i).TraceIndex, i);
    }
}

TEST_F(RangeViewTest, LoadingRaisesNothingOfItsOwn)
{
    // The range is not enabled, so it raises no events either.
    TFastIni ini;
    ini.SetText("[RangeView0]\r\nDivisions=8\r\nCountMeasurement=2\r\nMeasCaption=x\r\n"
                "[RangeView0Measurement1]\r\nMeasMode=4\r\n");
    ClearRecords();
    view->LoadFromIni(ini, "RangeView0");
    EXPECT_EQ(view->Divisions(), 8);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(host.invalidations, 0);
    EXPECT_EQ(host.focuses, 0);
    // Zero invalidations alone could also mean a deferred repaint, so the timer is checked as
    // well.
    EXPECT_FALSE(view->WatchDogEnabled());
    // A stored Power trace reads the power meter like one the user chose.
    EXPECT_EQ(Trace(1).Settings().MeasMode, kMeasPower);
    EXPECT_TRUE(Range().PowerMeterMode);
}

} // namespace
} // namespace zl
