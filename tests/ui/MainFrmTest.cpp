/*
 * Checks the main window's own logic on a manual loop with a recorded window and no scanner module
 * behind it. Instrument states are given by calling handlers such as ScannerLoading directly, and
 * results are read from what the window recorded. Time advances by pumping the loop, so a timer
 * can be checked to the millisecond. Tests that stop after FormCreate see the form before its
 * channels are shown; those that call Start also run the delayed start-up, where the window
 * subscribes to the other modules. Shutdown ends those subscriptions and takes effect once,
 * whichever path leads to it.
 */
#include "tests/ui/MainFrmFixture.h"

#include "acquisition/PowerCorrection.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/ViewProperties.h"
#include "model/CalRange.h"
#include "model/MeasureUnits.h"
#include "model/Range.h"
#include "traces/RangeView.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "ui/ModeTrimming.h"

#include <algorithm>

namespace zl {
namespace {

using test::MainFrmFixture;

// --- Start-up switches and mode trimming -------------------------------------

TEST(ModeTrimming, SwitchesPickWhatTheMainWindowKeeps)
{
    using C = TStatusCell;
    struct Case {
        std::vector<std::string> arguments;
        TProgramMode mode;
        std::map<std::string, int> removedKeys;
        std::vector<std::string> deletedMenuItems;
        std::vector<TStatusCell> hiddenCells;
    };
    // Both words together give service mode, where nothing is trimmed, and "/FactoryMode" shows
    // that a leading slash is accepted. With neither word recognised the window falls back to user
    // mode, which hides the most cells.
    const Case cases[] = {
        {{"EnableService", "FactoryMode"}, TProgramMode::Service, {}, {}, {}},
        {{"/FactoryMode"},
         TProgramMode::Factory,
         {{"bbMeasMode", 4}, {"bbService", 5}},
         {"miServiceEnd", "miSynthesizer", "miFactoryTest"},
         {C::SweepTime}},
        {{},
         TProgramMode::User,
         {{"bbMain", 1}, {"bbMeasMode", 4}},
         {"miService"},
         {C::Temperature, C::SweepTime, C::Serial}},
        // The words count only in their own letter case.
        {{"enableService", "factorymode"},
         TProgramMode::User,
         {{"bbMain", 1}, {"bbMeasMode", 4}},
         {"miService"},
         {C::Temperature, C::SweepTime, C::Serial}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("no switch") : c.arguments[0]);
        const ModeFlags flags = ParseModeFlags(c.arguments);
        EXPECT_EQ(ProgramModeOf(flags), c.mode);

        // Each case gets its own harness, because the constructor sets the flags before FormCreate
        // trims by them. At the end of the round the destructor puts the saved flags back and
        // clears the globals for the next case.
        test::MainFrmHarness created(flags);
        created.frm.FormCreate();
        const auto& view = created.view;
        EXPECT_EQ(view.removedKeys, c.removedKeys);
        EXPECT_EQ(view.deletedMenuItems, c.deletedMenuItems);
        for (int i = 0; i < kStatusCellCount; ++i) {
            const auto cell = static_cast<TStatusCell>(i);
            // Overload and EEPROM start hidden in every tested mode, so the table lists only the
            // cells that depend on the mode.
            const bool hidden = cell == C::Overload || cell == C::EEPROM ||
                                std::count(c.hiddenCells.begin(), c.hiddenCells.end(), cell);
            EXPECT_EQ(view.At(cell).visible, !hidden) << StatusCellName(cell);
        }
    }
}

class MainFrmCreate : public MainFrmFixture {};

TEST_F(MainFrmCreate, StatusBarStartsNotReadyWithZeroReadouts)
{
    frm.FormCreate();
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Not Ready");
    EXPECT_TRUE(view.At(TStatusCell::Ready).warning);
    EXPECT_EQ(view.At(TStatusCell::SweepTime).text, " 0.000 ms");
    EXPECT_EQ(view.At(TStatusCell::Temperature).text, " 0.000 °С");
    EXPECT_EQ(view.At(TStatusCell::Serial).text, "No 00000000");
    // No leading zeros are written: the harness clock's 14:05 on 9 March reads 14:5.
    EXPECT_EQ(view.At(TStatusCell::DataTime).text, "9.3.2026 14:5");
    EXPECT_EQ(frm.DateTimeText, "9.3.2026 14:5");
    EXPECT_GT(view.arranged, 0);
    // The print options and the time-domain units start as the form has them.
    EXPECT_EQ(frm.PrintColor, 2);
    EXPECT_TRUE(frm.PrintInverted && frm.PrintTime);
    EXPECT_EQ(frm.VelocityFactor, 1.0);
    EXPECT_EQ(frm.DistanceUnit, 0);
}

class MainFrmRussian : public MainFrmFixture {
protected:
    MainFrmRussian() : MainFrmFixture({}, false) {}
};

TEST_F(MainFrmRussian, TextsFollowTheLanguage)
{
    frm.FormCreate();
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Не готов");
    EXPECT_EQ(view.At(TStatusCell::SweepTime).text, " 0.000 мс");
    EXPECT_EQ(view.At(TStatusCell::Serial).text, "№ 00000000");
    frm.ScannerLoading(0);
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Загрузка");

    double value = 4.3392e8;
    unsigned index = 0;
    EXPECT_EQ(TMainFrm::FormatWithUnit(value, index, FrequencyUnits), "433.92 МГц");
    lang.UseEnglish = true;
    // FormatWithUnit takes the index by reference and reports the chosen unit in it. The value is
    // set again so that the second call starts from 4.3392e8 whatever the first left in it.
    value = 4.3392e8;
    EXPECT_EQ(TMainFrm::FormatWithUnit(value, index, FrequencyUnits), "433.92 MHz");
    EXPECT_EQ(index, 1u);
}

// --- Delayed start-up --------------------------------------------------------

class MainFrmStartup : public MainFrmFixture {};

TEST_F(MainFrmStartup, RunsOnce100msIntoTheLoop)
{
    frm.FormCreate();
    loop.PumpFor(TMainFrm::kDelayCreateViewMs - 1);
    EXPECT_FALSE(frm.DelayedStartupDone());
    loop.PumpFor(1);
    EXPECT_TRUE(frm.DelayedStartupDone());
    EXPECT_EQ(view.log.front(), "show bbMain");
    EXPECT_TRUE(view.channels[0].visible);
    EXPECT_EQ(view.channels[0].bounds, view.client);
    EXPECT_EQ(view.channels[0].color, kActiveChannelColor);
    EXPECT_FALSE(view.channels[1].visible);

    // A direct second call of the timer handler and a further second on the loop both have to
    // leave the log as it is, so the start-up neither repeats by itself nor can be repeated.
    const size_t logged = view.log.size();
    frm.DelayCreateViewTimer();
    loop.PumpFor(1000);
    EXPECT_EQ(view.log.size(), logged);
}

TEST_F(MainFrmStartup, AutoSaveFollowsTheLastSessionFile)
{
    Start();
    EXPECT_FALSE(frm.AutoSave);
    EXPECT_EQ(view.keySubCaptions["btAutoSave"], "OFF");
    EXPECT_FALSE(view.menuChecked["miAutosave"]);

    // The file has to exist before the second window starts, since AutoSave is settled during the
    // delayed start-up and the first window has already had its own. A bare section header is
    // enough content.
    WriteFileAtomic(DataSubfolder("State", true) + "Last.cfg", "[ScannerModule]\n");
    test::FakeMainFrmView secondView;
    TMainFrm second(loop);
    second.AttachView(&secondView);
    second.FormCreate();
    loop.PumpFor(TMainFrm::kDelayCreateViewMs);
    EXPECT_TRUE(second.AutoSave);
    EXPECT_EQ(second.SaveType, 1);
    EXPECT_EQ(secondView.keySubCaptions["btAutoSave"], "ON");
    EXPECT_TRUE(secondView.menuChecked["miAutosave"]);
}

TEST_F(MainFrmStartup, TheSplashClosesAtTheEnd)
{
    int closed = 0;
    frm.CloseIntroHandler = [&](TMainFrm* sender) {
        EXPECT_EQ(sender, &frm);
        // The flag is already set when the handler runs, so the splash closes only once the
        // start-up counts as done.
        EXPECT_TRUE(frm.DelayedStartupDone());
        ++closed;
    };
    Start();
    EXPECT_EQ(closed, 1);
}

// The application objects the main window subscribes to, reachable while it lives.
class MainFrmWithObjects : public MainFrmFixture {
protected:
    MainFrmWithObjects()
    {
        CalKitsModule = kits.get();
        CalibratorModule = calibrator.get();
        ViewProperties = viewProperties.get();
        SynthesizerZL2650 = synthesizer.get();
    }
    ~MainFrmWithObjects() override
    {
        // These objects are destroyed before the window in the base class, so the globals are
        // nulled first and no later lookup can find a freed object.
        SynthesizerZL2650 = nullptr;
        ViewProperties = nullptr;
        CalibratorModule = nullptr;
        CalKitsModule = nullptr;
    }
    FOwned<TCalKitsModule> kits = CreateOwned<TCalKitsModule>();
    FOwned<TCalibratorModule> calibrator = CreateOwned<TCalibratorModule>();
    FOwned<TViewProperties> viewProperties = CreateOwned<TViewProperties>(nullptr);
    FOwned<TSynthesizerZL2650> synthesizer = CreateOwned<TSynthesizerZL2650>(nullptr);
};

TEST_F(MainFrmWithObjects, SubscribesAtStartAndLetsGoAtShutdown)
{
    frm.FormCreate();
    EXPECT_FALSE(kits->OnChange || calibrator->OnChange || calibrator->OnFailureChange);
    loop.PumpFor(TMainFrm::kDelayCreateViewMs);
    EXPECT_TRUE(kits->OnChange && calibrator->OnChange && calibrator->OnFailureChange);
    EXPECT_TRUE(viewProperties->OnChange && synthesizer->OnChange);
    calibrator->SetUserCorrectionOff(true); // reaches the refresh and nothing breaks

    // Shutdown is called while the modules still live, so that the window can clear its handlers
    // in them.
    frm.Shutdown();
    EXPECT_FALSE(kits->OnChange || calibrator->OnChange || calibrator->OnFailureChange || viewProperties->OnChange);
}

// Service > Power Calibration with no sensor library: "Sensor State" reads
// the same before and after a press that cannot connect.
TEST_F(MainFrmWithObjects, SensorStateReadsNotReadyAtStartAndAfterAPress)
{
    TPowerMeter meter(loop);
    // The path lies in a folder that nothing here creates, so loading the library fails and the
    // meter stays idle.
    meter.SensorLibraryPath = home.Root() + "missing/librsnrpz.so";
    PowerMeter = &meter;
    Start();
    EXPECT_EQ(view.keySubCaptions["btStatusPowerMeter"], "Not Ready");
    const TKeySender sender{"btStatusPowerMeter", 0};
    frm.KeyHandlers().Click("btStatusPowerMeterClick")(&sender);
    EXPECT_EQ(meter.State(), TPowerMeter::kIdle);
    EXPECT_EQ(view.keySubCaptions["btStatusPowerMeter"], "Not Ready");
    // The meter is local to the test, so the window has to let go of it before the scope ends; the
    // harness destroys the window later than that.
    frm.Shutdown();
    PowerMeter = nullptr;
}

// Lets a test choose whether the power calibration counts as missing. Correction reports itself as
// on, and DacCodeForLevel leaves both codes as the caller passed them.
class FakePowerCorrection final : public IPowerCorrection {
public:
    bool PowerCorrectionOff() const override { return false; }
    bool IsPowerCalibrationMissing() const override { return missing; }
    void DacCodeForLevel(int&, int&, double, double) const override {}
    bool missing = false;
};

TEST_F(MainFrmWithObjects, FailureCellsShowWhatTheInstrumentLacks)
{
    struct Case {
        bool demo, factoryTerms, powerMissing;
        bool systemCell, powerCell;
    };
    // The system cell follows missing factory error terms, the power cell a missing power
    // calibration. In the second row the terms are there and the power calibration is not, so only
    // the power cell shows; in the last row both are lacking, yet demo mode keeps both cells
    // hidden.
    const Case cases[] = {
        {false, false, false, true, false},
        {false, true, true, false, true},
        {false, true, false, false, false},
        {true, false, true, false, false}, // the demo has nothing to lack
    };
    Start();
    FakePowerCorrection power;
    PowerCorrection = &power;
    TRange range(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo * 100 + c.factoryTerms * 10 + c.powerMissing);
        ModeFlags flags;
        flags.demo = c.demo;
        // The mode is changed after Start, so the refresh has to read the flags when the event
        // comes and not keep those from start-up. The harness restores them at the end.
        SetModeFlags(flags);
        power.missing = c.powerMissing;
        auto& factory = calibrator->GetFactoryCalibration();
        // The terms are built on the local range, while the calibrator outlives this test body.
        // The last row sets them to nullptr, so none are left when range goes; a row added at the
        // end has to keep that.
        factory.ErrorTerms = c.factoryTerms ? CreateOwned<TCalRange>(nullptr, range) : nullptr;
        // Both cells are hidden first, so one that is visible below was shown by this round's
        // event.
        view.SetCellVisible(TStatusCell::SystemCalFail, false);
        view.SetCellVisible(TStatusCell::PowerCalFail, false);
        Raise(calibrator->OnFailureChange, calibrator.get());
        EXPECT_EQ(view.At(TStatusCell::SystemCalFail).visible, c.systemCell);
        EXPECT_EQ(view.At(TStatusCell::PowerCalFail).visible, c.powerCell);
        if (c.systemCell) {
            EXPECT_EQ(view.At(TStatusCell::SystemCalFail).text, "System Cal Failure!");
        }
        if (c.powerCell) {
            EXPECT_EQ(view.At(TStatusCell::PowerCalFail).text, "Power Failure!");
        }
    }
    PowerCorrection = nullptr;
}

// --- Status bar --------------------------------------------------------------

class MainFrmStatus : public MainFrmFixture {};

TEST_F(MainFrmStatus, EveryLoadingReportEndsInAReadyStateSevenSecondsLater)
{
    Start();
    frm.ScannerLoading(0);
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Loading");
    EXPECT_TRUE(view.At(TStatusCell::Ready).warning); // the warning stays as it was
    loop.PumpFor(3000);
    frm.ScannerLoading(1);
    // The first report came at 0 ms and the second at 3000, so this stops 1 ms before the first
    // one's time is up. The later report does not extend the earlier one.
    loop.PumpFor(TMainFrm::kLoadingMs - 3000 - 1);
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Loading");
    loop.PumpFor(1);
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Not Ready");
    EXPECT_TRUE(view.At(TStatusCell::Ready).warning);
    // Both timers write the same words, so a marker is put in to make the second write, due 3000
    // ms after the first, visible.
    view.SetCellText(TStatusCell::Ready, "marker");
    loop.PumpFor(3000); // the second report's own timer
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Not Ready");
    EXPECT_EQ(loop.ActiveTimers(), 0u);
}

TEST_F(MainFrmStatus, NotReadyIsAWarning)
{
    Start();
    // The cell already warns after start-up, so the flag is cleared to show that ScannerNotReady
    // sets it itself.
    view.SetCellWarning(TStatusCell::Ready, false);
    const int arranged = view.arranged;
    frm.ScannerNotReady();
    EXPECT_EQ(view.At(TStatusCell::Ready).text, "Not Ready");
    EXPECT_TRUE(view.At(TStatusCell::Ready).warning);
    EXPECT_GT(view.arranged, arranged);
}

// --- Channels and layout -----------------------------------------------------

TEST(ChannelLayout, RectanglesOfEveryLayout)
{
    // The odd size shows where the spare pixel goes: 801 halves to 400, so the left window is 400
    // wide and the right one, from 400 to 801, is 401. Likewise 601 splits into 300 and 301.
    const TRect R{0, 0, 801, 601};
    struct Case {
        int layout;
        int limit;
        std::vector<TRect> rects;
    };
    const Case cases[] = {
        {0, 1, {{0, 0, 801, 601}}},
        {1, 2, {{0, 0, 801, 300}, {0, 300, 801, 601}}},
        {2, 2, {{0, 0, 400, 601}, {400, 0, 801, 601}}},
        {3, 3, {{0, 0, 801, 300}, {0, 300, 400, 601}, {400, 300, 801, 601}}},
        {4, 3, {{0, 0, 400, 601}, {400, 0, 801, 300}, {400, 300, 801, 601}}},
        {5, 4, {{0, 0, 400, 300}, {400, 0, 801, 300}, {0, 300, 400, 601}, {400, 300, 801, 601}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(ChannelLimitOf(c.layout), c.limit);
        const auto rects = ComputeViewRects(c.layout, R);
        for (size_t i = 0; i < c.rects.size(); ++i)
            EXPECT_EQ(rects[i], c.rects[i]) << "window " << i;
    }
    // Layout 6 gives the first window the whole area and -1 allows one channel, while the form's
    // setter clamps such numbers and turns 9 into 5.
    EXPECT_EQ(ComputeViewRects(6, R)[0], R);
    EXPECT_EQ(ChannelLimitOf(-1), 1);
}

class MainFrmChannels : public MainFrmFixture {
protected:
    void SetUp() override { Start(); }

    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const auto& c : view.channels)
            shown.push_back(c.visible);
        return shown;
    }
};

TEST_F(MainFrmChannels, TheLayoutLimitsTheCountAndTheCountTheActiveChannel)
{
    frm.SetChannelLayout(5);
    EXPECT_EQ(frm.ChannelCount, 1); // a larger layout does not raise the count
    EXPECT_EQ(view.channels[0].bounds, (TRect{0, 0, 320, 240}));
    frm.SetChannelCount(4);
    frm.SetActiveChannel(3);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true}));

    // Layout 1 holds two windows, so the count falls from 4 to 2 and the active index from 3 to 1,
    // the last one shown.
    frm.SetChannelLayout(1);
    EXPECT_EQ(frm.ChannelCount, 2);
    EXPECT_EQ(frm.ActiveViewIndex, 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(view.channels[0].bounds, (TRect{0, 0, 640, 240}));
    EXPECT_EQ(view.channels[1].bounds, (TRect{0, 240, 640, 480}));
    EXPECT_EQ(view.channels[3].bounds, (TRect{320, 240, 640, 480})); // hidden windows keep theirs
    EXPECT_EQ(view.checkedTags["bbChannelLayout"], 1);
    EXPECT_EQ(view.checkedTags["bbChannelCount"], 2);
    EXPECT_EQ(view.checkedTags["bbActiveChannel"], 1);
}

