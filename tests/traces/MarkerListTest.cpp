/*
 * Exercises marker lists on a test channel: adding, deleting, moving, coupling between traces,
 * keyword texts and the state file format. MarkerChannel hands out lists through Add, and the
 * tests read the outcome from the markers, the sweep range or the view's counters. Markers 0 to 14
 * are the normal ones; 15 is the reference marker, which is switched separately but is a member of
 * the same list. A changed sweep reaches the markers through the view's PointsChanged, which has
 * to follow the range setter.
 */
#include "model/FastIni.h"
#include "model/Range.h"
#include "tests/traces/TraceChannel.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zl {
namespace {

// A channel whose traces carry the program's own marker lists.
struct MarkerChannel {
    // With the defaults the points are 1 apart, and a relative position of 0.25 is a stimulus of
    // 125.
    explicit MarkerChannel(uint8_t sweepMode = kSweepLin, double start = 100.0, double stop = 200.0, int points = 101)
        : channel(sweepMode, start, stop, points)
    {
        // Redirects the global factory pointer once channel has been built. This must happen
        // before Add, or the traces would not get the real lists. When a test builds several
        // channels the newest one holds the pointer, so traces are added to a channel before the
        // next one is built.
        TraceParts = &realParts;
    }
    // The body runs before the members are destroyed, so the pointer has left realParts by the
    // time that object goes. As the later member, realParts is destroyed before channel.
    ~MarkerChannel() { TraceParts = &channel.parts; }
    // The global pointer holds the address of a member, so a copy would compete for it.
    MarkerChannel(const MarkerChannel&) = delete;
    MarkerChannel& operator=(const MarkerChannel&) = delete;

    TMarkerList& Add(uint8_t measMode = kMeasS11, uint8_t format = kFormatLogMag)
    {
        return *channel.Add(measMode, format).Markers();
    }
    TMeasureList& Traces() { return channel.view.List(); }

    test::TraceChannel channel;
    ITracePartsFactory realParts;
};

std::vector<int> Tags(const TMarkerList& list)
{
    // The reference marker comes last with tag 15: three normal markers and the reference give 0,
    // 1, 2, 15.
    std::vector<int> tags;
    for (TFObject* member : list.Members())
        tags.push_back(static_cast<TMarker*>(member)->Tag);
    return tags;
}

std::vector<double> Positions(const TMarkerList& list)
{
    // Normal markers by number, then the reference marker if it is on, so one comparison of two
    // lists covers both count and places.
    std::vector<double> positions;
    for (int i = 0; i < list.GetCount(); ++i)
        positions.push_back(list.GetMarker(i)->RelativeX);
    if (list.EnableReference)
        positions.push_back(list.GetReferenceMarker()->RelativeX);
    return positions;
}

TEST(MarkerListTest, AddsFifteenMarkersEachActiveAtMidSweepAndRefusesTheSixteenth)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    // An empty list has no last marker to fall back on, so the answer is null.
    EXPECT_EQ(list.GetMarker(0), nullptr);
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(list.AddMarker());
        EXPECT_EQ(list.ActiveMarker, i);
        EXPECT_EQ(list.GetActiveMarker()->Tag, i);
    }
    // Number 15 belongs to the reference marker, so the normal ones end at 14.
    EXPECT_FALSE(list.AddMarker());
    EXPECT_EQ(list.GetCount(), 15);
    EXPECT_EQ(list.GetMarker(14)->Argument, 150.0);
    EXPECT_EQ(list.GetMarker(14)->RelativeX, 0.5);
    // A number the list does not hold answers its last marker.
    EXPECT_EQ(list.GetMarker(99)->Tag, 14);

    // A logarithmic sweep puts it at the geometric middle.
    MarkerChannel log(kSweepLog, 1.0, 100.0, 3);
    TMarkerList& logList = log.Add();
    logList.AddMarker();
    // The geometric middle is sqrt(1 * 100) = 10; the arithmetic one would be 50.5.
    EXPECT_NEAR(logList.GetMarker(0)->Argument, 10.0, 1e-9);
}

