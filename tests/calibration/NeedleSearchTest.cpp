/*
 * Tests the spur search at two levels: the needle finder and its number format on plain arrays,
 * then the whole search on a simulated instrument. In the second part the fixture is itself the
 * host of the search, so what the search asks of its window ends up in hostLog and each trace it
 * reads adds an entry to windows. Time moves only when the loop is pumped, which lets a test stop
 * between sweeps and look. The later tests follow the hold on the sweep: taken at start, kept
 * through pause and recalibration, and given back however the search ends.
 */
#include "calibration/NeedleSearch.h"

#include "calibration/CalKitsModule.h"

#include "acquisition/SynthPointPlanner.h"
#include "platform/NumberText.h"
#include "tests/calibration/ServiceFixture.h"
#include "tests/model/HolePlanner.h"
#include "tests/support/ScopedLanguage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <optional>

namespace zl {
namespace {

// The spike at 101.12 lies 0.12 from the first needle but only 0.07 from the second, so measuring
// from the latest needle would merge all three. The group of two reports the frequency and level
// of its larger member, 101.05 and 3.0.
TEST(FindNeedlesTest, GroupsFromTheFirstNeedleAndKeepsTheLargestDeviation)
{
    // A quiet sweep 0.01 MHz a point, with three spikes and one dip.
    std::vector<double> values(4000), stimuli(4000);
    // The alternating ±0.01 cancels out over the sweep but leaves it a small spread, so the spikes
    // stand out against noise and not against a perfectly flat line.
    for (size_t i = 0; i < values.size(); ++i) {
        stimuli[i] = 100 + 0.01 * static_cast<double>(i);
        values[i] = (i % 2 ? 0.01 : -0.01);
    }
    values[100] = 2.0;  // 101.00
    values[105] = 3.0;  // 101.05: joins the first
    values[112] = 2.5;  // 101.12: 0.12 from the first, a new group
    values[300] = -4.0; // 103.00: a dip
    TNeedleTest test;
    test.Signed = false;
    std::vector<TNeedleGroup> groups = FindNeedles(values, stimuli, test);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Count, 2);
    EXPECT_NEAR(groups[0].Frequency, 101.05, 1e-9);
    EXPECT_EQ(groups[0].Level, 3.0);
    EXPECT_EQ(groups[1].Count, 1);
    EXPECT_NEAR(groups[1].Frequency, 101.12, 1e-9);

    // Signed: the dip counts too, shown as its deviation from the mean.
    test.Signed = true;
    groups = FindNeedles(values, stimuli, test);
    ASSERT_EQ(groups.size(), 3u);
    // The expected level needs the mean of all values, spikes included: they shift it to 3.52 /
    // 4000, about 0.0009, so the dip's deviation is about -4.0009.
    double mean = 0;
    for (double v : values)
        mean += v / static_cast<double>(values.size());
    EXPECT_NEAR(groups[2].Level, -4.0 - mean, 0.001);
    EXPECT_LT(groups[2].Level, 0);

    // Skipped leading points are not tested.
    test.MissPoints = 200;
    // Skipping indices 0 to 199 drops the spikes at 100, 105 and 112. Signed is still on, so the
    // dip at 300 is the one group left.
    EXPECT_EQ(FindNeedles(values, stimuli, test).size(), 1u);
}

// Every value equals the mean, so nothing deviates, and the empty sweep has no mean at all. Both
// must come back as an empty list.
TEST(FindNeedlesTest, AFlatSweepHasNoNeedles)
{
    const std::vector<double> values(50, -3.0), stimuli(50, 1.0);
    EXPECT_TRUE(FindNeedles(values, stimuli, TNeedleTest{}).empty());
    EXPECT_TRUE(FindNeedles({}, {}, TNeedleTest{}).empty());
}

// Both limits apply together. 1234567.1234567 is first cut to twelve significant digits,
// 1234567.12346, and then padded to six decimals, which gives the final 0.
TEST(NeedleGridNumberTest, FixedWithSixDecimalsAndTwelveDigits)
{
    EXPECT_EQ(NeedleGridNumber(1285.0), "1285.000000");
    EXPECT_EQ(NeedleGridNumber(-0.25), "-0.250000");
    EXPECT_EQ(NeedleGridNumber(123456.123456789), "123456.123457");
    EXPECT_EQ(NeedleGridNumber(1234567.1234567), "1234567.123460");
}

// The spur search over the simulated instrument's transmission path (S21
// in dB read straight from the channel's points).
class NeedleSearchTest : public test::ServiceFixture, public INeedleSearchHost {
protected:
    NeedleSearchTest()
    {
        kits.DataModuleCreate();
        CalKitsModule = &kits;
        CalibratorModule = &calibrator;
    }
    // The globals point at members of the fixture, so they are cleared here, before those members
    // are destroyed, and the next test does not find stale pointers.
    ~NeedleSearchTest() override
    {
        CalibratorModule = nullptr;
        CalKitsModule = nullptr;
    }