TEST_F(MainFrmChannels, SettersClampAndNeverFail)
{
    struct Case {
        int layout, count, active;
        int wantCount, wantActive;
    };
    const Case cases[] = {
        {3, 7, 0, 3, 0}, {3, 0, 0, 1, 0}, {2, 2, 5, 2, 1}, {2, 2, -1, 2, 0}, {9, 4, 3, 4, 3}, {-2, 4, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout * 100 + c.count * 10 + c.active);
        // The order matters, as each setter is bounded by the one before. In the last row layout
        // -2 becomes 0, which allows one channel, so a count of 4 ends at 1 and index 3 at 0. The
        // rows share one window and start from what the previous row left.
        frm.SetChannelLayout(c.layout);
        frm.SetChannelCount(c.count);
        frm.SetActiveChannel(c.active);
        EXPECT_EQ(frm.ChannelLayout, std::clamp(c.layout, 0, 5));
        EXPECT_EQ(frm.ChannelCount, c.wantCount);
        EXPECT_EQ(frm.ActiveViewIndex, c.wantActive);
    }
}

TEST_F(MainFrmChannels, OnlyTheActiveFrameIsLight)
{
    frm.SetChannelLayout(5);
    frm.SetChannelCount(3);
    frm.ViewMouseDown(2);
    EXPECT_EQ(view.log.back(), "focus");
    EXPECT_EQ(frm.ActiveViewIndex, 2);
    const TColor want[] = {kChannelColor, kChannelColor, kActiveChannelColor};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view.channels[static_cast<size_t>(i)].color, want[i]) << i;
    frm.ViewMouseDown(0);
    EXPECT_EQ(view.channels[0].color, kActiveChannelColor);
    EXPECT_EQ(view.channels[2].color, kChannelColor);
}