TEST(MarkerListTest, DeletingRenumbersAndPicksTheActiveMarker)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    for (int i = 0; i < 4; ++i)
        list.AddMarker();
    // Distinct places show after the deletion which marker took over which number: 2 becomes 1 and
    // 3 becomes 2.
    list.GetMarker(2)->SetRelativeX(0.2);
    list.GetMarker(3)->SetRelativeX(0.3);
    list.SetActiveMarker(1);
    list.DeleteActiveMarker();
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.ActiveMarker, 0);
    EXPECT_EQ(list.GetMarker(1)->RelativeX, 0.2); // the old marker 2
    EXPECT_EQ(list.GetMarker(2)->RelativeX, 0.3);

    // The active reference marker: the last normal marker becomes active.
    list.SetEnableReference(true);
    EXPECT_EQ(list.ActiveMarker, 15);
    // The range is tied to the reference marker, so deleting that marker has to switch the range
    // off.
    list.SetStatStart(1);
    list.SetStatStop(15);
    list.SetStatRange(true);
    ASSERT_TRUE(list.StatRange);
    list.DeleteActiveMarker();
    EXPECT_FALSE(list.EnableReference);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.ActiveMarker, 2);
    EXPECT_FALSE(list.StatRange); // its marker 15 went

    // The default pass band pair 0 and 1 exists here, so the switch is accepted; deleting all
    // markers then takes the pair away.
    list.SetRFFilterStats(true);
    ASSERT_TRUE(list.RFFilterStats);
    list.DeleteAllMarkers();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.Members().empty());
    // An emptied list reports 0, unlike the -1 further down, where the reference marker was the
    // last member and was deleted while active.
    EXPECT_EQ(list.ActiveMarker, 0);
    EXPECT_FALSE(list.RFFilterStats);
    list.DeleteActiveMarker(); // nothing to delete
    EXPECT_TRUE(list.Members().empty());

    // Only the reference marker, active: nothing is left to be active.
    list.SetEnableReference(true);
    list.DeleteActiveMarker();
    EXPECT_TRUE(list.Members().empty());
    EXPECT_EQ(list.ActiveMarker, -1);
    EXPECT_EQ(list.GetActiveMarker(), nullptr);
}

TEST(MarkerListTest, PositionsClampAndAnUnchangedPositionRaisesNothing)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    list.AddMarker();
    TMarker& m = *list.GetMarker(0);
    // Relative positions are held to 0..1 and arguments to the sweep. Setting one updates the
    // other: 7 becomes 1.0 and 200, and 125 becomes 0.25.
    m.SetRelativeX(-3);
    EXPECT_EQ(m.RelativeX, 0.0);
    EXPECT_EQ(m.Argument, 100.0);
    m.SetRelativeX(7);
    EXPECT_EQ(m.Argument, 200.0);
    m.SetArgument(1e9);
    EXPECT_EQ(m.RelativeX, 1.0);
    m.SetArgument(125.0);
    EXPECT_EQ(m.RelativeX, 0.25);

    // The next four calls must have no effect: two repeat the present position and two pass a
    // value that is not finite. The counts would reveal a needless repaint or change report.
    const int repaints = c.channel.view.repaints;
    const size_t changes = c.channel.view.changes.size();
    m.SetArgument(125.0);
    m.SetRelativeX(0.25);
    m.SetArgument(std::numeric_limits<double>::quiet_NaN());
    m.SetRelativeX(std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.channel.view.repaints, repaints);
    EXPECT_EQ(c.channel.view.changes.size(), changes);
    EXPECT_EQ(m.Argument, 125.0);

    // The stop lowered under the marker pushes it to the new last point; it
    // stays there when the stop goes back up.
    m.SetArgument(180.0);
    // A marker keeps its argument, not its relative position, when the range changes. 180 is held
    // to 150, which is 1.0 of 100..150 and later 0.5 of 100..200; the earlier 180 is not restored.
    c.channel.Range().SetStopFrequency(150.0);
    c.channel.view.PointsChanged();
    EXPECT_EQ(m.Argument, 150.0);
    EXPECT_EQ(m.RelativeX, 1.0);
    c.channel.Range().SetStopFrequency(200.0);
    c.channel.view.PointsChanged();
    EXPECT_EQ(m.Argument, 150.0);
    EXPECT_EQ(m.RelativeX, 0.5);
}