    TScanner* Scanner() override { return scanner.get(); }
    void SetChannelLayout(int layout) override { hostLog.push_back("layout " + std::to_string(layout)); }
    TRange* ActiveRange() override { return channel; }
    void SetTraceFormat(int format) override { hostLog.push_back("format " + std::to_string(format)); }
    void SetupTrace(int measMode, int format, double scaleDiv, double refValue) override
    {
        hostLog.push_back("trace " + std::to_string(measMode) + " " + std::to_string(format) + " " +
                          FormatFloatShortest(scaleDiv) + " " + FormatFloatShortest(refValue));
    }
    // The window is logged on every read, so the size of windows counts the sweeps the search has
    // evaluated. The vectors are refilled from empty, and a magnitude of 0.1 becomes -20 dB.
    void ReadTrace(std::vector<double>& values, std::vector<double>& stimuli) override
    {
        windows.emplace_back(channel->Params().MinFrequency, channel->Params().MaxFrequency);
        values.clear();
        stimuli.clear();
        for (int i = 0; i < channel->PointCount(); ++i) {
            values.push_back(20 * std::log10(std::abs(channel->Point(i)->SParam[1])));
            stimuli.push_back(channel->Point(i)->Frequency);
        }
    }
    // The handler the scanner should get back once the search window closes. Its mark in events
    // tells the main window's sweeps from the search's own.
    TNotifyEvent MainSweepDone() override
    {
        return [this](TFObject*) { events.push_back("main done"); };
    }
    MainLoop& EventLoop() override { return loop; }

    // A stepped search of 10 sweeps of 401 points 15 kHz apart: 1240..1300 MHz in 6 MHz steps.
    // From 700 MHz: 100 sweeps.
    void SetUpStepped(double fmin = 1240)
    {
        // Prepare must come first: it restores the defaults, with random search and timed
        // recalibration both on, and would undo the settings below.
        search.Prepare();
        search.RandomSearch = false;
        search.UseTimerToCal = false;
        search.SetFMin(fmin);
        // The points lie half a filter width apart: 30000 Hz gives 15 kHz, and 400 intervals of it
        // make the 6 MHz step.
        search.SetFilter(30000);
        search.SetNPoints(401);
    }
    // Pumps in slices of 5 ms and returns when the search stops, is paused or the limit runs out.
    // Reaching the limit is no failure here, so callers check Running themselves.
    void RunUntilStopped(int limitMs = 60000)
    {
        for (int ms = 0; ms < limitMs && search.Running && !search.Paused; ms += 5)
            loop.PumpFor(5);
    }

