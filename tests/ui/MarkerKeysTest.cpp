/*
 * Presses the marker soft keys of a running main window by handler name and compares three things
 * with what is expected: the state of the marker list, the captions, checks and enabled flags
 * recorded in view, and the list of editor openings. A test adds markers to the active trace of
 * the active channel, then goes through Click or Run for presses and Set or Step for typed and
 * stepped values. Rows of a case table share one window, so a row can start from what the row
 * before it left, and reordering rows can change the results.
 */
#include "display/ViewProperties.h"
#include "model/Range.h"
#include "model/RangeParam.h"
#include "tests/ui/MainFrmFixture.h"
#include "traces/FakeRangeViewHost.h"
#include "traces/MainWindowServices.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TracePartsFactory.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zl {
namespace {

// Typed as an entry that is not a number; the setters are expected to keep the value they had.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The started main window with real trace parts: the marker keys through
// the handler registry, the refresh through the channel's change event,
// written into the recording window; the editor openings are counted.
class MarkerKeysTest : public test::MainFrmFixture {
protected:
    // The globals are filled before Start, so that the window finds its parts and properties while
    // it is being started.
    MarkerKeysTest()
    {
        TraceParts = &parts;
        MainWindowServices = &frm;
        ViewProperties = &properties;
        Start();
        // The editor hook can only be placed once the views exist, hence after Start. Slots
        // without a view are skipped, and the hook records its channel index instead of opening
        // anything.
        for (int c = 0; c < kChannelSlots; ++c)
            if (TRangeView* view = frm.Views[static_cast<size_t>(c)])
                view->OnEditMarkerStimulus = [this, c](TMeasurement&, TMarker&) { editors.push_back(c); };
    }
    // The members parts, properties and host are destroyed right after this body and before the
    // base fixture, so the window has to let go of them here: first the host, then the shutdown,
    // and the globals last.
    ~MarkerKeysTest() override
    {
        Channel().AttachHost(nullptr);
        frm.Shutdown();
        ViewProperties = nullptr;
        MainWindowServices = nullptr;
        TraceParts = nullptr;
    }

    // Looked up anew on each call, so it follows a change of the active channel. This and the
    // three helpers below dereference without a check: a channel, a trace and, for Active, a
    // marker must be there.
    TRangeView& Channel() { return *frm.ActiveChannel(); }
    TMeasurement& Trace() { return *Channel().Measurements().GetActiveMeasurement(); }
    TMarkerList& List() { return *Trace().Markers(); }
    TMarker& Active() { return *List().GetActiveMarker(); }

    // The sender has an empty name, so a handler run this way has only the tag to go by.
    void Click(const std::string& handler, int tag)
    {
        const TKeySender sender{"", tag};
        frm.KeyHandlers().Click(handler)(&sender);
    }
    // Passes no sender at all, as when a handler runs without a key.
    void Run(const std::string& handler) { frm.KeyHandlers().Click(handler)(nullptr); }
    // The suffix is added here: "btSearchStart" reads through the handler "btSearchStartGetValue".
    // Set and Step build their names in the same way.
    double Get(const std::string& key) { return frm.KeyHandlers().GetValue(key + "GetValue")(); }
    void Set(const std::string& key, double value) { frm.KeyHandlers().SetValue(key + "SetValue")(value); }
    // The handler changes the local copy, which is then returned. Nothing is passed on to the
    // setter, so a step result may lie outside the limits that Set applies.
    double Step(const std::string& key, double value, int n)
    {
        frm.KeyHandlers().Increment(key + "Increment")(value, n);
        return value;
    }
    // A key that never got a caption reads as an empty text here, while Enabled throws for a key
    // whose state was never written.
    std::string Sub(const std::string& key) { return view.keySubCaptions[key]; }
    bool Enabled(const std::string& key) { return view.keyEnabled.at(key); }
    // The plot the table positions and the active-only switch need.
    void Place()
    {
        host.geometry = {40, 10, 640, 410, 30};
        Channel().AttachHost(&host);
    }
    // Adds through the list itself and not through the add key's handler.
    void AddMarkers(int n)
    {
        for (int i = 0; i < n; ++i)
            List().AddMarker();
    }