TEST(MarkerListTest, FollowsTheTraceValues)
{
    MarkerChannel c;
    TMarkerList& list = c.Add(kMeasS11, kFormatReal);
    // The value is the frequency over 1000, so 150.5, midway between two points, must read 0.1505
    // by interpolation.
    c.channel.SetS([](int, double f) { return TComplex(f / 1000.0, 0.0); });
    list.Measurement().Recalculate();
    list.AddMarker();
    list.GetMarker(0)->SetArgument(150.5);
    EXPECT_NEAR(list.GetMarker(0)->Value, 0.1505, 1e-12);
    // The marker itself is not touched from here on; the new reading has to arrive through
    // Recalculate.
    c.channel.SetS([](int, double f) { return TComplex(-f / 1000.0, 0.0); });
    list.Measurement().Recalculate();
    EXPECT_NEAR(list.GetMarker(0)->Value, -0.1505, 1e-12);
    EXPECT_NEAR(list.GetMarker(0)->ComplexValue.real(), -0.1505, 1e-12);
}

TEST(MarkerListTest, CouplingGivesEveryTraceTheUnionAtTheActivePositions)
{
    MarkerChannel c;
    TMarkerList& a = c.Add();
    TMarkerList& b = c.Add();
    TMarkerList& td = c.Add();
    // With the transform on, this trace has a time axis and takes no part in the coupling.
    td.Measurement().SetEnableTransform(true);
    ASSERT_TRUE(td.Measurement().Settings().EnableTransform);
    td.AddMarker();
    // The active trace decides the places of markers that both traces have, so it is chosen before
    // coupling is switched on.
    c.Traces().SetActiveMeasurement(0);

    a.AddMarker();
    b.AddMarker();
    b.AddMarker();
    // Marker 0 is at 0.1 on a and still at the middle, 0.5, on b. Coupling must keep the 0.1 of
    // the active trace and give a the second marker it lacks.
    b.GetMarker(1)->SetRelativeX(0.9);
    a.GetMarker(0)->SetRelativeX(0.1);
    c.Traces().SetMarkerCouple(true);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(Positions(a), Positions(b));
    EXPECT_EQ(a.GetMarker(0)->RelativeX, 0.1);

    // Adding and moving on the active trace reaches the other; the
    // transform trace keeps its own single marker.
    a.AddMarker();
    a.GetMarker(2)->SetRelativeX(0.7);
    a.SetEnableReference(true);
    a.GetReferenceMarker()->SetRelativeX(0.3);
    EXPECT_EQ(b.GetCount(), 3);
    EXPECT_TRUE(b.EnableReference);
    EXPECT_EQ(Positions(a), Positions(b));
    EXPECT_EQ(td.GetCount(), 1);
    EXPECT_FALSE(td.EnableReference);

    // Deleting the reference marker in one removes it in the other, and nothing else.
    a.SetActiveMarker(15);
    a.DeleteActiveMarker();
    EXPECT_FALSE(b.EnableReference);
    EXPECT_EQ(b.GetCount(), 3);
    a.SetActiveMarker(1);
    a.DeleteActiveMarker();
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(Positions(a), Positions(b));
    EXPECT_EQ(td.GetCount(), 1);
}

