/*
 * Checks how a channel's trace list adds, deletes, activates, resets and couples its traces, and
 * what it reports meanwhile. A test changes the list, then reads back the traces and the fixture's
 * records: change reports, focus and repaint counts, and a log of calls to the trace parts.
 * ClearRecords stands between setup and the step under test where the setup would otherwise be
 * counted too. The sweep sequencer and the device are reached through global pointers, so whatever
 * replaces one puts the old one back.
 */
#include "acquisition/Device.h"
#include "acquisition/SweepControl.h"
#include "tests/traces/ChannelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zl {
namespace {

using MeasureListTest = test::ChannelFixture;

// The sweep sequencer as the trace list sees it; each call records the
// channel's trace count at that moment.
class RecordingSweep final : public ISweepControl {
public:
    // old_ takes the global pointer before the body overwrites it, so recorders may nest as long
    // as they are destroyed in reverse order.
    RecordingSweep(uint8_t mode, const TMeasureList& list) : mode_(mode), list_(list), old_(SweepControl)
    {
        SweepControl = this;
    }
    ~RecordingSweep() override { SweepControl = old_; }
    RecordingSweep(const RecordingSweep&) = delete;
    RecordingSweep& operator=(const RecordingSweep&) = delete;

    void StopSweep() override { Record("stop"); }
    void RebuildAllRanges() override { Record("rebuild"); }
    void StartSweep(int item) override { Record("start " + std::to_string(item)); }
    uint8_t TriggerMode() const override { return mode_; }

    std::vector<std::string> calls;

private:
    // The count is read at the moment of the call, so "stop with 2" followed by "start 0 with 1"
    // proves that a trace went away between the two.
    void Record(const std::string& call) { calls.push_back(call + " with " + std::to_string(list_.MeasurementCount())); }