    ITracePartsFactory parts;
    TViewProperties properties;
    FakeRangeViewHost host;
    // Channel index of each editor opening, in the order they happened.
    std::vector<int> editors;
};

TEST_F(MarkerKeysTest, AddMarkerOpensTheEditorUntilFifteenAndTheReferenceOnlyWhenSwitchedOn)
{
    Run("btMarkerAddClick");
    EXPECT_EQ(List().GetCount(), 1);
    EXPECT_EQ(editors, std::vector<int>{0});
    // One marker from the key and 14 from here make 15, the limit. The next press must neither add
    // a marker nor open the editor.
    AddMarkers(14);
    editors.clear();
    Run("btMarkerAddClick");
    EXPECT_EQ(List().GetCount(), 15);
    EXPECT_TRUE(editors.empty());

    // The key is a toggle. Switching on makes the reference active and opens the editor once;
    // switching off leaves the count of openings at 1.
    Run("btReferenceMarkerClick");
    EXPECT_TRUE(List().EnableReference);
    EXPECT_EQ(List().ActiveMarker, kReferenceMarker);
    EXPECT_EQ(editors.size(), 1u);
    EXPECT_EQ(Sub("btReferenceMarker"), "ON");
    EXPECT_TRUE(view.menuChecked.at("miReferenceMarker"));
    Run("btReferenceMarkerClick");
    EXPECT_FALSE(List().EnableReference);
    EXPECT_EQ(editors.size(), 1u);
    EXPECT_EQ(Sub("btReferenceMarker"), "OFF");

    Run("btEditStimulusClick");
    EXPECT_EQ(editors.size(), 2u);
    Run("btMarkerDeleteClick");
    EXPECT_EQ(List().GetCount(), 14);
    Run("btMarkerDelAllClick");
    EXPECT_EQ(List().GetCount(), 0);
    Run("btEditStimulusClick"); // no marker: nothing to edit
    EXPECT_EQ(editors.size(), 2u);
}

TEST_F(MarkerKeysTest, ActivateMarkerTakesTheTagAndAlwaysReturns)
{
    AddMarkers(3);
    // The middle row carries tag 1 but runs without a key, so the tag never reaches the handler
    // and marker 0 stays active from the row before.
    const struct Case {
        bool fromKey;
        int tag;
        int active;
    } cases[] = {{true, 0, 0}, {false, 1, 0}, {true, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        view.log.clear();
        c.fromKey ? Click("btActivateMarkerClick", c.tag) : Run("btActivateMarkerClick");
        EXPECT_EQ(List().ActiveMarker, c.active);
        EXPECT_EQ(view.checkedTags["bbActiveMarker"], c.active);
        // Exactly one entry is expected, also for the press that changed nothing.
        EXPECT_EQ(view.log, std::vector<std::string>{"return bbActiveMarker"});
    }
}

TEST_F(MarkerKeysTest, SearchKeysStoreTheKindAndCheckItOnItsOwnPage)
{
    AddMarkers(1);
    // Tags 3 and 5 share the peak page, 8 belongs to the target page, and 0 and 1 are checked on
    // the search page itself.
    const struct Case {
        int tag;
        const char* page;
    } cases[] = {{1, "bbMarkerSearch"}, {3, "bbSearchPeak"}, {5, "bbSearchPeak"}, {8, "bbTargetSearch"},
                 {0, "bbMarkerSearch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Emptied before each press, so that a check found afterwards comes from this press and
        // not from an earlier row.
        view.checkedTags.clear();
        view.log.clear();
        Click("btMarkerMaxClick", c.tag);
        EXPECT_EQ(Active().MarkerSearch, c.tag);
        ASSERT_TRUE(view.checkedTags.contains(c.page));
        EXPECT_EQ(view.checkedTags[c.page], c.tag);
        EXPECT_TRUE(view.log.empty()); // the page stays
    }
    Run("btMarkerMaxClick"); // no key: no kind
    EXPECT_EQ(Active().MarkerSearch, 0);

    // Both switches start off, so one press each turns them on; the two keys after them store the
    // tag they carry.
    Run("btMarkerTrackingClick");
    Run("btSearchRangeOnClick");
    Click("btPeakPolClick", 2);
    Click("btTargetTransPositiveClick", 0);
    EXPECT_TRUE(Active().Tracking);
    EXPECT_TRUE(Active().SearchRangeOn);
    EXPECT_EQ(Sub("btMarkerTracking"), "ON");
    EXPECT_EQ(Sub("btSearchRangeOn"), "ON");
    EXPECT_EQ(view.checkedTags["bbPeakPolarity"], 2);
    EXPECT_EQ(view.checkedTags["bbTargetTrasition"], 0);
}

TEST_F(MarkerKeysTest, SearchRangeAndLevelsAreHeldByTheMarker)
{
    AddMarkers(1);
    const TRange& range = Channel().Range();
    // The sweep limits are copied before any entry; they are what a start of -5 and a stop of 1e9
    // are brought back to.
    const double first = range.Params().MinFrequency, last = range.Params().MaxFrequency;
    // The rows build on each other: the NaN start expects the lower sweep limit because the row
    // before left it there, and the infinite target keeps the -20 just typed.
    const struct Case {
        const char* key;
        double typed;
        double kept;
    } cases[] = {
        {"btSearchStart", 100.0, 100.0},
        {"btSearchStart", -5.0, first},
        {"btSearchStart", kNaN, first},
        {"btSearchStop", 1e9, last},
        {"btSearchStop", 250.5, 250.5},
        {"btTargetValue", -20.0, -20.0},
        {"btTargetValue", INFINITY, -20.0},
        {"btPeakExcursion", 6.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.typed));
        Set(c.key, c.typed);
        EXPECT_DOUBLE_EQ(Get(c.key), c.kept);
    }
    // Both ends step inside the sweep.
    EXPECT_DOUBLE_EQ(Step("btSearchStart", last, 5), last);
    // One step down from 250.5 must give less; the size of the step is left open.
    EXPECT_LT(Step("btSearchStart", 250.5, -1), 250.5);
    EXPECT_TRUE(std::isnan(Step("btSearchStart", kNaN, 1)));
    EXPECT_EQ(Sub("btSearchStop"), " 250.50000 MHz"); // the readout's number form
    EXPECT_EQ(Sub("btTargetValue"), "-20.000 dB");
}

TEST_F(MarkerKeysTest, WithoutMarkersTheMarkerPagesGiveWayToTheMarkersPage)
{
    // These four keys are expected to be enabled with one marker and disabled with none, whatever
    // page is shown.
    const char* markerKeys[] = {"btActiveMarker", "btEditStimulus", "btMarkerSearch", "btMarkerFunctions"};
    // An empty log means that the shown page stays. The peak and polarity pages lead back to the
    // search page, not to themselves.
    const struct Case {
        const char* shown;
        std::vector<std::string> log;
    } cases[] = {
        {"bbMarkerFunctions", {"return bbMarkerFunctions"}},
        {"bbMarkerSearch", {"return bbMarkerSearch"}},
        // The known trap: the last marker goes while a search sub-page shows.
        {"bbSearchPeak", {"return bbMarkerSearch"}},
        {"bbPeakPolarity", {"return bbMarkerSearch"}},
        {"bbTargetSearch", {}},
        {"bbMarkerMath", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        AddMarkers(1);
        for (const char* key : markerKeys)
            EXPECT_TRUE(Enabled(key)) << key;
        // The page is set by hand and the log emptied after the marker was added, so the log holds
        // only what the deletion caused.
        view.shownPage = c.shown;
        view.log.clear();
        Run("btMarkerDeleteClick");
        EXPECT_EQ(view.log, c.log);
        for (const char* key : markerKeys)
            EXPECT_FALSE(Enabled(key)) << key;
    }
    // The reference marker alone is a marker.
    view.shownPage = "bbMarkerSearch";
    view.log.clear();
    Run("btReferenceMarkerClick");
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(Enabled("btMarkerSearch"));
}

TEST_F(MarkerKeysTest, ActiveMarkerKeysAreEnabledUpToTheCount)
{
    AddMarkers(4);
    // Set on the list and not by a key: the check must follow through the refresh alone.
    List().SetActiveMarker(2);
    EXPECT_EQ(view.checkedTags["bbActiveMarker"], 2);
    // With four markers the keys for 1 and 4 are usable and the key for 5 is not.
    const char* keys[] = {"btActivateMarker1", "btActivateMarker4", "btActivateMarker5", "KavSpeedButton38"};
    const bool expected[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Enabled(keys[i]), expected[i]) << keys[i];
    EXPECT_FALSE(Enabled("KavSpeedButton36"));
    // Enabling the reference also makes it the active marker, as the checked tag below shows.
    List().SetEnableReference(true);
    EXPECT_TRUE(Enabled("KavSpeedButton36"));
    EXPECT_EQ(view.checkedTags["bbActiveMarker"], kReferenceMarker);
}

TEST_F(MarkerKeysTest, MarkerFunctionsMoveTheSweepToTheActiveMarker)
{
    AddMarkers(1);
    Active().SetArgument(400.0);
    Run("btMarker2CenterClick");
    EXPECT_NEAR(Channel().Range().GetCenterFrequency(), 400.0, 1e-9);
    // The marker still stands at 400 after the centre was moved, so the start takes the same
    // value.
    Run("btMarker2StartClick");
    EXPECT_NEAR(Channel().Range().Params().MinFrequency, 400.0, 1e-9);

    // In a power sweep the centre power takes the marker's stimulus in dBm.
    Channel().Range().SetSweepType(kSweepPow);
    Active().SetArgument(-5.0);
    Run("btMarker2CenterClick");
    // Compared with the marker's own argument and not with -5, so the check also holds if the
    // marker was placed at a nearby value.
    EXPECT_NEAR(Channel().Range().GetCenterPower(), Active().GetArgument(), 1e-9);

    Run("btMarker2RefMarkerClick");
    EXPECT_TRUE(List().EnableReference);
}

TEST_F(MarkerKeysTest, AMarkerTypedIntoAGapBetweenSegmentsReadsBetweenTheirPoints)
{
    // Points 50 and 51 stand at 400 and 500 MHz.
    TRange& range = Channel().Range();
    // The segment mode is chosen first, so the parameters read below already belong to it and go
    // back with only the segments replaced.
    Click("btSweepModeClick", kSweepSegm);
    RangeParam params;
    TSegments segments;
    range.GetParams(params, segments);
    range.ApplyParams(false, {{100.0, 400.0, 51}, {500.0, 800.0, 101}, {900.0, 1200.0, 51}}, params);
    // 51 + 101 + 51 points. The first segment takes indices 0 to 50, so the second starts at 51.
    ASSERT_EQ(range.PointCount(), 203);
    for (int i = 0; i < range.PointCount(); ++i)
        range.Point(i)->SParam[0] = TComplex(range.Point(i)->Frequency / 1000.0, 0.0);
    // The raw data was written straight into the points; the trace values are worked out from it
    // only now.
    Trace().Recalculate();

    Run("btMarkerAddClick");
    ASSERT_EQ(editors.size(), 1u);
    Active().SetStimulusValue(420.0); // typed into the editor
    // The expectation is built from the trace's own values at both ends, so it does not depend on
    // the trace format. 420 lies (420 - 400) / (500 - 400) = 0.2 of the way.
    const double at400 = Trace().ValueAt(50);
    const double at500 = Trace().ValueAt(51);
    EXPECT_NEAR(Active().Value, at400 + 0.2 * (at500 - at400), 1e-9);
}

TEST_F(MarkerKeysTest, MarkerToStartOnTheTimeAxisSetsTheTransformStart)
{
    Trace().SetEnableTransform(true);
    // The transform limits are set in seconds, while the marker argument and the display getters
    // below are in nanoseconds.
    Trace().SetTransformStart(-20e-9);
    Trace().SetTransformStop(50e-9);
    AddMarkers(1);
    Active().SetArgument(25.0); // ns
    ASSERT_DOUBLE_EQ(Active().GetArgument(), 25.0);
    // Only the start moves, from -20 to 25; the stop stays at 50.
    Run("btMarker2StartClick");
    EXPECT_NEAR(Trace().GetTransformStartDisplay(), 25.0, 1e-9);
    EXPECT_NEAR(Trace().GetTransformStopDisplay(), 50.0, 1e-9);
}

TEST_F(MarkerKeysTest, TypedDigitsAndTablePositionsAreTruncatedAndHeld)
{
    Place();
    AddMarkers(1);
    // The fraction is cut off first and the limits come second: 2.9 becomes 2 and is raised to 5,
    // while 7.9 becomes 7 and stays. Huge values end at a limit too, and NaN keeps the value of
    // the row before.
    const struct Case {
        const char* key;
        double typed;
        double kept;
    } cases[] = {
        {"btStimulusPrecision", 12, 10},  {"btStimulusPrecision", 2.9, 5},  {"btStimulusPrecision", 7.9, 7},
        {"btStimulusPrecision", kNaN, 7}, {"btResponsePrecision", 1e300, 8}, {"btResponsePrecision", -1e300, 3},
        {"btMarkerListXPos", 55.9, 55},   {"btMarkerListXPos", 150, 100},   {"btMarkerListXPos", kNaN, 100},
        {"btMarkerListYPos", -3.7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.typed));
        Set(c.key, c.typed);
        EXPECT_DOUBLE_EQ(Get(c.key), c.kept);
    }
    EXPECT_EQ(Sub("btMarkerListXPos"), "100 %");
    EXPECT_EQ(Sub("btMarkerListYPos"), "0 %");
    // Steps add the count; the setter holds the result.
    EXPECT_DOUBLE_EQ(Step("btStimulusPrecision", 10, 3), 13);
    EXPECT_DOUBLE_EQ(Step("btMarkerListYPos", 4, -2), 2);
}

TEST_F(MarkerKeysTest, CouplingActiveOnlyAndAlignment)
{
    Place();
    Click("btMarkerAlignClick", 1); // horizontal needs coupled markers
    EXPECT_NE(Channel().MarkerAlign(), 1);
    Run("btMarkerCoupleClick");
    EXPECT_TRUE(Channel().Measurements().MarkerCouple());
    EXPECT_TRUE(Enabled("btMarkerHorzAlign"));
    Click("btMarkerAlignClick", 1);
    EXPECT_EQ(Channel().MarkerAlign(), 1);
    EXPECT_EQ(view.checkedTags["bbMarkerAlign"], 1);
    // Without a key there is no tag to store, so the alignment chosen before remains.
    Run("btMarkerAlignClick");
    EXPECT_EQ(Channel().MarkerAlign(), 1);
    // Read before the press, so the test needs no assumption about the initial state.
    const bool only = Channel().OneMeasurementMarkers();
    Run("btActiveOnlyClick");
    EXPECT_EQ(Channel().OneMeasurementMarkers(), !only);
    EXPECT_EQ(view.keyChecked.at("btActiveOnly"), !only);
}

TEST_F(MarkerKeysTest, StatisticRangeNeedsTwoDistinctExistingMarkers)
{
    AddMarkers(2);
    // Marker 5 does not exist among two markers. The order of the two does not matter: 1-0 is as
    // usable as 0-1.
    const struct Case {
        int start, stop;
        bool enabled;
    } cases[] = {{0, 1, true}, {0, 0, false}, {0, 5, false}, {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.stop));
        Click("btStatStartMarkerClick", c.start);
        Click("btStatStopMarkerClick", c.stop);
        EXPECT_EQ(Enabled("btStatRangeON"), c.enabled);
        // The chosen numbers are stored and checked even when the pair cannot be used.
        EXPECT_EQ(view.checkedTags["bbStatStart"], c.start);
        EXPECT_EQ(view.checkedTags["bbStatStop"], c.stop);
        Run("btStatRangeONClick");
        EXPECT_EQ(List().StatRange, c.enabled);
        EXPECT_EQ(Sub("btStatRangeON"), c.enabled ? "ON" : "OFF");
        // The key toggles, so the range is switched off again; otherwise the press in the next row
        // would turn it off instead of on.
        if (List().StatRange)
            Run("btStatRangeONClick");
    }
    Run("btStatStartMarkerClick"); // no key: no marker number
    EXPECT_EQ(List().StatStart, 1);
    Run("btStatisticsONClick");
    EXPECT_EQ(Sub("btStatistics"), "ON");
    EXPECT_EQ(Sub("btStatisticsON"), "ON");
}

TEST_F(MarkerKeysTest, FlatnessAndFilterFiguresFollowTheirMarkers)
{
    AddMarkers(1);
    // The passband's second marker is missing: the filter figures stay off.
    Run("btRFFilterStatsONClick");
    EXPECT_FALSE(List().RFFilterStats);
    EXPECT_EQ(Sub("btRFFilterStatsON"), "OFF");
    AddMarkers(1);
    Run("btRFFilterStatsONClick");
    EXPECT_EQ(Sub("btRFFilterStats"), "ON");
    // Marker 7 is missing, which switches the running figures off, yet the number stays chosen.
    Click("btPassbandStopClick", 7);
    EXPECT_EQ(Sub("btRFFilterStats"), "OFF");
    EXPECT_EQ(view.checkedTags["bbPassbandStop"], 7);

    Click("btFlatnessStartClick", 0);
    Click("btFlatnessStopClick", 1);
    Run("btFlatnessONClick");
    EXPECT_EQ(Sub("btFlatness"), "ON");
    // Deletion acts on the active marker, so marker 0 is made active to remove one end of the
    // flatness range.
    List().SetActiveMarker(0);
    Run("btMarkerDeleteClick"); // the flatness start goes
    EXPECT_FALSE(List().Flatness);
    EXPECT_EQ(Sub("btFlatnessON"), "OFF");
    EXPECT_FALSE(Enabled("btFlatnessON"));
}

TEST_F(MarkerKeysTest, BandwidthKeysToggleAndShowTheirTextsInEitherLanguage)
{
    const struct Language {
        bool english;
        const char* onOff[2];
        const char* type[2];
        const char* ref[2];
    } languages[] = {
        {true, {"OFF", "ON"}, {"Bandpass", "Notch"}, {"Max", "Marker"}},
        {false, {"Откл.", "Вкл."}, {"Пропуск.", "Загражд."}, {"Макс.", "Маркер"}},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.english);
        lang.UseEnglish = l.english;
        for (int press = 0; press < 2; ++press) {
            // Changing the language flag does not rewrite captions by itself; this refresh writes
            // them before they are compared.
            frm.UpdateResponseButtons();
            EXPECT_EQ(Sub("btBandwidthSearch"), l.onOff[press]);
            EXPECT_EQ(Sub("btBandwidthType"), l.type[press]);
            EXPECT_EQ(Sub("btBandwidthRef"), l.ref[press]);
            // The first pass sees index 0 of each text pair, the second index 1, and the second
            // round of presses returns to index 0 for the next language.
            Run("btBandwidthSearchONClick");
            Run("btBandwidthTypeClick");
            Run("btBandwidthRefClick");
        }
        // Two presses each bring the keys back.
        EXPECT_EQ(List().BandwidthType, 0);
        EXPECT_EQ(List().BandwidthRef, 0);
        EXPECT_FALSE(List().BandwidthSearch);
    }
    // The later caption is expected with the English unit, and the loop ended in the other
    // language.
    lang.UseEnglish = true;
    Set("btBWValue", -6);
    Set("btBWValue", kNaN);
    EXPECT_DOUBLE_EQ(Get("btBWValue"), -6);
    EXPECT_EQ(Sub("btBWValue"), "-6.0000 dB");
}

} // namespace
} // namespace zl