TEST(MarkerListTest, EightCoupledTracesOfFifteenMarkersSettle)
{
    MarkerChannel c;
    std::vector<TMarkerList*> lists;
    // Trace t gets 2t + 1 markers, from 1 on trace 0 up to 15 on trace 7. The highest position is
    // 0.08 + 0.05 * 14 = 0.78, so none is clamped.
    for (int t = 0; t < 8; ++t) {
        lists.push_back(&c.Add());
        // Different counts and positions on every trace.
        for (int i = 0; i <= t * 2 && i < 15; ++i) {
            lists[t]->AddMarker();
            lists[t]->GetMarker(i)->SetRelativeX(0.01 * (t + 1) + 0.05 * i);
        }
    }
    // The other seven traces have no reference marker and must receive one from the coupling.
    lists[7]->SetEnableReference(true);
    c.Traces().SetActiveMeasurement(3);
    c.Traces().SetMarkerCouple(true);
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(lists[t]->GetCount(), 15);
        EXPECT_TRUE(lists[t]->EnableReference);
        EXPECT_EQ(Tags(*lists[t]).size(), 16u);
        EXPECT_EQ(Positions(*lists[t]), Positions(*lists[3]));
    }
    // The active trace's own markers keep their places.
    EXPECT_DOUBLE_EQ(lists[3]->GetMarker(6)->RelativeX, 0.04 + 0.05 * 6);

    // Marker 14 came to trace 3 through the coupling, since only trace 7 had one. Moving it here
    // must still move it on all eight.
    lists[3]->GetMarker(14)->SetRelativeX(0.99);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(lists[t]->GetMarker(14)->RelativeX, 0.99);
}

TEST(MarkerListTest, MarkerFunctionsMoveTheSweepOrTheTimeWindow)
{
    MarkerChannel lin;
    TMarkerList& l = lin.Add();
    l.AddMarker();
    l.GetMarker(0)->SetArgument(120.0);
    // Keywords match at the beginning of the text in either case, and what follows is ignored, as
    // in STOPxyz.
    l.GetMarker(0)->MarkerToByText("start");
    EXPECT_EQ(lin.channel.Range().Params().MinFrequency, 120.0);
    l.GetMarker(0)->SetArgument(180.0);
    l.GetMarker(0)->MarkerToByText("STOPxyz");
    EXPECT_EQ(lin.channel.Range().Params().MaxFrequency, 180.0);
    l.GetMarker(0)->SetArgument(140.0);
    // The sweep is now 120..180. Moving the centre to 140 keeps the span of 60 and gives 110..170.
    l.GetMarker(0)->MarkerToByText("Cent");
    EXPECT_DOUBLE_EQ(lin.channel.Range().GetCenterFrequency(), 140.0);
    // Texts without a keyword, and "STA" alone, do nothing.
    for (const char* text : {"STA", "DEL", "", "xSTART"})
        l.GetMarker(0)->MarkerToByText(text);
    // Centre and span together fix both ends, so these two checks show that none of the texts
    // moved the sweep.
    EXPECT_DOUBLE_EQ(lin.channel.Range().GetCenterFrequency(), 140.0);
    EXPECT_DOUBLE_EQ(lin.channel.Range().GetSpanFrequency(), 60.0);

    lin.channel.SetS([](int, double) { return TComplex(0.5, 0.0); });
    l.Measurement().Recalculate();
    // RLEV sets the reference value to the marker's reading. S is 0.5 at every frequency, so that
    // is about -6.02 dB wherever the marker stands.
    l.GetMarker(0)->MarkerToByText("RLEV");
    EXPECT_NEAR(l.Measurement().GetRefValue(), 20 * std::log10(0.5), 1e-9);

    MarkerChannel pow(kSweepPow, -20.0, 0.0, 21);
    TMarkerList& p = pow.Add();
    p.AddMarker();
    p.GetMarker(0)->SetArgument(-15.0);
    // In a power sweep the argument is a power, so the lower power moves and the frequency range
    // keeps its default.
    p.GetMarker(0)->MarkerToStart();
    EXPECT_EQ(pow.channel.Range().Params().MinPower, -15.0);
    EXPECT_EQ(pow.channel.Range().Params().MinFrequency, kDefaultLowerFrequency);

    // With the transform on, the time window moves; Smith on the same trace
    // (no time axis) moves the sweep instead.
    MarkerChannel td(kSweepLin, 1.0, 1001.0, 1001);
    TMarkerList& t = td.Add();
    t.Measurement().SetEnableTransform(true);
    ASSERT_TRUE(t.Measurement().ShowsTimeAxis());
    // The window must reach beyond the marker. The marker's axis counts nanoseconds, so 5e-8 s is
    // 50 and leaves room for the marker at 10; if it were clamped, the assertion on its argument
    // would stop the test.
    t.Measurement().SetTransformStop(5e-8);
    t.AddMarker();
    t.GetMarker(0)->SetArgument(10.0);
    ASSERT_DOUBLE_EQ(t.GetMarker(0)->Argument, 10.0);
    t.GetMarker(0)->MarkerToStart();
    EXPECT_NEAR(t.Measurement().Settings().TransformStart, 1e-8, 1e-15);
    EXPECT_EQ(td.channel.Range().Params().MinFrequency, 1.0);
}