    TCalKitsModule kits;
    TNeedleSearch search{*this};
    std::vector<std::string> hostLog;
    std::vector<std::pair<double, double>> windows;
};

TEST_F(NeedleSearchTest, OpeningShowsTheDefaultsOfOneLogMagnitudeChannel)
{
    // Marked before Prepare so that the last check of this test proves that opening the search
    // clears the user calibration.
    calibrator.GetUserCalibration().SetStandardMeasured(CalStdType::Open, 0, true);
    search.Prepare();
    EXPECT_EQ(hostLog, (std::vector<std::string>{"layout 0", "format 0"}));
    EXPECT_EQ(search.Range(), channel);
    const std::array<std::string, TNeedleSearch::FieldCount> fields = {"15.0", "1300.0", "3000", "10001", "20.0",
                                                                       "0.1", "0"};
    for (int f = 0; f < TNeedleSearch::FieldCount; ++f)
        EXPECT_EQ(search.FieldText(static_cast<TNeedleSearch::Field>(f)), fields[static_cast<size_t>(f)]);
    // 10000 intervals of 1.5 kHz.
    EXPECT_DOUBLE_EQ(search.Step, 15.0);
    // 1285 MHz of range in steps of 15 MHz is 85.67 steps. The count is rounded up so that the end
    // of the range is swept too.
    EXPECT_EQ(search.StepCount, 86);
    EXPECT_EQ(search.Panels[3], " Готов");
    EXPECT_TRUE(search.RandomSearch);
    EXPECT_TRUE(search.UseTimerToCal);
    EXPECT_EQ(search.SearchSource, TNeedleSearch::SourceS21);
    EXPECT_FALSE(calibrator.GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
}

TEST_F(NeedleSearchTest, SettingsKeepToTheirLimitsAndFieldsRefuseWhatIsNoNumber)
{
    search.Prepare();
    struct Case {
        TNeedleSearch::Field field;
        const char* typed;
        const char* shown;
    } cases[] = {
        {TNeedleSearch::FilterField, "2000", "3000"},
        {TNeedleSearch::FilterField, "20", "30"},
        {TNeedleSearch::FilterField, "100000", "30000"},
        {TNeedleSearch::FilterField, "6500", "10000"}, // a tie goes to the larger
        {TNeedleSearch::NPointsField, "1", "2"},
        {TNeedleSearch::NPointsField, "20000", "10001"},
        {TNeedleSearch::MissPointsField, "20000", "10001"},
        {TNeedleSearch::MissPointsField, "-5", "0"},
        {TNeedleSearch::FMinField, "0", "0.3"},
        {TNeedleSearch::FMaxField, "5000", "1300.0"},
        {TNeedleSearch::FMinField, "1,26", "1.3"},
        {TNeedleSearch::ClearanceField, "0.12345", "0.123"},
        {TNeedleSearch::NoiseRatioField, "-3", "-3.0"},
    };
    // The cases share one search and run in order, each on the settings left by those before. The
    // point count, for instance, is back at 10001 before 20000 skipped points are typed. A value
    // out of range is still accepted and moved to the limit, and a comma serves as the decimal
    // separator.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(search.CommitField(c.field, c.typed));
        EXPECT_EQ(search.FieldText(c.field), c.shown);
    }
    // Fewer points hold the skipped points down with them.
    search.SetMissPoints(500);
    search.SetNPoints(300);
    EXPECT_EQ(search.MissPoints, 300);
    // Unlike a value out of range, these are refused outright and the field keeps what it had.
    // "1e999" looks like a number but overflows a double.
    for (const char* typed : {"abc", "nan", "", "1e999"}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(search.CommitField(TNeedleSearch::FMaxField, typed));
        EXPECT_EQ(search.FieldText(TNeedleSearch::FMaxField), "1300.0");
    }
}

TEST_F(NeedleSearchTest, ASteppedSearchSweepsEveryStepOnceAndStopsByItself)
{
    SetUpStepped();
    search.StartClick();
    EXPECT_EQ(search.StartCaption, "Стоп");
    EXPECT_EQ(hostLog.back(), "trace 1 0 0.01 0");
    RunUntilStopped();
    EXPECT_FALSE(search.Running);
    ASSERT_EQ(windows.size(), 10u);
    // Neighbouring windows share an edge, so no frequency between 1240 and 1300 is left out: the
    // last one, k = 9, runs from 1294 to 1300.
    for (size_t k = 0; k < windows.size(); ++k) {
        EXPECT_NEAR(windows[k].first, 1240 + 6.0 * static_cast<double>(k), 1e-6) << k;
        EXPECT_NEAR(windows[k].second, 1246 + 6.0 * static_cast<double>(k), 1e-6) << k;
    }
    EXPECT_EQ(search.Panels[1], " Выполнено: 100%");
    EXPECT_EQ(search.Panels[3], " Стоп");
    EXPECT_EQ(search.StartCaption, "Старт");
    EXPECT_TRUE(search.Rows.empty());
}

TEST_F(NeedleSearchTest, NeedlesAndHolesGoIntoTheGrid)
{
    test::InstalledSynthPlan& synth = plan;
    // The hole planner is built on the planner already installed and takes its place only until
    // the end of this test. Its gap at 1270.1 to 1270.2 falls in the sixth window, 1240 + 5 * 6 =
    // 1270 to 1276.
    test::HolePlanner holes(synth.planner, 1270.1, 1270.2);
    ScopedPointPlanner useHoles(&holes);
    // 1241.5 lies in the first window, so the needle is found before the hole and gets row 1.
    instrument.Model()->Needles = {{1241.5, 3.0}};
    SetUpStepped();
    search.StartClick();
    RunUntilStopped();
    ASSERT_EQ(search.Rows.size(), 2u);
    const TNeedleSearch::Row needle = search.Rows[0];
    EXPECT_EQ(needle[0], "1");
    EXPECT_NEAR(std::stod(needle[1]), 3.0, 0.05);
    EXPECT_EQ(needle[2], "1241.500000");
    EXPECT_EQ(needle[3], "1240.000000");
    EXPECT_EQ(needle[4], "1246.000000");
    EXPECT_EQ(needle[5], "401");
    EXPECT_EQ(needle[6], "");
    EXPECT_EQ(needle[7], "1");
    // A hole row leaves level and frequency blank and fills column 6, where a needle row fills
    // column 7. Both give the window and its number of points.
    EXPECT_EQ(search.Rows[1], (TNeedleSearch::Row{"2", "", "", "1270.000000", "1276.000000", "401", "1", ""}));
    EXPECT_EQ(search.Panels[0], " Иголок: 1 Дырок: 1");
}

TEST_F(NeedleSearchTest, ARowIsSweptAgainOnlyWhileTheSearchIsStopped)
{
    instrument.Model()->Needles = {{701.5, 3.0}};
    SetUpStepped(700);
    search.StartClick();
    // Long enough for the first window, which holds the needle, and far too short for all 100, so
    // the row is selected while the search still runs.
    loop.PumpFor(200);
    ASSERT_TRUE(search.Running);
    ASSERT_EQ(search.Rows.size(), 1u);
    search.SelectRow(0);
    RunUntilStopped();
    // The stepped search went on through its own windows only.
    ASSERT_EQ(windows.size(), 100u);
    EXPECT_NEAR(windows.back().first, 1294, 1e-6);

    // The same selection now takes effect, because the search has stopped: it sweeps the row's own
    // window, 700 to 706, once more.
    search.SelectRow(0);
    loop.PumpFor(500);
    ASSERT_EQ(windows.size(), 101u);
    EXPECT_NEAR(windows.back().first, 700, 1e-6);
    EXPECT_NEAR(windows.back().second, 706, 1e-6);
    // Its findings are added; no further search sweep follows.
    EXPECT_EQ(search.Rows.size(), 2u);
    EXPECT_EQ(search.Rows[1][2], "701.500000");
    loop.PumpFor(500);
    EXPECT_EQ(windows.size(), 101u);
}

TEST_F(NeedleSearchTest, ARandomSearchNeverEndsByItself)
{
    search.Prepare();
    search.UseTimerToCal = false;
    search.SetFMin(1000);
    // Each window takes three draws: points, centre, span. The first three give a centre of 1000 +
    // 0.5 * 300 = 1150 and a span of 0.2 * 300 = 60. The next three give centre 1075 and span 300,
    // that is 925 to 1225, cut to start at 1000.
    std::deque<double> draws = {0.0, 0.5, 0.2, 0.001, 0.25, 1.0};
    search.Random = [&draws] {
        const double r = draws.empty() ? 0.5 : draws.front();
        if (!draws.empty())
            draws.pop_front();
        return r;
    };
    search.StartClick();
    // RunUntilStopped would pump to its limit here, since this search does not stop by itself, so
    // the loop ends at the fourth window instead.
    for (int ms = 0; ms < 60000 && windows.size() < 4; ms += 5)
        loop.PumpFor(5);
    ASSERT_GE(windows.size(), 4u);
    EXPECT_TRUE(search.Running);
    EXPECT_EQ(search.Panels[1], " Выполнено: 0%");
    // 21 points, centre 1150 and span 60.
    EXPECT_NEAR(windows[0].first, 1120, 1e-6);
    EXPECT_NEAR(windows[0].second, 1180, 1e-6);
    // A span beyond the window is cut at its ends.
    EXPECT_NEAR(windows[1].first, 1000, 1e-6);
    EXPECT_NEAR(windows[1].second, 1225, 1e-6);
    for (const auto& [start, stop] : windows) {
        EXPECT_GE(start, 1000 - 1e-9);
        EXPECT_LE(stop, 1300 + 1e-9);
    }
    search.StartClick();
    EXPECT_FALSE(search.Running);
}

// Two points make a single interval and the one skipped point uses it up, so the window cannot
// advance. The start must end at once with a step count of 0 and 0% done, without sweeping forever
// or dividing by the count.
TEST_F(NeedleSearchTest, AZeroStepEndsASteppedSearchAtOnce)
{
    SetUpStepped();
    search.SetNPoints(2);
    search.SetMissPoints(1);
    search.StartClick();
    EXPECT_FALSE(search.Running);
    EXPECT_EQ(search.StepCount, 0);
    EXPECT_EQ(search.Panels[1], " Выполнено: 0%");
    EXPECT_EQ(search.Panels[3], " Стоп");
}

TEST_F(NeedleSearchTest, PauseHoldsTheSearchAndGoesOnWithTheNextWindow)
{
    SetUpStepped(700);
    search.StartClick();
    loop.PumpFor(100);
    search.PauseClick();
    EXPECT_EQ(search.Panels[3], " Пауза");
    EXPECT_FALSE(search.TimerOn());
    // Both counts are taken while paused: the first must not move during the next 500 ms, and the
    // second must grow by exactly one on the click that resumes, before the loop is pumped again.
    const size_t swept = windows.size();
    const int step = search.StepIndex;
    loop.PumpFor(500);
    EXPECT_EQ(windows.size(), swept);
    search.PauseClick();
    EXPECT_EQ(search.StepIndex, step + 1);
    EXPECT_TRUE(search.TimerOn());
    RunUntilStopped();
    EXPECT_FALSE(search.Running);
}

TEST_F(NeedleSearchTest, ClosingGivesTheSweepBackToTheMainWindow)
{
    SetUpStepped();
    // Set after SetUpStepped, whose Prepare would clear it, so that finding it gone later proves
    // that closing drops the user calibration.
    calibrator.GetUserCalibration().SetStandardMeasured(CalStdType::Thru, 1, true);
    search.StartClick();
    loop.PumpFor(100);
    search.CloseClick();
    search.FormClose();
    EXPECT_FALSE(search.TimerOn());
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
    EXPECT_FALSE(calibrator.GetUserCalibration().IsStandardMeasured(CalStdType::Thru, 1));
    // Emptied so that the first event seen below comes from a sweep made after the close, which
    // must reach the main window's handler and no longer the search.
    events.clear();
    const size_t swept = windows.size();
    loop.PumpFor(500);
    EXPECT_EQ(windows.size(), swept);
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "main done");
}