    uint8_t mode_;
    const TMeasureList& list_;
    ISweepControl* old_;
};

TEST_F(MeasureListTest, ANewChannelHasOneS11TraceInLogMag)
{
    ASSERT_EQ(List().MeasurementCount(), 1);
    EXPECT_EQ(List().ActiveMeasurement(), 0);
    EXPECT_EQ(Trace(0).Settings().MeasMode, kMeasS11);
    EXPECT_EQ(Trace(0).Settings().TraceFormat, kFormatLogMag);
    EXPECT_FALSE(List().MarkerCouple());
    EXPECT_FALSE(List().DomainCouple());
    EXPECT_EQ(&List().View(), view.get());
}

TEST_F(MeasureListTest, TracesAreAddedUpToEightEachBecomingActive)
{
    for (int n = 2; n <= TMeasureList::kMaxMeasurements; ++n) {
        SCOPED_TRACE(n);
        ClearRecords();
        TMeasurement* trace = List().AddMeasurement(n % 2 ? kMeasS21 : kMeasS11, kFormatPhase);
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(List().MeasurementCount(), n);
        EXPECT_EQ(List().GetActiveMeasurement(), trace);
        EXPECT_EQ(trace->TraceIndex, n - 1);
        EXPECT_EQ(trace->Settings().TraceFormat, kFormatPhase);
        EXPECT_EQ(host.focuses, 1);
        ASSERT_FALSE(changes.empty());
        // Only the last report is compared, which leaves room for reports the new trace makes on
        // its own account.
        EXPECT_EQ(changes.back(), &List());
    }
    ClearRecords();
    // The ninth request is refused with null; the focus is still asked for, but nothing is
    // reported or repainted.
    EXPECT_EQ(List().AddMeasurement(kMeasS11, kFormatLogMag), nullptr);
    EXPECT_EQ(List().MeasurementCount(), 8);
    EXPECT_EQ(List().ActiveMeasurement(), 7);
    EXPECT_EQ(host.focuses, 1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(host.invalidations, 0);
}

// With the sweep held no point comes that would fill a new trace.
TEST_F(MeasureListTest, AnAddedTraceShowsTheChannelsPointsAtOnceWhateverItsParameter)
{
    ASSERT_GT(Range().PointCount(), 1);
    // Nothing measured: the new trace reads the points' fresh values, as the
    // channel's first trace does once the sweep changes.
    AddTraces({kMeasS11});
    const std::vector<TComplex> fresh(Trace(1).DisplayData().begin(), Trace(1).DisplayData().end());
    view->RangePointsChanged();
    EXPECT_TRUE(std::ranges::equal(fresh, Trace(1).DisplayData()));
    EXPECT_TRUE(std::ranges::equal(fresh, Trace(0).DisplayData()));

    // S11 reads element 0 and S21 element 1, so the shown 0.5 or 0.25 tells which one the trace
    // took.
    for (int i = 0; i < Range().PointCount(); ++i)
        Range().Point(i)->SParam = {TComplex(0.5, 0.0), TComplex(0.25, 0.0)};
    const struct {
        const char* what;
        uint8_t asked;
        bool onePort;
        double shown;
    } cases[] = {
        {"S11", kMeasS11, false, 0.5}, {"S21", kMeasS21, false, 0.25}, {"S21 on one port", kMeasS21, true, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDevice device(false);
        // A receiver of -1 means the device cannot measure transmission; the S21 request then
        // falls back to S11 and shows 0.5 rather than 0.25.
        device.TransmissionReceiver = c.onePort ? -1 : device.TransmissionReceiver;
        TDevice* const old = Device;
        Device = &device;
        const TMeasurement* trace = List().AddMeasurement(c.asked, kFormatLinMag);
        // Restored before the assertions: a failing ASSERT leaves the test at once and would leave
        // the global pointing at a destroyed local.
        Device = old;
        ASSERT_NE(trace, nullptr);
        for (int i = 0; i < Range().PointCount(); ++i)
            ASSERT_EQ(trace->ValueAt(i), c.shown) << i;
    }
}

TEST_F(MeasureListTest, OnlyAVisibleChannelTakesTheFocus)
{
    host.visible = false;
    List().AddMeasurement(kMeasS21, kFormatLogMag);
    List().DeleteActiveMeasurement();
    List().Reset();
    EXPECT_EQ(host.focuses, 0);
}

TEST_F(MeasureListTest, DeletingTheActiveTraceActivatesTheOneBeforeIt)
{
    // Starting from S11, S21, AbsA the new active index is the old one minus one, held at 0:
    // deleting index 2 activates 1, deleting index 0 activates the trace that moves into its
    // place.
    struct Case {
        int active;
        std::vector<uint8_t> left;
        int newActive;
    } cases[] = {
        {0, {kMeasS21, kMeasAbsA}, 0},
        {1, {kMeasS11, kMeasAbsA}, 0},
        {2, {kMeasS11, kMeasS21}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        List().Reset();
        AddTraces({kMeasS21, kMeasAbsA});
        List().SetActiveMeasurement(c.active);
        ClearRecords();
        List().DeleteActiveMeasurement();
        EXPECT_EQ(MeasModes(), c.left);
        EXPECT_EQ(List().ActiveMeasurement(), c.newActive);
        EXPECT_EQ(Trace(0).TraceIndex, 0);
        EXPECT_EQ(Trace(1).TraceIndex, 1);
        EXPECT_EQ(host.focuses, 1);
        EXPECT_EQ(changes, std::vector<TFObject*>{&List()});
    }
}

TEST_F(MeasureListTest, TheOnlyTraceIsNeverDeleted)
{
    // Mode 2 would stop and restart the sweep around a real deletion, so an empty call list shows
    // the request is turned down before the sweep is touched.
    RecordingSweep sweep(2, List());
    TMeasurement* only = &Trace(0);
    List().DeleteActiveMeasurement();
    EXPECT_EQ(List().MeasurementCount(), 1);
    EXPECT_EQ(&Trace(0), only);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(sweep.calls.empty());
    EXPECT_EQ(host.focuses, 1);
}

TEST_F(MeasureListTest, ARunningSweepStopsAroundTheDeletion)
{
    struct Case {
        uint8_t triggerMode;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {}},
        {1, {"stop with 2", "start 0 with 1"}},
        {2, {"stop with 2", "start 0 with 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.triggerMode));
        List().Reset();
        AddTraces({kMeasS21});
        // Created after Reset and AddTraces, so calls they may cause go unrecorded and the log
        // holds the deletion alone.
        RecordingSweep sweep(c.triggerMode, List());
        List().DeleteActiveMeasurement();
        EXPECT_EQ(List().MeasurementCount(), 1);
        EXPECT_EQ(sweep.calls, c.calls);
    }
}

TEST_F(MeasureListTest, ThePowerMeterSweepFollowsThePowerTraces)
{
    // The list is S11, Power, Power with the last one active. The first deletion leaves a power
    // trace, active in turn, so the mode stays on; the second removes the last of them and ends
    // it.
    AddTraces({kMeasPower, kMeasPower});
    ASSERT_TRUE(Range().PowerMeterMode);
    List().DeleteActiveMeasurement();
    EXPECT_TRUE(Range().PowerMeterMode);
    List().DeleteActiveMeasurement();
    EXPECT_EQ(MeasModes(), std::vector<uint8_t>{kMeasS11});
    EXPECT_FALSE(Range().PowerMeterMode);
}

TEST_F(MeasureListTest, ActivatingATraceRepaintsAndTellsTheMainWindow)
{
    AddTraces({kMeasS21, kMeasS21});
    ClearRecords();
    List().SetActiveMeasurement(0);
    EXPECT_EQ(List().ActiveMeasurement(), 0);
    EXPECT_EQ(changes, std::vector<TFObject*>{&List()});
    EXPECT_EQ(host.invalidations, 1);

    // 0 is already active, 3 is one past the last of three traces and -1 lies before the first;
    // none of them counts as a change.
    for (int i : {0, 3, -1}) {
        SCOPED_TRACE(i);
        ClearRecords();
        List().SetActiveMeasurement(i);
        EXPECT_EQ(List().ActiveMeasurement(), 0);
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(MeasureListTest, UncouplingTheMarkersEndsTheHorizontalAlignment)
{
    List().SetMarkerCouple(true);
    view->SetMarkerAlign(kMarkerAlignHor);
    ASSERT_EQ(view->MarkerAlign(), kMarkerAlignHor);
    ClearRecords();

    List().SetMarkerCouple(false);
    EXPECT_FALSE(List().MarkerCouple());
    EXPECT_EQ(view->MarkerAlign(), kMarkerAlignNone);
    EXPECT_EQ(changes, (std::vector<TFObject*>{view.get(), &List()}));

    ClearRecords();
    List().SetMarkerCouple(false);
    EXPECT_TRUE(changes.empty());

    // Vertical survives the uncoupling.
    List().SetMarkerCouple(true);
    view->SetMarkerAlign(kMarkerAlignVert);
    List().SetMarkerCouple(false);
    EXPECT_EQ(view->MarkerAlign(), kMarkerAlignVert);
}

TEST_F(MeasureListTest, CoupledMarkersPassThreeTimesOverTheTracesFromTheActiveOne)
{
    AddTraces({kMeasS21, kMeasS11});
    List().SetActiveMeasurement(1);
    EXPECT_TRUE(PartsLog("markers.copy").empty()) << "no coupling while off";

    parts.log.clear();
    List().SetMarkerCouple(true);
    // The log reads target<-source. Active trace 1 is copied to traces 0, 1 and 2, then each of
    // them is copied to it, then it is copied to them again, so what the second pass gathers can
    // reach the others. Copies of a trace onto itself are part of the sequence.
    EXPECT_EQ(PartsLog("markers.copy"), (TPartsLog{"markers.copy 0<-1", "markers.copy 1<-1", "markers.copy 2<-1",
                             "markers.copy 1<-0", "markers.copy 1<-1", "markers.copy 1<-2", "markers.copy 0<-1",
                             "markers.copy 1<-1", "markers.copy 2<-1"}));

    // A new trace is coupled from itself, being active.
    parts.log.clear();
    List().AddMeasurement(kMeasS11, kFormatLogMag);
    const TPartsLog copies = PartsLog("markers.copy");
    // Four traces times three passes. Entry 0 opens the first pass out of trace 3, entry 4 opens
    // the second pass back into it.
    ASSERT_EQ(copies.size(), 12u);
    EXPECT_EQ(copies[0], "markers.copy 0<-3");
    EXPECT_EQ(copies[4], "markers.copy 3<-0");
}

TEST_F(MeasureListTest, CoupledMarkerDeletionReachesEveryOtherTrace)
{
    AddTraces({kMeasS21, kMeasS11});
    List().DeleteCoupledMarkers(Trace(1), 15);
    EXPECT_TRUE(PartsLog("markers.deleteCoupled").empty());

    List().SetMarkerCouple(true);
    List().DeleteCoupledMarkers(Trace(1), 15);
    EXPECT_EQ(PartsLog("markers.deleteCoupled"),
        (TPartsLog{"markers.deleteCoupled 0 15 (from 1)", "markers.deleteCoupled 2 15 (from 1)"}));
}

TEST_F(MeasureListTest, CoupledDomainsFollowTheActiveTrace)
{
    AddTraces({kMeasS21, kMeasS11});
    // Differing bounds per trace show whose domain was copied: trace 1 has 1 to 11, so those
    // values everywhere mean the active trace was the source.
    for (int i = 0; i < 3; ++i) {
        Trace(i).FunctionDomainStart = i;
        Trace(i).FunctionDomainStop = 10 + i;
    }
    List().SetActiveMeasurement(1);
    Trace(1).FunctionDomainState = true;
    ClearRecords();

    List().SetDomainCouple(true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Trace(i).FunctionDomainStart, 1.0);
        EXPECT_EQ(Trace(i).FunctionDomainStop, 11.0);
        EXPECT_TRUE(Trace(i).FunctionDomainState);
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(host.invalidations, 0);

    List().SetDomainCouple(false);
    Trace(1).FunctionDomainStart = 5.0;
    List().CoupleDomains();
    // With coupling off CoupleDomains copies nothing: trace 0 keeps the 1 from the earlier
    // coupling although the active trace now starts at 5.
    EXPECT_EQ(Trace(0).FunctionDomainStart, 1.0);
}

TEST_F(MeasureListTest, ResetLeavesOneS11TraceAndNoCoupling)
{
    AddTraces({kMeasPower, kMeasS21});
    List().SetMarkerCouple(true);
    List().SetDomainCouple(true);
    ASSERT_TRUE(Range().PowerMeterMode);
    ClearRecords();

    List().Reset();
    EXPECT_EQ(MeasModes(), std::vector<uint8_t>{kMeasS11});
    EXPECT_EQ(Trace(0).Settings().TraceFormat, kFormatLogMag);
    EXPECT_EQ(Trace(0).TraceIndex, 0);
    EXPECT_EQ(List().ActiveMeasurement(), 0);
    EXPECT_FALSE(List().MarkerCouple());
    EXPECT_FALSE(List().DomainCouple());
    EXPECT_FALSE(Range().PowerMeterMode);
    EXPECT_GE(host.focuses, 1);
    EXPECT_EQ(changes, std::vector<TFObject*>{&List()});
}

} // namespace
} // namespace zl