TEST_F(MainFrmChannels, ResizingTheGraphAreaLaysTheWindowsOut)
{
    frm.SetChannelLayout(2);
    frm.SetChannelCount(2);
    view.client = {0, 0, 801, 500};
    frm.GraphAreaResize();
    EXPECT_EQ(view.channels[0].bounds, (TRect{0, 0, 400, 500}));
    EXPECT_EQ(view.channels[1].bounds, (TRect{400, 0, 801, 500}));
}

TEST_F(MainFrmChannels, KeysSetTheValueAndReturnToTheChannelPage)
{
    frm.SetChannelLayout(5);
    frm.btChannelCountClick(3);
    EXPECT_EQ(frm.ChannelCount, 3);
    EXPECT_EQ(view.log.back(), "return bbChannelCount");
    frm.btActiveChannelClick(2);
    EXPECT_EQ(frm.ActiveViewIndex, 2);
    EXPECT_EQ(view.log.back(), "return bbActiveChannel");
    // Layout 0 holds a single window, so this key also brings the count down from 3 to 1.
    frm.btChannelLayoutClick(0);
    EXPECT_EQ(frm.ChannelCount, 1);
    EXPECT_EQ(view.log.back(), "return bbChannelLayout");
    frm.miAllocateChannelClick();
    EXPECT_EQ(view.log.back(), "show bbChannelLayout");
}