TEST(MarkerListTest, ReferenceMarkerTakesThePosition)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    list.AddMarker();
    list.GetMarker(0)->SetRelativeX(0.8);
    // One call switches the reference marker on, puts it at 0.8 and makes it active.
    list.GetMarker(0)->MarkerToReferenceMarker();
    ASSERT_TRUE(list.EnableReference);
    EXPECT_EQ(list.GetReferenceMarker()->RelativeX, 0.8);
    EXPECT_EQ(list.ActiveMarker, 15);
}

struct KeywordCase {
    const char* text;
    int expected; // -1: unchanged
};

TEST(MarkerListTest, KeywordTexts)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    list.AddMarker();
    TMarker& m = *list.GetMarker(0);
    // Kinds 2 and 3 share the text PEAK, so the text cannot tell them apart; read back, it gives
    // 2.
    const char* searchNames[] = {"MAX", "MIN", "PEAK", "PEAK", "LPE", "RPE", "TARG", "LTAR", "RTAR"};
    for (int kind = 0; kind < 9; ++kind) {
        m.SetMarkerSearch(kind);
        EXPECT_EQ(m.GetMarkerSearchText(), searchNames[kind]);
    }
    m.SetMarkerSearch(42);
    EXPECT_EQ(m.GetMarkerSearchText(), "");

    for (const KeywordCase& k : std::initializer_list<KeywordCase>{
             {"maximum", 0}, {"Min", 1}, {"PEAK", 2}, {"lpe", 4}, {"RPEx", 5}, {"targ", 6}, {"LTAR", 7},
             {"rtar", 8}, {"MA", -1}, {"", -1}, {"PEA", -1}}) {
        SCOPED_TRACE(k.text);
        // None of the texts selects 3, so a 3 afterwards proves that the text was refused.
        m.SetMarkerSearch(3);
        m.SetMarkerSearchText(k.text);
        EXPECT_EQ(m.MarkerSearch, k.expected < 0 ? 3 : k.expected);
    }
    for (const KeywordCase& k : std::initializer_list<KeywordCase>{
             {"pos", 0}, {"NEGATIVE", 1}, {"Both", 2}, {"BOT", -1}, {"x", -1}}) {
        SCOPED_TRACE(k.text);
        m.SetPeakPolarity(1);
        m.SetTargetTrans(1);
        m.SetPeakPolarityText(k.text);
        m.SetTargetTransText(k.text);
        EXPECT_EQ(m.PeakPolarity, k.expected < 0 ? 1 : k.expected);
        EXPECT_EQ(m.TargetTrans, k.expected < 0 ? 1 : k.expected);
    }
    m.SetPeakPolarity(2);
    EXPECT_EQ(m.GetPeakPolarityText(), "BOTH");
    m.SetTargetTrans(7);
    EXPECT_EQ(m.GetTargetTransText(), "");

    list.SetBandwidthTypeText("bpass");
    EXPECT_EQ(list.GetBandwidthTypeText(), "BPAS");
    // Unlike the marker's own texts, an unknown text here does change the setting: it selects
    // NOTC, and MARK for the reference.
    list.SetBandwidthTypeText("anything");
    EXPECT_EQ(list.GetBandwidthTypeText(), "NOTC");
    list.SetBandwidthRefText("max");
    EXPECT_EQ(list.GetBandwidthRefText(), "MAX");
    list.SetBandwidthRefText("MIN");
    EXPECT_EQ(list.GetBandwidthRefText(), "MARK");
}

