#include "calibration/CalStream.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepBorrow.h"
#include "calibration/WaitSweep.h"

#include "display/LangModule.h"
#include "model/IniRegistry.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "tests/acquisition/ScannerFixture.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/model/HolePlanner.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/StandardResponses.h"
#include "platform/Errors.h"
#include "tests/support/TestEnv.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zl {
namespace {

// A connected scanner on a scripted link with one sweeping channel, and a
// calibrator that borrows it through the progress window of tests, whose
// loop time the test uses to answer the calibration sweep.
class CalibrationRunTest : public test::ScannerTest, public ICalibrationHost {
protected:
    CalibrationRunTest()
    {
        kits.DataModuleCreate();
        CalKitsModule = &kits;
        calibrator.DataModuleCreate();
        calibrator.Host = this;
        calibrator.OnChange = [this](TFObject*) { ++changes; };
    }
    ~CalibrationRunTest() override { CalKitsModule = nullptr; }

    void SetUp() override
    {
        ConnectLink();
        channel = AddRange(100, 300, 5);
        parked = AddRange(400, 500, 3, false);
        scanner->RebuildScanList();
        scanner->StartSweep(0);
        scanner->OnSweepDone = [this](TFObject*) { events.push_back("user done"); };
        link->TakeSent();
    }

    TRange* ActiveRange() override { return channel; }
    TScanner* Scanner() override { return scanner.get(); }
    ModalWait* WaitWindow() override { return &wait; }
    MainLoop* Loop() override { return &loop; }
    UiServices* Dialogs() override { return &ui; }

    // The range the scanner sweeps now (the calibration range during a run).
    TRange& Swept() const { return *scanner->ScanList().at(0).Range; }

    // `afterMs` into the next wait: `during` runs, then the swept range's
    // pass arrives with reflection `s11` (A/R) at every point.
    void AnswerSweep(TComplex s11, std::function<void()> during = {}, int64_t afterMs = 40)
    {
        loop.SingleShot(afterMs, [this, s11, during] {
            if (during)
                during();
            link->Reply(PassReplies(Swept(), [s11](int) { return Values{s11, 0.5, TComplex(1, 0)}; }));
        });
    }

    // The same with the readings of each point given by `values`.
    void AnswerSweep(std::function<Values(int)> values)
    {
        loop.SingleShot(40, [this, values] { link->Reply(PassReplies(Swept(), values)); });
    }

    // The channel sweeps `points` points from `lo` to `hi` MHz.
    void SetChannel(double lo, double hi, int points)
    {
        RangeParam p;
        TSegments s;
        channel->GetParams(p, s);
        p.MinFrequency = lo;
        p.MaxFrequency = hi;
        p.NPoints = points;
        channel->ApplyParams(true, s, p);
    }

    // Nothing held, nothing measured, in any slot.
    void ExpectNoStandards()
    {
        for (int type = 0; type < CalStdType::Count; ++type)
            for (int port = 0; port < kCalPorts; ++port) {
                SCOPED_TRACE(testing::Message() << "type " << type << " port " << port);
                EXPECT_FALSE(User().IsStandardStored(type, port));
                EXPECT_FALSE(User().Standards[static_cast<size_t>(type)][static_cast<size_t>(port)]);
                EXPECT_FALSE(User().IsStandardMeasured(type, port));
            }
    }

    // The user's sweep is back as it was before the run.
    void ExpectSweepRestored()
    {
        ASSERT_EQ(scanner->Members().size(), 2u);
        EXPECT_TRUE(channel->Enabled());
        EXPECT_FALSE(parked->Enabled());
        ASSERT_EQ(scanner->ScanList().size(), 1u);
        EXPECT_EQ(&Swept(), channel);
        EXPECT_EQ(scanner->CurrentItem(), 0);
        EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
        EXPECT_FALSE(TSweepHold::Held());
        events.clear();
        ASSERT_TRUE(scanner->OnSweepDone);
        scanner->OnSweepDone(scanner.get());
        EXPECT_EQ(events, std::vector<std::string>{"user done"});
    }

    TCalibr& User() { return calibrator.GetUserCalibration(); }

