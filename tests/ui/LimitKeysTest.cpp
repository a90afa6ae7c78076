/*
 * Clicks the limit and ripple keys by handler name and checks what follows in the trace settings,
 * the line tables, the key captions, the grids and the files on disk. The fixture starts the main
 * window with fake grids and scripted dialogs; each test then changes the active trace through
 * handlers or directly through its lines. Dialog answers must be queued before the click that
 * opens the dialog, and a grid's current row must be set before the click that uses it. The last
 * test compares a text summary of both verdicts before saving and after restoring.
 */
#include "model/Range.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/MainFrmFixture.h"
#include "traces/LimitLine.h"
#include "traces/MainWindowServices.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"
#include "ui/keys/LimitTableView.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zl {
namespace {

// A grid as the keys leave it: the trace it shows, its current row and
// what it was asked to do.
struct FakeLimitGrid final : ILimitTableView {
    // Keeps just the latest trace, unowned, and counts the calls.
    void SetMeasurement(TMeasurement* t) override
    {
        trace = t;
        ++refreshes;
    }
    // The row is whatever the test put in current; adding or deleting segments does not move it.
    int CurrentSegment() override { return current; }
    void SetShown(bool on) override { log.push_back(on ? "shown" : "hidden"); }
    void FocusGrid() override { log.push_back("focus"); }

    TMeasurement* trace = nullptr;
    int refreshes = 0;
    int current = 0;
    std::vector<std::string> log;
};

// The started main window with real trace parts and two fake grids; the
// refresh runs through the channel's change event.
class LimitKeysTest : public test::MainFrmFixture {
protected:
    LimitKeysTest()
    {
        // The factory, services, grids and dialogs are in place before Start, so the window finds
        // them from its first refresh on.
        TraceParts = &parts;
        MainWindowServices = &frm;
        view.limitTables = {&limitGrid, &rippleGrid};
        frm.Ui = &dialogs;
        Start();
    }
    ~LimitKeysTest() override
    {
        // The members below are destroyed before the fixture's base part, so the window shuts down
        // here while the grids, dialogs and parts still exist. The globals are cleared after that,
        // leaving no dangling pointer for the next test.
        frm.Shutdown();
        MainWindowServices = nullptr;
        TraceParts = nullptr;
    }

    // Looked up afresh on each call, so it follows the active channel and trace. Both must exist,
    // since nothing here checks for null.
    TMeasurement& Trace() { return *frm.ActiveChannel()->Measurements().GetActiveMeasurement(); }
    TLimitLine& Limit() { return *Trace().LimitLine(); }
    TRippleLine& Ripple() { return *Trace().RippleLine(); }
    // Handlers get a null sender, so this suits those that do not need to know which key was
    // pressed.
    void Click(const std::string& handler) { frm.KeyHandlers().Click(handler)(nullptr); }
    // A key that was never given a text reads as an empty string, which fails a comparison with
    // "ON" or "OFF".
    std::string Sub(const std::string& key) { return view.keySubCaptions[key]; }