TEST(MarkerListTest, SearchSettingsClampAndStepping)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    list.AddMarker();
    TMarker& m = *list.GetMarker(0);
    EXPECT_EQ(m.SearchStart, 100.0);
    EXPECT_EQ(m.SearchStop, 200.0);
    // Each end is held to the sweep on its own, and the two are not ordered against each other.
    // Code that reads them must expect a start above the stop.
    m.SetSearchStart(50.0);
    m.SetSearchStop(500.0);
    EXPECT_EQ(m.SearchStart, 100.0);
    EXPECT_EQ(m.SearchStop, 200.0);
    m.SetSearchStart(190.0);
    m.SetSearchStop(110.0);
    EXPECT_EQ(m.SearchStart, 190.0); // crossed ends are stored as they are
    // NaN leaves the default 0, whereas a finite value that is too large is held to the trace's
    // upper limit.
    m.SetTargetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(m.TargetValue, 0.0);
    m.SetTargetValue(1e9);
    EXPECT_EQ(m.TargetValue, m.Measurement().GetUpperValueLimit());

    double value = 199.95;
    // The value is changed in place and ends on the stop of the sweep.
    m.StepStimulusValue(value, 1);
    EXPECT_EQ(value, 200.0);
}

// ---- State files ------------------------------------------------------------------------

std::vector<std::string> SectionLines(const TFastIni& ini, const std::string& section)
{
    std::vector<std::string> lines;
    ini.ReadSectionValues(section, lines);
    return lines;
}

TEST(MarkerListTest, WritesTheListAndEveryMarkerInItsSection)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    list.AddMarker();
    list.AddMarker();
    list.GetMarker(1)->SetArgument(125.0);
    list.GetMarker(1)->SetMarkerSearch(kSearchTargetLeft);
    list.SetEnableReference(true);
    // Of the four sides only Left and Top go into the file, as BoundsLeft and BoundsTop.
    list.TableRect = {40, 60, 140, 100};
    TFastIni ini;
    list.WriteMarkers(ini, "T");

    std::vector<std::string> sections;
    ini.ReadSections(sections);
    // A marker's section is the list's section name followed by Marker and the tag, which puts the
    // reference marker in TMarker15.
    EXPECT_EQ(sections, (std::vector<std::string>{"T", "TMarker0", "TMarker1", "TMarker15"}));
    // The lines are compared in order, so an added or moved key shows up here. CountMarker leaves
    // out the reference marker, which has its own EnableReference key.
    EXPECT_EQ(SectionLines(ini, "T"),
              (std::vector<std::string>{
                  "ActiveMarker=15", "CountMarker=2", "EnableReference=1", "BoundsLeft=40", "BoundsTop=60",
                  "Statistics=0", "StatRange=0", "StatStart=0", "StatStop=1", "Flatness=0", "FlatnessStart=0",
                  "FlatnessStop=1", "BandwidthSearch=0", "BandwidthType=0", "BandwidthRef=0", "BandwidthValue=-3",
                  "RFFilterStats=0", "PassbandStart=0", "PassbandStop=1", "StopbandStart=2", "StopbandStop=3"}));
    EXPECT_EQ(SectionLines(ini, "TMarker1"),
              (std::vector<std::string>{"RelativeX=0.25", "Argument=125", "Tag=1", "SearchRangeOn=0", "Tracking=0",
                                        "SearchStart=100", "SearchStop=200", "MarkerSearch=7", "PeakPolarity=0",
                                        "PeakExcursion=1", "TargetValue=0", "TargetTrans=2"}));
    EXPECT_EQ(ini.ReadInteger("TMarker15", "Tag", -1), 15);
}