TEST_F(NeedleSearchTest, TheFirstSecondRecalibratesWithTheStandardTheSourceNeeds)
{
    SetUpStepped(700);
    // SetUpStepped has switched both options off, so they are turned on again after it.
    search.RandomSearch = true;
    search.UseTimerToCal = true;
    // Sweeps of 30 points.
    search.Random = [] { return 0.001; };
    search.StartClick();
    // Just over one second, so that the one-second timer has fired and the recalibration has run.
    // The source is S21, a transmission, hence the Thru is measured and the Open stays untouched.
    loop.PumpFor(1100);
    EXPECT_EQ(search.Seconds >= 1, true);
    ASSERT_FALSE(wait.captions.empty());
    EXPECT_EQ(wait.captions.front(), "Calibration");
    EXPECT_TRUE(calibrator.GetUserCalibration().Standards[CalStdType::Thru][1]);
    EXPECT_FALSE(calibrator.GetUserCalibration().Standards[CalStdType::Open][0]);
    EXPECT_EQ(calibrator.GetUserCalibration().GetMethodTag(1), "RT");
    // The search goes on in its own window afterwards, the sweep still its own.
    loop.PumpFor(300);
    EXPECT_LT(channel->Params().NPoints, 3001);
    EXPECT_TRUE(search.Running);
    EXPECT_TRUE(scanner->Lent());
}