    test::FreshHome home;
    TCalKitsModule kits;
    IniRegistry registry;
    TCalibratorModule calibrator{&registry};
    ScriptedModalWait wait{loop};
    FakeUiServices ui;
    TRange* channel = nullptr;
    TRange* parked = nullptr;
    int changes = 0;
};

TEST_F(CalibrationRunTest, TheGaugeCountsThePointsOfEveryEnabledRange)
{
    scanner->OnSweepDone = nullptr;
    TRange* second = AddRange(600, 700, 401);
    RangeParam p;
    TSegments s;
    channel->GetParams(p, s);
    p.NPoints = 201;
    channel->ApplyParams(true, s, p);
    scanner->RebuildScanList();
    link->TakeSent();

    std::vector<std::pair<int, int>> seen;
    loop.SingleShot(30, [&] {
        // The first range half way: the gauge follows its last point index.
        std::vector<TCmdReply> replies;
        for (uint16_t i = 0; i <= 100; ++i)
            replies.push_back(MakePointReply(i, Plain(i)));
        link->Reply(replies);
    });
    loop.SingleShot(70, [&] { seen.emplace_back(wait.lastPosition, wait.lastMaximum); });
    loop.SingleShot(90, [&] {
        link->Reply(PassReplies(*channel, Plain));
        link->Reply(PassReplies(*second, Plain));
    });
    EXPECT_TRUE(TWaitSweep(*scanner, wait, loop).Execute("Calibration"));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{100, 602}}));
    EXPECT_EQ(wait.lastPosition, 602);
    EXPECT_EQ(wait.captions, std::vector<std::string>{"Calibration"});
}

TEST_F(CalibrationRunTest, EscGivingUpOrALostLinkStoresNothingAndRestoresEverything)
{
    enum class End { Esc, GivenUp, LinkLost };
    const std::pair<const char*, End> cases[] = {
        {"esc", End::Esc}, {"given up", End::GivenUp}, {"link lost", End::LinkLost}};
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        bool givenUp = false;
        if (end == End::Esc)
            wait.cancelAfterMs = 30;
        else if (end == End::GivenUp)
            loop.SingleShot(30, [&givenUp] { givenUp = TSweepHold::GiveUp(); });
        else
            loop.SingleShot(30, [this] { link->Fail(); });
        EXPECT_FALSE(calibrator.Calibrate(CalStdType::Open, -1, false));
        EXPECT_EQ(givenUp, end == End::GivenUp);
        EXPECT_FALSE(User().IsStandardMeasured(CalStdType::Open, 0));
        EXPECT_FALSE(User().Standards[CalStdType::Open][0]);
        if (end != End::LinkLost) {
            ExpectSweepRestored();
        } else {
            // Without the link nothing sweeps, but the ranges and the subscriber are back.
            EXPECT_EQ(scanner->Members().size(), 2u);
            EXPECT_TRUE(channel->Enabled());
            EXPECT_FALSE(TSweepHold::Held());
        }
    }
    EXPECT_EQ(changes, 3);
    // With nothing holding the sweep there is nothing to give up.
    EXPECT_FALSE(TSweepHold::GiveUp());
}