TEST(MarkerListTest, ReadingReproducesTheList)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    for (double x : {110.0, 130.0, 170.0})
        list.AddMarker(), list.GetMarker(list.GetCount() - 1)->SetArgument(x);
    list.SetEnableReference(true);
    list.GetReferenceMarker()->SetArgument(150.0);
    list.GetMarker(2)->SetSearchRangeOn(true);
    list.GetMarker(2)->SetPeakExcursion(2.5);
    list.SetActiveMarker(1);
    list.SetStatistics(true);
    // This pair needs marker 2 and the reference marker. The copy can keep the flatness switch
    // only if both are loaded when the switch is judged.
    list.SetFlatnessStart(2);
    list.SetFlatnessStop(15);
    list.SetFlatness(true);
    list.SetPassbandStart(1);
    list.SetPassbandStop(2);
    list.SetRFFilterStats(true);
    list.SetBandwidthValue(-6.0);
    list.TableRect = {300, 80, 300, 80};
    TFastIni ini;
    list.WriteMarkers(ini, "S");

    TMarkerList& copy = c.Add();
    copy.ReadMarkers(ini, "S");
    // Both traces share one sweep, so this must leave the loaded positions as they are.
    c.channel.view.PointsChanged();
    TFastIni again;
    copy.WriteMarkers(again, "S");
    // Comparing the written texts covers the saved fields in one step; the checks after it look at
    // the live ones.
    EXPECT_EQ(again.Text(), ini.Text());
    EXPECT_EQ(copy.GetMarker(1)->Argument, 130.0);
    EXPECT_EQ(copy.GetReferenceMarker()->Argument, 150.0);
    EXPECT_TRUE(copy.Flatness);
    EXPECT_TRUE(copy.RFFilterStats);
}

TEST(MarkerListTest, AnalysisMarkerNumbersComeBackFromAFileAsTheyWereSet)
{
    using Setter = void (TMarkerList::*)(int);
    const struct {
        const char* key;
        Setter set;
    } fields[] = {
        {"StatStart", &TMarkerList::SetStatStart},         {"StatStop", &TMarkerList::SetStatStop},
        {"FlatnessStart", &TMarkerList::SetFlatnessStart}, {"FlatnessStop", &TMarkerList::SetFlatnessStop},
        {"PassbandStart", &TMarkerList::SetPassbandStart}, {"PassbandStop", &TMarkerList::SetPassbandStop},
        {"StopbandStart", &TMarkerList::SetStopbandStart}, {"StopbandStop", &TMarkerList::SetStopbandStop},
    };
    // Also the numbers that name no marker.
    const int numbers[] = {std::numeric_limits<int>::min(), -1, 7, 16, std::numeric_limits<int>::max()};
    // Neither list has a marker, so storing a number cannot depend on the marker being there. The
    // lists serve the whole loop: a field already tried keeps its last number and must survive the
    // later rounds too.
    MarkerChannel c;
    TMarkerList& list = c.Add();
    TMarkerList& copy = c.Add();
    for (const auto& field : fields)
        for (const int n : numbers) {
            SCOPED_TRACE(std::string(field.key) + " " + std::to_string(n));
            (list.*field.set)(n);
            TFastIni ini;
            list.WriteMarkers(ini, "S");
            // The fallback -100 is not among the numbers, so a key that was not written fails
            // here.
            EXPECT_EQ(ini.ReadInteger("S", field.key, -100), n);
            copy.ReadMarkers(ini, "S");
            TFastIni again;
            copy.WriteMarkers(again, "S");
            EXPECT_EQ(again.Text(), ini.Text());
        }
}