// While it runs (paused too) the search holds the sweep like every other
// procedure: a standard or a power calibration asked for meanwhile, as a
// client's ACQuire or the keys ask, is refused naming the spur search, in
// the interface's language, and the search sweeps on. It gives the sweep
// back when it stops: by Stop, by its last step, when its window closes,
// when it is freed with the program. Its sweeps over the active channel are
// the search's: none counts as a sweep of the user's.
TEST_F(NeedleSearchTest, WhileTheSearchRunsItHoldsTheSweep)
{
    // Runs a claim on the sweep and returns the refusal's text, or nullopt when the claim went
    // through. It also checks that the refusal names the spur search as holder.
    auto refusedFor = [this](const std::function<void()>& claim) -> std::optional<std::string> {
        try {
            claim();
        } catch (const SweepInUse& e) {
            EXPECT_EQ(e.Holder(), SweepHolder::SpurSearch);
            return std::string(e.what());
        }
        return std::nullopt;
    };
    const std::function<void()> standard = [this] { calibrator.Calibrate(CalStdType::Open, -1, false); };
    const std::function<void()> power = [this] { calibrator.PowerCalibration(); };

    SetUpStepped(700);
    EXPECT_FALSE(TSweepHold::Held());
    search.StartClick();
    ASSERT_TRUE(search.Running);
    EXPECT_EQ(TSweepHold::Holder(), SweepHolder::SpurSearch);
    EXPECT_EQ(refusedFor(standard), "The sweep is in use by the spur search");
    {
        const test::ScopedLanguage russian(false);
        EXPECT_EQ(refusedFor(power), "Развёртка занята поиском иголок");
    }
    // No wait window was opened, so the claims were turned down before any measuring began.
    EXPECT_TRUE(wait.captions.empty());
    EXPECT_FALSE(calibrator.GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
    search.PauseClick();
    EXPECT_EQ(refusedFor(standard), "The sweep is in use by the spur search");
    search.PauseClick();
    const size_t swept = windows.size();
    // Taken to compare two counters over the same 300 ms: the search's windows must grow while the
    // scanner's count of completed sweeps stands still.
    const uint64_t userSweeps = scanner->CompletedSweeps();
    loop.PumpFor(300);
    EXPECT_GT(windows.size(), swept);
    EXPECT_TRUE(scanner->Lent());
    EXPECT_EQ(scanner->CompletedSweeps(), userSweeps);

    search.StartClick(); // Stop
    EXPECT_FALSE(TSweepHold::Held());
    EXPECT_FALSE(scanner->Lent());
    // The very claim refused above now goes through and measures the Open, which shows that Stop
    // really freed the sweep.
    EXPECT_EQ(refusedFor(standard), std::nullopt);
    EXPECT_TRUE(calibrator.GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));

    // A stepped search that ends by itself.
    SetUpStepped();
    search.StartClick();
    EXPECT_TRUE(TSweepHold::Held());
    RunUntilStopped();
    EXPECT_FALSE(search.Running);
    EXPECT_FALSE(TSweepHold::Held());

    // The window closes while it runs.
    SetUpStepped(700);
    search.StartClick();
    search.CloseClick();
    search.FormClose();
    EXPECT_FALSE(TSweepHold::Held());
    EXPECT_FALSE(scanner->Lent());

    // The program ends while it runs.
    {
        // A second search in its own scope, left running on purpose: its destructor alone has to
        // give the hold back.
        TNeedleSearch other(*this);
        other.Prepare();
        other.StartClick();
        EXPECT_TRUE(TSweepHold::Held());
    }
    EXPECT_FALSE(TSweepHold::Held());
    EXPECT_EQ(refusedFor([] { const TSweepHold claim(SweepHolder::PowerCalibration); }), std::nullopt);
}