// The keys reach the model through the handlers registered under the key
// table's names; each resolves the active channel when it runs.
TEST_F(MainFrmChannels, StimulusKeysActOnTheActiveChannelAndFollowIt)
{
    auto press = [this](const char* handler, int tag) {
        const TKeySender sender{"", tag};
        frm.KeyHandlers().Click(handler)(&sender);
    };
    auto sub = [this](const char* key) { return view.keySubCaptions[key]; };
    // The model counts in MHz and the caption picks the unit: 0.3 is shown as 300 kHz and 1300 as
    // 1.3 GHz.
    EXPECT_EQ(sub("btStart"), "300 kHz");
    EXPECT_EQ(sub("btStop"), "1.3 GHz");

    frm.SetChannelLayout(2);
    frm.SetChannelCount(2);
    press("btActiveChannelClick", 1);
    frm.KeyHandlers().SetValue("btStartSetValue")(100.0);
    EXPECT_DOUBLE_EQ(frm.ChannelRange(1)->Params().MinFrequency, 100.0);
    EXPECT_DOUBLE_EQ(frm.ChannelRange(0)->Params().MinFrequency, 0.3);
    EXPECT_EQ(sub("btStart"), "100 MHz");
    // The span follows the new start: 1300 - 100 is 1200 MHz, shown as 1.2 GHz.
    EXPECT_EQ(sub("btSpan"), "1.2 GHz");
    double value = frm.KeyHandlers().GetValue("btStartGetValue")();
    frm.KeyHandlers().Increment("btStartIncrement")(value, 1);
    EXPECT_DOUBLE_EQ(value, 110.0);

    // A channel in the background changes no key; becoming active it shows its sweep.
    frm.ChannelRange(0)->SetStopFrequency(500.0);
    EXPECT_EQ(sub("btStop"), "1.3 GHz");
    press("btActiveChannelClick", 0);
    EXPECT_EQ(sub("btStart"), "300 kHz");
    EXPECT_EQ(sub("btStop"), "500 MHz");

    press("btSweepModeClick", kSweepPow);
    EXPECT_EQ(frm.ChannelRange(0)->Params().SweepMode, kSweepPow);
    EXPECT_EQ(frm.ChannelRange(1)->Params().SweepMode, kSweepLin);
    EXPECT_EQ(view.checkedTags["bbSweepMode"], kSweepPow);
    EXPECT_EQ(view.log.back(), "return bbSweepMode");
    EXPECT_EQ(sub("btStart"), "-55 dBm");
    EXPECT_EQ(view.keyEnabled["btFixedFreq"], true);

    // Run from a menu item, without a key, a choice sets nothing but still leaves its page.
    frm.KeyHandlers().Click("btIFBWClick")(nullptr);
    EXPECT_EQ(view.log.back(), "return bbIFBW");
    press("btIFBWClick", 300);
    EXPECT_EQ(frm.ChannelRange(0)->Params().CommonIFBW, 300);
    EXPECT_EQ(view.checkedTags["bbIFBW"], 300);
}

