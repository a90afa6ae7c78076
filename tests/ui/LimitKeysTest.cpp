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
#include <string>
#include <vector>

namespace zl {
namespace {

// A grid as the keys leave it: the trace it shows, its current row and
// what it was asked to do.
struct FakeLimitGrid final : ILimitTableView {
    void SetMeasurement(TMeasurement* t) override
    {
        trace = t;
        ++refreshes;
    }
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
        TraceParts = &parts;
        MainWindowServices = &frm;
        view.limitTables = {&limitGrid, &rippleGrid};
        frm.Ui = &dialogs;
        Start();
    }
    ~LimitKeysTest() override
    {
        frm.Shutdown();
        MainWindowServices = nullptr;
        TraceParts = nullptr;
    }

    TMeasurement& Trace() { return *frm.ActiveChannel()->Measurements().GetActiveMeasurement(); }
    TLimitLine& Limit() { return *Trace().LimitLine(); }
    TRippleLine& Ripple() { return *Trace().RippleLine(); }
    void Click(const std::string& handler) { frm.KeyHandlers().Click(handler)(nullptr); }
    std::string Sub(const std::string& key) { return view.keySubCaptions[key]; }

    ITracePartsFactory parts;
    FakeLimitGrid limitGrid, rippleGrid;
    FakeUiServices dialogs;
};

TEST_F(LimitKeysTest, SwitchesToggleAndTheirTextsAreMirroredOnTheAnalysisPage)
{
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
    frm.KeyHandlers().SetValue("btLimitStimulusOfsSetValue")(1.5);
    frm.KeyHandlers().SetValue("btLimitResponseOfsSetValue")(-3);
    EXPECT_EQ(Limit().RelativeArgument(), 1.5);
    EXPECT_EQ(frm.KeyHandlers().GetValue("btLimitResponseOfsGetValue")(), -3);
    EXPECT_EQ(Sub("btLimitStimulusOfs"), " 1.500000 MHz");
    EXPECT_EQ(Sub("btLimitResponseOfs"), "-3.0000 dB");
}

TEST_F(LimitKeysTest, TableKeysActOnTheCurrentRowAndHandTheKeyboardToTheGrid)
{
    Click("btLimitAddClick");
    ASSERT_EQ(Limit().SegmentCount(), 1);
    EXPECT_EQ(Limit().GetBegArgument(0), Trace().StimulusAt(0));
    Limit().SetEndArgument(0, 500);
    Click("btLimitAddClick");
    ASSERT_EQ(Limit().SegmentCount(), 2);
    EXPECT_EQ(Limit().GetEndArgument(1), 500);
    EXPECT_EQ(limitGrid.trace, &Trace());
    EXPECT_EQ(limitGrid.log, (std::vector<std::string>{"focus", "focus"}));

    // Delete is enabled while the current row is a segment.
    limitGrid.current = 2;
    Limit().SetLimitType(0, kLimitMax);
    EXPECT_FALSE(view.keyEnabled["btLimitDelete"]);
    limitGrid.current = 1;
    Click("btLimitDeleteClick");
    EXPECT_EQ(Limit().SegmentCount(), 1);
    EXPECT_FALSE(view.keyEnabled["btLimitDelete"]); // the row is blank now
    limitGrid.current = 0;
    Limit().SetLimitType(0, kLimitMin);
    EXPECT_TRUE(view.keyEnabled["btLimitDelete"]);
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
    EXPECT_EQ(rippleGrid.log.size(), 4u);

    frm.KeyHandlers().PageEvent("bbLimitEditShow")();
    frm.KeyHandlers().PageEvent("bbRippleLimitEditShow")();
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
    dialogs.fileAnswers.push_back("flat");
    Click("btRippleLimitSaveClick");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& save = dialogs.fileRequests[0];
    EXPECT_EQ(save.folder, DataSubfolder("Limit", false));
    EXPECT_EQ(save.defaultExtension, ".rlm");
    EXPECT_EQ(save.filters.front().pattern, "*.rlm");
    EXPECT_TRUE(std::filesystem::exists(DataSubfolder("Limit", false) + "flat.rlm"));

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
    EXPECT_FALSE(Trace().Settings().ShowRippleFailSign);
    ASSERT_EQ(Ripple().SegmentCount(), 1);
    EXPECT_EQ(Ripple().GetRippleLimit(0), 0.5);
    EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "");

    Click("btLimitAddClick");
    dialogs.fileAnswers.push_back("line");
    Click("btLimitSaveClick");
    EXPECT_EQ(dialogs.fileRequests.back().filters.front().pattern, "*.lim");
    EXPECT_TRUE(std::filesystem::exists(DataSubfolder("Limit", false) + "line.lim"));
}

} // namespace
} // namespace zl