// A start asked for while something else holds the sweep (a standard
// being measured) is refused naming the holder, with nothing changed.
TEST_F(NeedleSearchTest, AStartWhileTheSweepIsHeldIsRefused)
{
    SetUpStepped(700);
    // Holds the sweep until the end of the test, as a standard being measured would.
    const TSweepHold standard(SweepHolder::StandardMeasurement);
    // Drops what Prepare logged, so that any entry found below would come from the refused start.
    hostLog.clear();
    try {
        search.StartClick();
        ADD_FAILURE() << "the search started under a standard measurement";
    } catch (const SweepInUse& e) {
        EXPECT_EQ(e.Holder(), SweepHolder::StandardMeasurement);
    }
    EXPECT_FALSE(search.Running);
    EXPECT_EQ(search.StartCaption, "Старт");
    EXPECT_FALSE(search.TimerOn());
    EXPECT_TRUE(hostLog.empty());
    EXPECT_EQ(scanner->OnSweepDone ? 1 : 0, 1);
    events.clear();
    // Calling the handler directly shows which one is installed: it must still be the user's,
    // since a refused start may not replace it.
    scanner->OnSweepDone(scanner.get());
    EXPECT_EQ(events, std::vector<std::string>{"user done"});
}

// ABORt gives the search up as it gives up every procedure: the search
// stops, the sweep is free at once, also when ABORt comes in the wait of
// its recalibration, which then ends first.
TEST_F(NeedleSearchTest, GivenUpTheSearchStopsAndGivesTheSweepBack)
{
    SetUpStepped(700);
    search.StartClick();
    loop.PumpFor(100);
    bool freed = false;
    ASSERT_TRUE(TSweepHold::GiveUp());
    // The callback is expected to run at once, because by then giving up has already released the
    // sweep.
    TSweepHold::WhenFree([&] { freed = true; });
    EXPECT_TRUE(freed);
    EXPECT_FALSE(search.Running);
    EXPECT_EQ(search.Panels[3], " Стоп");
    EXPECT_FALSE(search.TimerOn());

    SetUpStepped(700);
    search.RandomSearch = true;
    search.UseTimerToCal = true;
    search.Random = [] { return 0.001; };
    bool heldInTheWait = false;
    // Runs inside the wait of the recalibration. The hold must still be the search's own there,
    // and giving up from this depth has to unwind the wait first and then stop the search.
    wait.onNextExecute = [&] {
        heldInTheWait = TSweepHold::Holder() == SweepHolder::SpurSearch;
        TSweepHold::GiveUp();
    };
    search.StartClick();
    loop.PumpFor(1500);
    EXPECT_TRUE(heldInTheWait);
    EXPECT_EQ(wait.recursions, 0);
    EXPECT_FALSE(search.Running);
    EXPECT_FALSE(search.TimerOn());
    EXPECT_FALSE(TSweepHold::Held());
    // The calibration broken off in its wait must not leave the Thru marked as measured.
    EXPECT_FALSE(calibrator.GetUserCalibration().IsStandardMeasured(CalStdType::Thru, 1));
}

} // namespace
} // namespace zl