    ITracePartsFactory parts;
    FakeLimitGrid limitGrid, rippleGrid;
    FakeUiServices dialogs;
};

TEST_F(LimitKeysTest, SwitchesToggleAndTheirTextsAreMirroredOnTheAnalysisPage)
{
    // Each row ties a handler to the setting it flips and to the keys that show it. The two test
    // switches name a second key, the one that repeats the text on the analysis page.
    const struct Case {
        const char* handler;
        bool TTraceSettings::*field;
        std::vector<const char*> keys;
    } cases[] = {
        {"btLimitTestOnClick", &TTraceSettings::LimitTest, {"btLimitTestOn", "btLimitTest"}},
        {"btShowLimitClick", &TTraceSettings::ShowLimit, {"btShowLimit"}},
        {"btFailSignOnClick", &TTraceSettings::ShowFailSign, {"btFailSignOn"}},
        {"btRippleTestOnClick", &TTraceSettings::RippleTest, {"btRippleTestOn", "btRippleTest"}},
        {"btShowRippleLimitClick", &TTraceSettings::ShowRippleLimit, {"btShowRippleLimit"}},
        {"btRippleFailSignOnClick", &TTraceSettings::ShowRippleFailSign, {"btRippleFailSignOn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        for (const char* key : c.keys)
            EXPECT_EQ(Sub(key), "OFF");
        // Two clicks take each switch from off to on and back, so a handler that could only switch
        // on would fail at the second.
        Click(c.handler);
        EXPECT_TRUE(Trace().Settings().*c.field);
        for (const char* key : c.keys)
            EXPECT_EQ(Sub(key), "ON");
        Click(c.handler);
        EXPECT_FALSE(Trace().Settings().*c.field);
        for (const char* key : c.keys)
            EXPECT_EQ(Sub(key), "OFF");
    }
}

TEST_F(LimitKeysTest, OffsetKeysSetTheLineAndShowTheirValues)
{
    // SetValue looks up the handler and returns a callable, which the second pair of parentheses
    // calls with the number.
    frm.KeyHandlers().SetValue("btLimitStimulusOfsSetValue")(1.5);
    frm.KeyHandlers().SetValue("btLimitResponseOfsSetValue")(-3);
    EXPECT_EQ(Limit().RelativeArgument(), 1.5);
    EXPECT_EQ(frm.KeyHandlers().GetValue("btLimitResponseOfsGetValue")(), -3);
    // A positive number has a space where the minus sign would stand. The stimulus shows six
    // decimals, the response four.
    EXPECT_EQ(Sub("btLimitStimulusOfs"), " 1.500000 MHz");
    EXPECT_EQ(Sub("btLimitResponseOfs"), "-3.0000 dB");
}

TEST_F(LimitKeysTest, TableKeysActOnTheCurrentRowAndHandTheKeyboardToTheGrid)
{
    Click("btLimitAddClick");
    ASSERT_EQ(Limit().SegmentCount(), 1);
    // The first row of an empty table starts at the sweep's first point.
    EXPECT_EQ(Limit().GetBegArgument(0), Trace().StimulusAt(0));
    Limit().SetEndArgument(0, 500);
    // The second row takes over the end set on the first, 500, which the check on row 1 below
    // confirms.
    Click("btLimitAddClick");
    ASSERT_EQ(Limit().SegmentCount(), 2);
    EXPECT_EQ(Limit().GetEndArgument(1), 500);
    EXPECT_EQ(limitGrid.trace, &Trace());
    EXPECT_EQ(limitGrid.log, (std::vector<std::string>{"focus", "focus"}));

    // Delete is enabled while the current row is a segment.
    limitGrid.current = 2;
    // Changing current alone tells the window nothing. Setting a type changes the line, and the
    // refresh that follows reads the row again: with segments 0 and 1, row 2 is the blank one.
    Limit().SetLimitType(0, kLimitMax);
    EXPECT_FALSE(view.keyEnabled["btLimitDelete"]);
    limitGrid.current = 1;
    Click("btLimitDeleteClick");
    EXPECT_EQ(Limit().SegmentCount(), 1);
    EXPECT_FALSE(view.keyEnabled["btLimitDelete"]); // the row is blank now
    limitGrid.current = 0;
    Limit().SetLimitType(0, kLimitMin);
    EXPECT_TRUE(view.keyEnabled["btLimitDelete"]);
    // A nonzero offset is set first to show that clearing the table resets the response offset
    // along with the rows.
    Limit().SetRelativeValue(2);
    Click("btLimitClearClick");
    EXPECT_EQ(Limit().SegmentCount(), 0);
    EXPECT_EQ(Limit().RelativeValue(), 0);

    Click("btRippleLimitAddClick");
    Click("btRippleLimitAddClick");
    rippleGrid.current = 0;
    Click("btRippleLimitDeleteClick");
    EXPECT_EQ(Ripple().SegmentCount(), 1);
    Click("btRippleLimitClearClick");
    EXPECT_EQ(Ripple().SegmentCount(), 0);
    // Two adds, one delete and one clear: each of the four clicks handed over the focus once.
    EXPECT_EQ(rippleGrid.log.size(), 4u);

    frm.KeyHandlers().PageEvent("bbLimitEditShow")();
    frm.KeyHandlers().PageEvent("bbRippleLimitEditShow")();
    // Hiding the limit page must leave the ripple grid alone, so the last entries of the two logs
    // differ.
    frm.KeyHandlers().PageEvent("bbLimitEditHide")();
    EXPECT_EQ(limitGrid.log.back(), "hidden");
    EXPECT_EQ(rippleGrid.log.back(), "shown");
}

TEST_F(LimitKeysTest, SaveAndRestoreGoThroughTheDialogsAndTheLimitFolder)
{
    Click("btRippleLimitAddClick");
    Ripple().SetRippleEndArgument(0, 250);
    Ripple().SetRippleLimit(0, 0.5);
    Ripple().SetRippleType(0, kRippleOn);
    Click("btRippleTestOnClick");
    Click("btShowRippleLimitClick");
    // The bare name is completed by the save: the file appears as flat.rlm in the Limit folder.
    dialogs.fileAnswers.push_back("flat");
    Click("btRippleLimitSaveClick");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& save = dialogs.fileRequests[0];
    EXPECT_EQ(save.folder, DataSubfolder("Limit", false));
    EXPECT_EQ(save.defaultExtension, ".rlm");
    EXPECT_EQ(save.filters.front().pattern, "*.rlm");
    EXPECT_TRUE(std::filesystem::exists(DataSubfolder("Limit", false) + "flat.rlm"));

    // Empties the table and toggles both switches off again, so what is found after loading can
    // only have come from the file.
    Click("btRippleLimitClearClick");
    Click("btRippleTestOnClick");
    Click("btShowRippleLimitClick");
    dialogs.fileAnswers.push_back(std::nullopt); // cancelled: nothing changes
    Click("btRippleLimitLoadClick");
    EXPECT_EQ(Ripple().SegmentCount(), 0);
    dialogs.fileAnswers.push_back(DataSubfolder("Limit", false) + "flat.rlm");
    Click("btRippleLimitLoadClick");
    EXPECT_TRUE(Trace().Settings().RippleTest);
    EXPECT_TRUE(Trace().Settings().ShowRippleLimit);
    // This switch was off when the file was saved, and it stays off.
    EXPECT_FALSE(Trace().Settings().ShowRippleFailSign);
    ASSERT_EQ(Ripple().SegmentCount(), 1);
    EXPECT_EQ(Ripple().GetRippleLimit(0), 0.5);
    // The load dialog proposes no extension, unlike the save dialog above.
    EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "");

    Click("btLimitAddClick");
    dialogs.fileAnswers.push_back("line");
    Click("btLimitSaveClick");
    EXPECT_EQ(dialogs.fileRequests.back().filters.front().pattern, "*.lim");
    EXPECT_TRUE(std::filesystem::exists(DataSubfolder("Limit", false) + "line.lim"));
}

// What the plot and the bus show of both tests: the verdicts, the failing
// points and each ripple band as last tested.
std::string Verdicts(const TMeasurement& trace)
{
    // Builds one comparable string. If segment 0 fails at point 100 alone, it starts "limit fail;
    // 0:100-100".
    std::string text = trace.LimitLine()->LimitLinePassed() ? "limit pass;" : "limit fail;";
    for (const FailSegment& f : trace.LimitLine()->FailSegments())
        text += " " + std::to_string(f.Segment) + ":" + std::to_string(f.First) + "-" + std::to_string(f.Last);
    text += trace.RippleLine()->RippleLinePassed() ? " ripple pass;" : " ripple fail;";
    for (const int32_t p : trace.RippleLine()->FailPoints())
        text += " " + std::to_string(p);
    // An untested band gives just a word, since its extremes carry no result.
    for (const RippleSegment& r : trace.RippleLine()->Segments())
        text += r.Tested ? " band " + std::to_string(r.Min) + ".." + std::to_string(r.Max) : " untested";
    return text;
}

// Restore Limit Table on a held sweep tests the restored table over the
// points shown at once: no pass comes that would.
TEST_F(LimitKeysTest, ARestoredTableGivesTheVerdictOfThePointsShownAtOnce)
{
    TRange& range = frm.ActiveChannel()->Range();
    // In dB the points lie at -20 and the middle one at about -6. A limit of -10 is thus broken in
    // the middle only and a limit of 0 nowhere; the ripple of about 14 dB breaks a band of 1 but
    // fits in one of 40.
    for (int i = 0; i < range.PointCount(); ++i)
        range.Point(i)->SParam[0] = TComplex(i == range.PointCount() / 2 ? 0.5 : 0.1, 0.0);
    // The points were written directly, without a sweep, so the trace has to be told to work out
    // its values again.
    Trace().Recalculate();
    const double first = Trace().StimulusAt(0);
    const double last = Trace().StimulusAt(range.PointCount() - 1);
    // An upper line and a ripple band that the point in the middle breaks,
    // or, set wide, does not.
    auto failing = [&](bool fails) {
        // The setters below address row 0, so both tables must be empty beforehand; otherwise the
        // click adds a further row and the old first one is edited.
        Click("btLimitAddClick");
        Limit().SetEndArgument(0, last);
        Limit().SetBegValue(0, fails ? -10 : 0);
        Limit().SetEndValue(0, fails ? -10 : 0);
        Limit().SetLimitType(0, kLimitMax);
        Click("btRippleLimitAddClick");
        Ripple().SetRippleBegArgument(0, first);
        Ripple().SetRippleEndArgument(0, last);
        Ripple().SetRippleLimit(0, fails ? 1 : 40);
        Ripple().SetRippleType(0, kRippleOn);
    };
    auto clear = [&] {
        Click("btLimitClearClick");
        Click("btRippleLimitClearClick");
    };
    auto restore = [&] {
        // Each answer is queued right before its own click, so the limit file and the ripple file
        // cannot be swapped.
        dialogs.fileAnswers.push_back(DataSubfolder("Limit", false) + "held.lim");
        Click("btLimitLoadClick");
        dialogs.fileAnswers.push_back(DataSubfolder("Limit", false) + "held.rlm");
        Click("btRippleLimitLoadClick");
    };
    // These clicks toggle, so they stand outside the loop: repeated for the second case, they
    // would switch the tests off.
    Click("btLimitTestOnClick");
    Click("btRippleTestOnClick");
    // The cases cover both directions: a failing verdict has to return over empty tables, and a
    // passing one over tables that fail.
    const struct Case {
        const char* what;
        bool saved;
        std::function<void()> between;
    } cases[] = {
        {"failing tables over cleared ones", true, clear},
        {"passing tables over failing ones", false,
         [&] {
             clear();
             failing(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        failing(c.saved);
        // Taken before saving, as the verdict that the restored files must bring back.
        const std::string saved = Verdicts(Trace());
        // Both cases use the same names, so the second saves over the files of the first.
        dialogs.fileAnswers.push_back("held");
        Click("btLimitSaveClick");
        dialogs.fileAnswers.push_back("held");
        Click("btRippleLimitSaveClick");
        c.between();
        // Without a real change in between, the final comparison would pass even if loading did
        // nothing.
        ASSERT_NE(Verdicts(Trace()), saved);
        restore();
        // Nothing sweeps or recalculates explicitly between the restore and this check, so the
        // verdict must come from loading itself.
        EXPECT_EQ(Verdicts(Trace()), saved);
    }
}

} // namespace
} // namespace zl