// The calibration's own sweep goes out at once, without the arm command of
// an external trigger and without waiting for a software trigger; the
// user's sweep waits for its trigger again afterwards.
TEST_F(CalibrationRunTest, AStandardIsMeasuredAtOnceWhateverTheTriggerSource)
{
    for (const uint8_t source : {kTriggerBus, kTriggerExternal}) {
        SCOPED_TRACE(static_cast<int>(source));
        scanner->SetTriggerSource(source);
        User().Clear();
        link->TakeSent();
        std::vector<TCmdRequest> sent;
        TCmdList swept;
        loop.SingleShot(40, [&] {
            sent = link->TakeSent();
            swept = scanner->ScanList().at(0).Commands;
            // The instrument answers only what it was sent.
            if (std::find(sent.begin(), sent.end(), swept.back()) != sent.end())
                link->Reply(PassReplies(Swept(), [](int) { return Values{TComplex(0.8, 0.1), 0.5, TComplex(1, 0)}; }));
        });
        EXPECT_TRUE(calibrator.Calibrate(CalStdType::Open, -1, false));
        EXPECT_TRUE(User().IsStandardMeasured(CalStdType::Open, 0));
        // After the stop's resync marker, the calibration range's records and nothing else.
        const auto marker = std::find_if(sent.rbegin(), sent.rend(),
                                         [](const TCmdRequest& r) { return r.Code() == CmdCode::Resync; });
        EXPECT_EQ(TCmdList(marker.base(), sent.end()), swept);

        EXPECT_EQ(scanner->TriggerSource(), source);
        EXPECT_EQ(scanner->TriggerMode(), kTriggerContinuous);
        EXPECT_EQ(scanner->Sweeping(), kSweepArmed);
        ASSERT_EQ(scanner->ScanList().size(), 1u);
        EXPECT_EQ(&Swept(), channel);
        EXPECT_FALSE(TSweepHold::Held());
    }
}