TEST(MarkerListTest, AHostileSectionLoadsToAValidList)
{
    MarkerChannel c;
    TMarkerList& list = c.Add();
    list.AddMarker();
    TFastIni ini;
    ini.WriteString("H", "CountMarker", "1000000000");
    ini.WriteString("H", "ActiveMarker", "12345");
    ini.WriteString("H", "EnableReference", "1");
    ini.WriteString("H", "BoundsLeft", "2000000000");
    ini.WriteString("H", "BoundsTop", "-2000000000");
    ini.WriteString("H", "StatRange", "1");
    ini.WriteString("H", "StatStart", "3");
    ini.WriteString("H", "StatStop", "40");
    ini.WriteString("H", "RFFilterStats", "1");
    ini.WriteString("H", "BandwidthType", "9");
    ini.WriteString("H", "BandwidthValue", "nan");
    // Stored tags do not count: a loaded marker is numbered by its place in the list. Otherwise
    // this 99 would name no marker, and the 15 in HMarker3 would clash with the reference marker.
    ini.WriteString("HMarker0", "Tag", "99");
    ini.WriteString("HMarker0", "RelativeX", "NaN");
    ini.WriteString("HMarker0", "Argument", "inf");
    ini.WriteString("HMarker0", "MarkerSearch", "300");
    ini.WriteString("HMarker3", "Tag", "15");
    // Markers 1, 2, 4.. and 15 have no section at all.
    list.ReadMarkers(ini, "H");
    c.channel.view.PointsChanged();

    // The count is held to the limit of 15, and the active number 12345 ends up as 15, the
    // reference marker.
    EXPECT_EQ(list.GetCount(), 15);
    EXPECT_TRUE(list.EnableReference);
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i)
        expected.push_back(i);
    expected.push_back(15);
    EXPECT_EQ(Tags(list), expected);
    EXPECT_EQ(list.ActiveMarker, 15);
    EXPECT_EQ(list.TableRect.Left, 32767);
    EXPECT_EQ(list.TableRect.Top, -32767);
    EXPECT_EQ(list.StatStop, 40); // a number no marker can have
    EXPECT_FALSE(list.StatRange);
    // The pass band keys are absent, so the defaults 0 and 1 apply; both markers exist and the
    // switch holds. StatRange fails on its stop of 40.
    EXPECT_TRUE(list.RFFilterStats);
    EXPECT_EQ(list.BandwidthType, 0);
    EXPECT_EQ(list.BandwidthValue, -3.0);
    const TMarker& m = *list.GetMarker(0);
    // The unknown search code 300 falls back to kSearchMax, and the values that are not finite
    // leave the marker at the start of the sweep.
    EXPECT_EQ(m.MarkerSearch, kSearchMax);
    EXPECT_EQ(m.Argument, 100.0);
    EXPECT_EQ(m.RelativeX, 0.0);
    EXPECT_EQ(list.GetMarker(4)->Argument, 100.0); // default 0 held to the sweep

    // Negative counts load no marker; the active number falls back to 0.
    TFastIni negative;
    negative.WriteString("N", "CountMarker", "-5");
    negative.WriteString("N", "ActiveMarker", "7");
    negative.WriteString("N", "StatRange", "1");
    negative.WriteString("N", "Flatness", "1");
    negative.WriteString("N", "RFFilterStats", "1");
    // The list still holds 15 markers, the reference marker and the filter switch from the first
    // load. None of that may remain: the default pairs now name no marker, so the three switches
    // in the section are refused.
    list.ReadMarkers(negative, "N");
    EXPECT_TRUE(list.Members().empty());
    EXPECT_EQ(list.ActiveMarker, 0);
    EXPECT_FALSE(list.StatRange);
    EXPECT_FALSE(list.Flatness);
    EXPECT_FALSE(list.RFFilterStats);
}

} // namespace
} // namespace zl