TEST_F(MainFrmChannels, GetViewReachesTheFourWindowsUntilTheShutdown)
{
    // True only for an AbortError with code 201. No exception gives false, and an exception of
    // another type escapes and fails the test.
    auto refused = [this](int index) {
        try {
            frm.GetView(index);
        } catch (const AbortError& e) {
            return e.code() == 201;
        }
        return false;
    };
    for (int i = 0; i < kChannelSlots; ++i) {
        SCOPED_TRACE(i);
        TRangeView* channel = frm.GetView(i);
        EXPECT_EQ(channel, view.windows[static_cast<size_t>(i)]); // each has its window on screen
        EXPECT_EQ(channel->Tag, i);
        EXPECT_EQ(&channel->Range(), frm.ChannelRange(i));
    }
    EXPECT_EQ(frm.ActiveView(), frm.GetView(0));
    EXPECT_TRUE(refused(-1));
    EXPECT_TRUE(refused(4));

    frm.Shutdown();
    for (int i = 0; i < kChannelSlots; ++i) {
        EXPECT_TRUE(refused(i)) << i;
        EXPECT_EQ(view.windows[static_cast<size_t>(i)], nullptr) << i; // freed before its channel
    }
}

// --- Function keys -----------------------------------------------------------

TEST_F(MainFrmChannels, FunctionKeysPressTheSoftKeyAtTheirPosition)
{
    // F1 stands for position 0 and F12 for 11. FormKeyDown takes the code by reference and sets it
    // to 0 once the key is used up, while a key it does not handle keeps its code.
    for (int f = 0; f < 12; ++f) {
        int key = kKeyF1 + f;
        EXPECT_TRUE(frm.FormKeyDown(key));
        EXPECT_EQ(key, 0);
    }
    EXPECT_EQ(view.pressedPositions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // The first two are the codes just outside F1 to F12, which catches a range check that is off
    // by one.
    for (int other : {kKeyF1 - 1, kKeyF12 + 1, 0x41, 0x0D}) {
        int key = other;
        EXPECT_FALSE(frm.FormKeyDown(key));
        EXPECT_EQ(key, other);
    }
    EXPECT_EQ(view.pressedPositions.size(), 12u);
}

// --- Shutdown ----------------------------------------------------------------

class MainFrmShutdown : public MainFrmFixture {};

TEST_F(MainFrmShutdown, RunsOnceWhicheverCallerComesFirst)
{
    using Call = void (*)(TMainFrm&);
    const std::pair<const char*, Call> callers[] = {
        {"close query", [](TMainFrm& f) { EXPECT_TRUE(f.FormCloseQuery()); }},
        {"session end", [](TMainFrm& f) { f.EndSession(); }},
        {"destroy", [](TMainFrm& f) { f.FormDestroy(); }},
        {"shutdown", [](TMainFrm& f) { f.Shutdown(); }},
    };
    for (const auto& [name, first] : callers) {
        SCOPED_TRACE(name);
        // A shutdown cannot be undone, so each caller gets a window of its own. The view is
        // declared first and so outlives the form that points at it.
        test::FakeMainFrmView v;
        TMainFrm f(loop);
        f.AttachView(&v);
        f.FormCreate();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        f.ScannerReady(); // the clock runs
        f.ScannerLoading(0);
        // The two timers are the clock and the loading report. FormCreate was not called on the
        // harness's own window, so it adds none.
        EXPECT_EQ(loop.ActiveTimers(), 2u);

        first(f);
        EXPECT_TRUE(f.ShutdownDone);
        EXPECT_EQ(loop.ActiveTimers(), 0u);
        // Nothing is attached any more: a resize lays nothing out.
        v.client = {0, 0, 10, 10};
        f.FormResize();
        EXPECT_EQ(v.channels[0].bounds, (TRect{0, 0, 640, 480}));
        for (const auto& [other, call] : callers)
            call(f);
        // Ten seconds is longer than the loading time, and a clock still running would have
        // recorded a gauge value by then.
        loop.PumpFor(10000);
        EXPECT_EQ(v.progress, std::vector<int>{});
    }
}

TEST_F(MainFrmShutdown, NothingStartsAfterAShutdownBeforeTheDelayedStartup)
{
    int ready = 0;
    frm.OnChannelsReady = [&] { ++ready; };
    frm.FormCreate();
    // The session ends before the start-up delay is over, so the pending timer has to be
    // cancelled; the pump then runs well past the moment it was due.
    frm.EndSession();
    loop.PumpFor(1000);
    EXPECT_FALSE(frm.DelayedStartupDone());
    EXPECT_EQ(loop.ActiveTimers(), 0u);
    EXPECT_EQ(ready, 0);
}

// Outside programs reach the channels from the end of the delayed start-up
// to the beginning of the shutdown, and only then.
TEST_F(MainFrmShutdown, TheChannelsAreAnnouncedOnceAndWithdrawnWhileTheyStillExist)
{
    std::vector<std::string> events;
    frm.OnChannelsReady = [&] {
        events.push_back("ready");
        // The last of the four views can be reached from within the handler, so the channels are
        // complete before they are announced.
        EXPECT_NE(frm.GetView(3), nullptr);
    };
    frm.OnShutdownBegin = [&] {
        events.push_back("shutdown");
        EXPECT_NE(frm.GetView(0), nullptr);
        // The exception has to be swallowed inside Shutdown, which still finishes its work:
        // GetView refuses afterwards.
        throw std::runtime_error("a failing subscriber stops nothing");
    };
    Start();
    frm.DelayCreateViewTimer();
    EXPECT_EQ(events, (std::vector<std::string>{"ready"}));
    frm.Shutdown();
    frm.FormDestroy();
    EXPECT_EQ(events, (std::vector<std::string>{"ready", "shutdown"}));
    EXPECT_THROW(frm.GetView(0), AbortError);
}

} // namespace
} // namespace zl