// The start-up check sweeps with the mirror IF in turn: a standard measured
// over it would keep the wrong readings, so none is.
TEST_F(CalibrationRunTest, NoStandardIsMeasuredWhileTheStartupCheckRuns)
{
    ASSERT_TRUE(calibrator.StartIfImageCheck());
    const TRange* check = &Swept();
    AnswerSweep(TComplex(0.8, 0.1));
    EXPECT_FALSE(calibrator.Calibrate(CalStdType::Open, -1, false));
    EXPECT_TRUE(wait.captions.empty());
    EXPECT_FALSE(User().IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_TRUE(calibrator.StartupCheckRunning());
    EXPECT_EQ(&Swept(), check);
    EXPECT_FALSE(channel->Enabled());
}

TEST_F(CalibrationRunTest, ARunInsideTheSettlingOfANewLinkEndsAtOnce)
{
    // The replies are processed only once the settling wait has ended, and
    // that wait cannot end while the run's own loop runs inside it.
    scanner->Disconnect();
    loop.SingleShot(100, [this] { calibrator.Calibrate(CalStdType::Open, -1, false); });
    const int64_t start = clock.SteadyMs();
    scanner->Connect();
    EXPECT_LT(clock.SteadyMs() - start, 10000);
    EXPECT_TRUE(wait.captions.empty());
    EXPECT_FALSE(User().IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_EQ(scanner->Members().size(), 2u);
    EXPECT_TRUE(channel->Enabled());
}

TEST_F(CalibrationRunTest, AStandardIsMeasuredOverACopyOfTheChannelWithoutUserCorrection)
{
    bool userCorrection = true;
    int parkedDuringRun = -1;
    AnswerSweep(TComplex(0.8, 0.1), [&] {
        userCorrection = Swept().UserCorrection;
        parkedDuringRun = channel->Enabled() ? 1 : 0;
        EXPECT_TRUE(TSweepHold::Held());
    });
    calibrator.Calibrate(CalStdType::Open, -1, false);

    EXPECT_FALSE(userCorrection);
    EXPECT_EQ(parkedDuringRun, 0);
    ASSERT_TRUE(User().IsStandardMeasured(CalStdType::Open, 0));
    const TRange& open = *User().Standards[CalStdType::Open][0];
    EXPECT_TRUE(open.SameParams(channel->Segments(), channel->Params()));
    ASSERT_EQ(open.PointCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(std::abs(open.Point(i)->SParam[0] - TComplex(0.8, 0.1)), 0.0, 1e-6);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(wait.captions, std::vector<std::string>{"Calibration"});
    ExpectSweepRestored();
    // The kit in use is remembered.
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "CalKitNumber"), "0");
}

// The corrections apply to what a point measured, before its fixture
// simulation: a standard keeps what was measured, whichever simulation the
// channel has on.
TEST_F(CalibrationRunTest, AStandardKeepsWhatWasMeasuredWhateverTheFixtureSimulation)
{
    const std::string line = home.DataFolder() + "line1ns.s2p";
    test::WriteNetwork(line, test::FrequencyGrid(0.3, 1300.0, 5.0), test::MatchedLine(1e-9));
    channel->SetZConvValue(0, 75);
    channel->LoadDeembeddingFile(0, line);
    channel->LoadEmbeddingFile(0, line);
    const struct Case {
        const char* name;
        bool zconv, deemb, emb;
    } cases[] = {{"port impedance", true, false, false},
                 {"de-embedding", false, true, false},
                 {"embedding", false, false, true},
                 {"all three", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        channel->SetZConversion(c.zconv);
        channel->SetDeembedding(0, c.deemb);
        channel->SetEmbedding(0, c.emb);
        AnswerSweep(TComplex(0.8, 0.1));
        calibrator.Calibrate(CalStdType::Open, -1, false);
        ASSERT_TRUE(User().IsStandardMeasured(CalStdType::Open, 0));
        const TRange& open = *User().Standards[CalStdType::Open][0];
        ASSERT_EQ(open.PointCount(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(std::abs(open.Point(i)->SParam[0] - TComplex(0.8, 0.1)), 0.0, 1e-6) << i;
            EXPECT_NEAR(std::abs(open.Point(i)->SParam[1] - TComplex(0.5, 0)), 0.0, 1e-6) << i;
        }
        ExpectSweepRestored();
    }
}

// A procedure that plans a channel anew over the same frequencies gives it
// back what it measured and what its fixture simulation made of that.
TEST_F(CalibrationRunTest, ABorrowGivesBackTheMeasuredAndTheSimulatedValues)
{
    channel->SetZConvValue(0, 75);
    channel->SetZConversion(true);
    link->Reply(PassReplies(*channel, Plain));
    std::vector<std::array<TComplex, 2>> measured, simulated;
    for (int i = 0; i < channel->PointCount(); ++i) {
        measured.push_back(channel->Point(i)->MeasuredSParam);
        simulated.push_back(channel->Point(i)->SParam);
    }
    ASSERT_GT(std::abs(simulated[0][0] - measured[0][0]), 0.1);
    {
        TSweepBorrow borrow(*scanner, SweepHolder::StandardMeasurement);
        RangeParam p;
        TSegments s;
        channel->GetParams(p, s);
        channel->ApplyParams(true, s, p);
        ASSERT_EQ(channel->Point(0)->MeasuredSParam[0], TComplex(kFreshPointValue, 0));
    }
    for (int i = 0; i < channel->PointCount(); ++i) {
        EXPECT_EQ(channel->Point(i)->MeasuredSParam, measured[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(channel->Point(i)->SParam, simulated[static_cast<size_t>(i)]) << i;
    }
}

// A procedure after which the channel's plan gains or loses a point: every
// point that stays at its frequency gets back what it measured there, and a
// point new to the plan waits for a pass. The channel's traces are told of
// a plan made meanwhile once, when the points hold what was given back; a
// channel not planned anew tells them nothing.
TEST_F(CalibrationRunTest, ABorrowGivesBackWhatEachPointMeasuredAtItsFrequency)
{
    // The channel's points at 100, 150, 200, 250 and 300 MHz; a hole of the
    // plan leaves one out.
    struct Case {
        const char* what;
        double holeBefore, holeAfter; // MHz, 0 for none, -1: not planned anew
    } cases[] = {{"a point lost", 0, 150},
                 {"a point gained", 250, 0},
                 {"one point for another", 150, 250},
                 {"the same points planned anew", 200, 200},
                 {"not planned anew", 200, -1}};
    // What the traces would read at each points change: each point's
    // frequency and whether it holds a measurement.
    std::vector<std::vector<std::pair<double, bool>>> told;
    channel->OnPointsChange = [&](TFObject*) {
        EXPECT_TRUE(channel->Busy());
        auto& points = told.emplace_back();
        for (int i = 0; i < channel->PointCount(); ++i)
            points.emplace_back(channel->Point(i)->Frequency, channel->Point(i)->HasReading);
    };
    const auto plan = [this](double hole) {
        test::HolePlanner holes(ActivePointPlanner(), hole - 1, hole + 1);
        ScopedPointPlanner use(hole > 0 ? &holes : PointPlanner);
        RangeParam p;
        TSegments s;
        channel->GetParams(p, s);
        channel->ApplyParams(true, s, p);
        return channel->PointCount();
    };
    channel->SetZConvValue(0, 75);
    channel->SetZConversion(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(plan(c.holeBefore), c.holeBefore > 0 ? 4 : 5);
        // Each point's reflection tells its frequency.
        link->Reply(PassReplies(*channel, [this](int i) {
            const double f = channel->Point(i)->Frequency;
            return Values{TComplex(f / 1000, -f / 2000), 0.5, TComplex(1, 0)};
        }));
        std::map<double, std::array<TComplex, 2>> measured, simulated;
        for (int i = 0; i < channel->PointCount(); ++i) {
            const TFPoint& p = *channel->Point(i);
            measured[p.Frequency] = p.MeasuredSParam;
            simulated[p.Frequency] = p.SParam;
        }
        {
            TSweepBorrow borrow(*scanner, SweepHolder::FrequencyOffsetAdjustment);
            told.clear();
            if (c.holeAfter >= 0) {
                ASSERT_EQ(plan(c.holeAfter), c.holeAfter > 0 ? 4 : 5);
            }
            EXPECT_TRUE(told.empty()) << "told while the channel was parked";
        }
        const double hole = c.holeAfter >= 0 ? c.holeAfter : c.holeBefore;
        ASSERT_EQ(channel->PointCount(), hole > 0 ? 4 : 5);
        std::vector<std::pair<double, bool>> givenBack;
        for (int i = 0; i < channel->PointCount(); ++i)
            givenBack.emplace_back(channel->Point(i)->Frequency, channel->Point(i)->HasReading);
        if (c.holeAfter < 0)
            EXPECT_TRUE(told.empty());
        else
            EXPECT_EQ(told, decltype(told){givenBack});
        EXPECT_FALSE(channel->PointsChangeHeld());
        for (int i = 0; i < channel->PointCount(); ++i) {
            const TFPoint& p = *channel->Point(i);
            SCOPED_TRACE(p.Frequency);
            if (p.Frequency == c.holeBefore && c.holeBefore != hole) {
                EXPECT_EQ(p.MeasuredSParam[0], TComplex(kFreshPointValue, 0));
                EXPECT_EQ(p.SParam[0], TComplex(kFreshPointValue, 0));
                EXPECT_FALSE(p.HasReading);
            } else {
                EXPECT_EQ(p.MeasuredSParam, measured.at(p.Frequency));
                EXPECT_EQ(p.SParam, simulated.at(p.Frequency));
                EXPECT_TRUE(p.HasReading);
            }
        }
    }
    channel->OnPointsChange = nullptr;
}

// Overlapping segments measure 150 and 200 MHz twice: after a procedure
// that lost the first point, each of them gets back its own measurement, in
// the order they were measured.
TEST_F(CalibrationRunTest, ABorrowGivesEqualFrequenciesBackInTheirOrder)
{
    RangeParam p;
    TSegments s;
    channel->GetParams(p, s);
    p.SweepMode = kSweepSegm;
    s = {Segment{100, 200, 3, 10000, 0, -10}, Segment{150, 250, 3, 10000, 0, -10}};
    channel->ApplyParams(true, s, p);
    ASSERT_EQ(channel->PointCount(), 6);
    link->Reply(PassReplies(*channel, [](int i) { return Values{TComplex(0.1 * (i + 1), 0), 0.5, TComplex(1, 0)}; }));
    std::vector<TComplex> measured;
    for (int i = 0; i < 6; ++i)
        measured.push_back(channel->Point(i)->MeasuredSParam[0]);
    {
        TSweepBorrow borrow(*scanner, SweepHolder::FrequencyOffsetAdjustment);
        test::HolePlanner holes(ActivePointPlanner(), 99, 101);
        ScopedPointPlanner use(&holes);
        channel->ApplyParams(true, s, p);
    }
    ASSERT_EQ(channel->PointCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(channel->Point(i)->MeasuredSParam[0], measured[static_cast<size_t>(i) + 1]) << i;
}

TEST_F(CalibrationRunTest, OnlyStandardsThePortsCanMeasureAreStoredWithOneTimePerRun)
{
    struct Case {
        int t0, t1;
        std::vector<std::pair<int, int>> measured; // (type, port)
    } cases[] = {
        {-1, CalStdType::Thru, {{CalStdType::Thru, 1}}},
        {CalStdType::Open, CalStdType::Thru, {{CalStdType::Thru, 1}, {CalStdType::Open, 0}}},
        {CalStdType::Thru, CalStdType::Load, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t0 * 10 + c.t1);
        User().Clear();
        AnswerSweep(TComplex(0.5, 0));
        calibrator.Calibrate(c.t0, c.t1, false);
        std::vector<std::pair<int, int>> measured;
        std::set<TDateTime> times;
        for (int type = 0; type < CalStdType::Count; ++type)
            for (int port = 0; port < kCalPorts; ++port)
                if (User().IsStandardMeasured(type, port)) {
                    measured.emplace_back(type, port);
                    times.insert(User().StandardTime[type][port]);
                }
        EXPECT_EQ(measured, c.measured);
        EXPECT_LE(times.size(), 1u);
        ExpectSweepRestored();
    }
}

TEST_F(CalibrationRunTest, ChangedPointsDropTheStandardsHeldAndTheyOutliveAReconnection)
{
    AnswerSweep(TComplex(-0.9, 0));
    calibrator.Calibrate(CalStdType::Short, -1, false);
    ASSERT_TRUE(User().IsStandardMeasured(CalStdType::Short, 0));

    // A reconnection rebuilds every range of the scanner; the standards are not among them.
    scanner->RebuildAllRanges();
    scanner->Disconnect();
    ConnectLink();
    ASSERT_TRUE(User().Standards[CalStdType::Short][0]);
    EXPECT_EQ(User().Standards[CalStdType::Short][0]->PointCount(), 5);
    EXPECT_NEAR(User().Standards[CalStdType::Short][0]->Point(4)->SParam[0].real(), -0.9, 1e-6);

    RangeParam p;
    TSegments s;
    channel->GetParams(p, s);
    p.NPoints = 7;
    channel->ApplyParams(true, s, p);
    AnswerSweep(TComplex(0.9, 0));
    calibrator.Calibrate(CalStdType::Open, -1, false);
    EXPECT_FALSE(User().IsStandardMeasured(CalStdType::Short, 0));
    EXPECT_FALSE(User().Standards[CalStdType::Short][0]);
    ASSERT_TRUE(User().IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_EQ(User().Standards[CalStdType::Open][0]->PointCount(), 7);
}

// A file recalled while an Open of another span is held: the Open goes, and
// the Thru measured next at the file's span is calibrated on its own points.
TEST_F(CalibrationRunTest, ARecalledCalibrationFileDropsTheStandardsHeld)
{
    const std::string good = home.DataFolder() + "thru.cal";
    const std::string mismatched = home.DataFolder() + "mismatched.cal";
    // A Thru response over 150 to 250 MHz in 11 points, saved; and the same
    // file with one point's frequency moved, whose terms fit no sweep.
    SetChannel(150, 250, 11);
    AnswerSweep(TComplex(0.1, 0));
    ASSERT_TRUE(calibrator.Calibrate(-1, CalStdType::Thru, false));
    ASSERT_FALSE(User().ComputeErrorTerms(0, 1, CalMethod::RespT, false));
    ASSERT_TRUE(calibrator.SaveUserCalibration(good));
    CalStreamContent content;
    ASSERT_EQ(DecodeCalStream(User().WriteCalStream(), content), CalStreamStatus::Accepted);
    content.Items[4].Stimulus += 1.0;
    const std::vector<uint8_t> moved = EncodeCalStream(content);
    test::WriteText(mismatched, std::string(moved.begin(), moved.end()));

    const struct Case {
        const std::string& path;
        CalReadResult result;
    } cases[] = {{good, CalReadResult::Loaded}, {mismatched, CalReadResult::NoMatchingTerms}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        calibrator.ClearUserCalibration();
        // An Open held over the whole band.
        SetChannel(0.3, 1300, 5);
        AnswerSweep(TComplex(0.8, 0.1));
        ASSERT_TRUE(calibrator.Calibrate(CalStdType::Open, -1, false));
        ASSERT_TRUE(User().IsStandardStored(CalStdType::Open, 0));

        changes = 0;
        EXPECT_EQ(calibrator.LoadUserCalibration(c.path), c.result);
        EXPECT_EQ(changes, 1);
        ExpectNoStandards();
        // Terms that fit no sweep bring no method either.
        const uint8_t thruMethod = c.result == CalReadResult::Loaded ? CalMethod::RespT : CalMethod::None;
        EXPECT_EQ(User().Method, (std::array<uint8_t, 2>{CalMethod::None, thruMethod}));
        EXPECT_EQ(User().Params.MinFrequency, 150.0);
        EXPECT_EQ(User().Params.NPoints, 11);

        // The Thru at the file's span, each point read differently, then
        // Response (Thru) Apply.
        SetChannel(150, 250, 11);
        auto thru = [](int i) { return std::polar(0.3 + 0.01 * i, -0.2 * i); };
        AnswerSweep([&thru](int i) { return Values{TComplex(0.1, 0), thru(i), TComplex(1, 0)}; });
        ASSERT_TRUE(calibrator.Calibrate(-1, CalStdType::Thru, false));
        ASSERT_FALSE(User().ComputeErrorTerms(0, 1, CalMethod::RespT, false));

        EXPECT_EQ(User().Method, (std::array<uint8_t, 2>{CalMethod::None, CalMethod::RespT}));
        ASSERT_TRUE(User().ErrorTerms);
        const TCalRange& terms = *User().ErrorTerms;
        ASSERT_EQ(terms.PointCount(), channel->PointCount());
        for (int i = 0; i < terms.PointCount(); ++i) {
            const TCalPoint* p = terms.CalPoint(i);
            const double mhz = channel->Point(i)->Frequency;
            SCOPED_TRACE(mhz);
            EXPECT_EQ(p->Frequency, mhz);
            const TComplex expected = thru(i) / ThruResponse(*kits.CurrentKit(), mhz * 1e6);
            EXPECT_LT(std::abs(p->TransmissionTracking[1] - expected), 1e-6 * std::abs(expected));
            EXPECT_EQ(p->ReflectionTracking[0], TComplex());
        }
        ExpectSweepRestored();
    }
}

// A file the reader refuses changes nothing: the standards held, their
// flags and the calibration in force stay.
TEST_F(CalibrationRunTest, ARefusedCalibrationFileKeepsTheStandardsHeld)
{
    const std::string path = home.DataFolder() + "refused.cal";
    SetChannel(150, 250, 11);
    AnswerSweep(TComplex(0.1, 0));
    ASSERT_TRUE(calibrator.Calibrate(-1, CalStdType::Thru, false));
    ASSERT_FALSE(User().ComputeErrorTerms(0, 1, CalMethod::RespT, false));
    const std::vector<uint8_t> stream = User().WriteCalStream();
    const std::string whole(stream.begin(), stream.end());
    const TCalRange* inForce = User().ErrorTerms.get();

    SetChannel(0.3, 1300, 5);
    AnswerSweep(TComplex(0.8, 0.1));
    ASSERT_TRUE(calibrator.Calibrate(CalStdType::Open, -1, false));
    const TRange* open = User().Standards[CalStdType::Open][0].get();
    ASSERT_TRUE(open);
    const std::array<uint8_t, 2> methods = User().Method;

    std::string damaged = whole;
    damaged[90] ^= 1;
    const std::pair<const char*, std::string> cases[] = {
        {"damaged", damaged},
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"not a calibration", "[Network analyzer]\nCalibrationData=\n"},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        test::WriteText(path, bytes);
        changes = 0;
        EXPECT_THROW(calibrator.LoadUserCalibration(path), FileError);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(User().IsStandardStored(CalStdType::Open, 0));
        EXPECT_EQ(User().Standards[CalStdType::Open][0].get(), open);
        EXPECT_TRUE(User().IsStandardMeasured(CalStdType::Open, 0));
        EXPECT_EQ(User().Params.MinFrequency, 0.3);
        EXPECT_EQ(User().Params.NPoints, 5);
        EXPECT_EQ(User().ErrorTerms.get(), inForce);
        EXPECT_EQ(User().Method, methods);
    }
}

TEST_F(CalibrationRunTest, AFactoryRunAdvisesTheKitAndMeasuresWithoutSystemCorrection)
{
    // Any kit but the recommended one asks; No ends the run before it starts.
    ui.messageAnswers = {MessageButton::No};
    calibrator.Calibrate(CalStdType::Open, -1, true);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "We recommend using \"Agil. 85032B -M-\" calibration kit.\nContinue the calibration?");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(wait.captions.empty());
    EXPECT_TRUE(calibrator.FactoryRun);

    // With the recommended kit nobody is asked; the switched-off system
    // correction is on after the run.
    kits.Kits->SetCurrentKit(TCalibratorModule::kFactoryKitIndex);
    calibrator.SetSystemCorrectionOff(true);
    changes = 0;
    bool offDuringRun = false;
    RangeParam during;
    AnswerSweep(TComplex(0.7, 0), [&] {
        offDuringRun = calibrator.SystemCorrectionOff();
        during = Swept().Params();
    });
    calibrator.Calibrate(-1, CalStdType::Thru, true);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(offDuringRun);
    EXPECT_FALSE(calibrator.SystemCorrectionOff());
    EXPECT_EQ(during.NPoints, TCalibratorModule::kFactoryPoints);
    EXPECT_EQ(during.CommonIFBW, TCalibratorModule::kFactoryIFBW);
    EXPECT_EQ(during.SweepMode, kSweepCalGrid);
    EXPECT_EQ(during.OutputPower, TCalibratorModule::kFactoryPower);
    EXPECT_TRUE(calibrator.GetFactoryCalibration().IsStandardMeasured(CalStdType::Thru, 1));
    EXPECT_FALSE(User().IsStandardMeasured(CalStdType::Thru, 1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "CalKitNumber"), "7");
    ExpectSweepRestored();
}

TEST_F(CalibrationRunTest, TheInfoTextIsTheUserMethodTagOfThePort)
{
    EXPECT_EQ(calibrator.CalibrationInfoText(0), "");
    User().Method = {CalMethod::Solt1, CalMethod::OnePath};
    EXPECT_EQ(calibrator.CalibrationInfoText(0), "F1");
    EXPECT_EQ(calibrator.CalibrationInfoText(1), "OP");
    EXPECT_EQ(calibrator.CalibrationInfoText(2), "");
    // With the correction off the points receive no calibration to name.
    calibrator.SetUserCorrectionOff(true);
    EXPECT_EQ(calibrator.CalibrationInfoText(0), "");
    EXPECT_EQ(calibrator.CalibrationInfoText(1), "");
    calibrator.SetUserCorrectionOff(false);
    EXPECT_EQ(calibrator.CalibrationInfoText(1), "OP");
}

} // namespace
} // namespace zl

namespace zl {
namespace {

TEST_F(CalibrationRunTest, NoFrequencyOffsetAdjustmentStartsWhileAProcedureHoldsTheSweep)
{
    channel->SetFOMState(true);
    channel->SetFOMAdjust(true);
    {
        TSweepBorrow borrow(*scanner, SweepHolder::PowerCalibration);
        calibrator.FrequencyOffsetAdjust(*channel);
        EXPECT_TRUE(wait.captions.empty());
        EXPECT_FALSE(calibrator.FomAdjustBusy());
    }
    // Free again it runs; Esc at once leaves the value as it was.
    channel->SetFOMAdjValue(0, 0.002);
    wait.cancelAfterMs = 0;
    calibrator.FrequencyOffsetAdjust(*channel);
    EXPECT_EQ(wait.captions, std::vector<std::string>{"Frequency Offset Adjust"});
    EXPECT_EQ(channel->Params().FOMAdjValue[0], 0.002);
    ExpectSweepRestored();
}

} // namespace
} // namespace zl
