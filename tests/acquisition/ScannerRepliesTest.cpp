#include "acquisition/Scanner.h"

#include "acquisition/FakeScannerCalibrator.h"
#include "model/FakeSweepServices.h"
#include "tests/acquisition/RecordCodes.h"
#include "tests/acquisition/ScannerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::Codes;

constexpr double kFail = std::numeric_limits<double>::quiet_NaN();

double Db(const TComplex& v)
{
    return 20 * std::log10(std::abs(v));
}

// A reply value whose level is `db` dB.
TComplex Level(double db)
{
    return std::polar(std::pow(10.0, db / 20), 0.3);
}

class ScannerRepliesTest : public test::ScannerTest {
protected:
    // One connected range, its sweep started.
    TRange* StartOne(double start = 100, double stop = 300, int points = 3)
    {
        TRange* range = AddRange(start, stop, points);
        ConnectLink();
        scanner->StartSweep(0);
        link->TakeSent();
        return range;
    }
};

TEST_F(ScannerRepliesTest, ZeroReadingsAreGuardedBeforeRatiosAndLevels)
{
    TRange* range = StartOne();
    // Point 0: receiver A reads 0 and B a real value; the reference is real too.
    link->Reply({MakePointReply(0, {TComplex(0, 0), TComplex(0.5, 0), TComplex(1, 0)})});
    const TFPoint& p = *range->Point(0);
    const TComplex guardedRef(1, 1e-9);
    EXPECT_NEAR(std::abs(p.SParam[0] - TComplex(1e-9, 1e-9) / guardedRef), 0, 1e-24);
    EXPECT_NEAR(std::abs(p.SParam[1] - TComplex(0.5, 1e-9) / guardedRef), 0, 1e-15);
    EXPECT_DOUBLE_EQ(p.AbsValue[0].real(), std::sqrt(2.0) * 1e-9);
    EXPECT_EQ(p.AbsValue[0].imag(), 0.0);
    EXPECT_EQ(scanner->LastIndex(), 0);

    // A reply of zeros only: levels of -176.99 dB, below where a pass's
    // maxima start; an index past the points is ignored.
    link->Reply({MakePointReply(1, {}), MakePointReply(3, {Level(5), Level(5), 1})});
    EXPECT_NEAR(Db(range->Point(1)->AbsValue[0]), -176.99, 0.005);
    EXPECT_NEAR(Db(range->Point(1)->AbsValue[1]), -176.99, 0.005);
    EXPECT_EQ(range->Point(1)->SParam[0], TComplex(1, 0));
    EXPECT_EQ(scanner->PassMaxA(), TScanner::kNoLevel);
    EXPECT_EQ(scanner->LastIndex(), 1);
    EXPECT_FALSE(scanner->Overload());

    // Bits that are no number leave the point as it was.
    link->Reply({MakePointReply(2, {TComplex(kFail, 0), 0.5, 1})});
    EXPECT_EQ(range->Point(2)->SParam[0], TComplex(kFreshPointValue, 0));
    EXPECT_EQ(range->Point(2)->AbsValue[1], TComplex(kFreshPointValue, 0));
}

TEST_F(ScannerRepliesTest, CorrectionsRunInTheirOrderOnTheirValues)
{
    const TComplex v0(0.5, 0.25), v1(0.25, -0.5), v2(1, 0.5);
    struct Case {
        bool userCorrection, fom;
        std::vector<std::string> calls;
        TComplex s11, s21, absA, ref;
    } cases[] = {
        // System correction on the ratios, the user's on a copy, the receivers' on the magnitudes.
        {true, false, {"system 0 1", "user 0 1", "receiver 0 2 1"}, 2.0 * v0 / v2 + 1.0, 2.0 * v1 / v2 + 1.0,
         0.25 * std::abs(v0), 0.25 * std::abs(v2)},
        // Without the user correction the range keeps the system-corrected ratios and the raw levels.
        {false, false, {"system 0 1", "user 0 1", "receiver 0 2 1"}, 2.0 * v0 / v2, 2.0 * v1 / v2, std::abs(v0),
         std::abs(v2)},
        // Frequency-offset mode: magnitudes instead of ratios, no system correction.
        {true, true, {"user 0 1", "receiver 0 2 1"}, std::abs(v0) + 1.0, std::abs(v1) + 1.0, 0.25 * std::abs(v0),
         0.25 * std::abs(v2)},
        {false, true, {"user 0 1", "receiver 0 2 1"}, std::abs(v0), std::abs(v1), std::abs(v0), std::abs(v2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.userCorrection) + std::to_string(c.fom));
        MakeScanner();
        FakeScannerCalibrator calibrator;
        ScopedScannerCalibrator installed(&calibrator);
        TRange* range = AddRange(100, 300, 3);
        range->SetFOMState(c.fom);
        range->SetUserCorrection(c.userCorrection);
        ConnectLink();
        scanner->StartSweep(0);
        calibrator.log.clear();

        link->Reply({MakePointReply(2, {v0, v1, v2})});
        EXPECT_EQ(calibrator.log, c.calls);
        const TFPoint& p = *range->Point(2);
        EXPECT_NEAR(std::abs(p.SParam[0] - c.s11), 0, 1e-12);
        EXPECT_NEAR(std::abs(p.SParam[1] - c.s21), 0, 1e-12);
        EXPECT_NEAR(std::abs(p.AbsValue[0] - c.absA), 0, 1e-12);
        EXPECT_NEAR(std::abs(p.RefValue - c.ref), 0, 1e-12);
    }
}

// A point keeps what the receivers read, averaged over the passes: when
// the corrections in force change, every point that holds a reading shows
// it corrected anew at once, with the range's own rule (a range with its
// user correction off keeps the factory correction alone), and nothing is
// measured anew. A point never measured stays fresh; a point whose value
// was stored directly keeps it.
TEST_F(ScannerRepliesTest, ThePointsShowTheirReadingsCorrectedAnewWhenTheCorrectionsChange)
{
    const TComplex v0(0.5, 0.25), v1(0.25, -0.5), v2(1, 0.5);
    for (const bool userCorrection : {true, false}) {
        SCOPED_TRACE(userCorrection);
        MakeScanner();
        auto calibrator = std::make_unique<FakeScannerCalibrator>();
        std::optional<ScopedScannerCalibrator> installed(std::in_place, calibrator.get());
        TRange* range = AddRange(100, 300, 4);
        range->SetUserCorrection(userCorrection);
        range->SetAverageFactor(4);
        range->SetAverageEnabled(true);
        ConnectLink();
        scanner->StartSweep(0);
        // Two passes over points 0 to 2, the second reading twice as high.
        for (const double k : {1.0, 2.0}) {
            std::vector<TCmdReply> pass;
            for (uint16_t i = 0; i < 3; ++i)
                pass.push_back(MakePointReply(i, {k * v0, k * v1, v2}));
            pass.push_back(MakeReply(CmdCode::EndOfPass));
            link->Reply(pass);
        }
        range->SetPointSParam(1, 2, TComplex(0.75, 0.125));
        const TFPoint& set = *range->Point(2);
        const auto setSParam = set.SParam;
        const auto setAbsValue = set.AbsValue;
        const TComplex setRefValue = set.RefValue;
        int pointsChanges = 0;
        range->OnPointsChange = [&](TFObject* sender) {
            EXPECT_EQ(sender, range);
            EXPECT_TRUE(range->Busy());
            ++pointsChanges;
        };
        link->TakeSent();

        installed.reset(); // no corrections in force
        scanner->CorrectionChanged();
        EXPECT_EQ(pointsChanges, 1);
        EXPECT_TRUE(link->TakeSent().empty()); // no pass started
        // The average of the readings, as read: 1.5 times the first.
        for (int i : {0, 1}) {
            const TFPoint& p = *range->Point(i);
            EXPECT_NEAR(std::abs(p.SParam[0] - 1.5 * v0 / v2), 0, 1e-12) << i;
            EXPECT_NEAR(std::abs(p.SParam[1] - 1.5 * v1 / v2), 0, 1e-12) << i;
            EXPECT_NEAR(std::abs(p.AbsValue[0] - 1.5 * std::abs(v0)), 0, 1e-12) << i;
            EXPECT_NEAR(std::abs(p.RefValue - std::abs(v2)), 0, 1e-12) << i;
        }
        EXPECT_EQ(set.SParam, setSParam);
        EXPECT_EQ(set.AbsValue, setAbsValue);
        EXPECT_EQ(set.RefValue, setRefValue);
        EXPECT_EQ(range->Point(3)->SParam[0], TComplex(kFreshPointValue, 0));

        // The calibrator back: the same average corrected as a pass would be.
        installed.emplace(calibrator.get());
        scanner->CorrectionChanged();
        EXPECT_EQ(pointsChanges, 2);
        const TFPoint& p = *range->Point(0);
        const TComplex system = 2.0 * 1.5 * v0 / v2;
        EXPECT_NEAR(std::abs(p.SParam[0] - (userCorrection ? system + 1.0 : system)), 0, 1e-12);
        EXPECT_NEAR(std::abs(p.AbsValue[0] - (userCorrection ? 0.25 : 1.0) * 1.5 * std::abs(v0)), 0, 1e-12);
        EXPECT_EQ(set.SParam, setSParam);
        EXPECT_TRUE(link->TakeSent().empty());
    }
}

TEST_F(ScannerRepliesTest, OverloadIsSetInAPassAndReleasedAfterAQuietOne)
{
    struct Pass {
        double a, b;        // highest levels of the pass, dB
        bool duringPass;    // indicated once the points are in
        bool afterPass;     // indicated after the end-of-pass reply
    } passes[] = {
        {-3, -20, false, false},
        {0.5, -20, true, true},
        {-1, -1, true, false}, // quiet: released at its end
        {-20, 0.3, true, true},
        {0.09, 0.05, true, false},
    };
    TRange* range = StartOne();
    int changesBefore = changes;
    bool indicated = false;
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.a);
        for (int i = 0; i < range->PointCount(); ++i)
            link->Push(MakePointReply(static_cast<uint16_t>(i), {Level(i == 1 ? pass.a : -40), Level(i == 2 ? pass.b : -40), 1}));
        link->Deliver();
        EXPECT_EQ(scanner->Overload(), pass.duringPass);
        link->Reply({MakeReply(CmdCode::EndOfPass)});
        EXPECT_EQ(scanner->Overload(), pass.afterPass);
        EXPECT_NEAR(scanner->LastPassMaxA(), Db(Level(pass.a)), 1e-5);
        EXPECT_EQ(scanner->PassMaxA(), TScanner::kNoLevel);
        // One change event when the indication is set, one when released.
        const int flips = (pass.duringPass != indicated) + (pass.afterPass != pass.duringPass);
        EXPECT_EQ(changes - changesBefore, flips);
        indicated = pass.afterPass;
        scanner->StartSweep(0);
        changesBefore = changes;
    }
}

TEST_F(ScannerRepliesTest, AveragingSweepsTheRangeKTimesBeforeSweepDone)
{
    TRange* range = AddRange(100, 300, 2);
    range->SetAverageEnabled(true);
    range->SetAverageFactor(3);
    ConnectLink();
    scanner->StartSweep(0);
    link->TakeSent();

    const double readings[] = {0.25, 0.5, 1.0, 2.0};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        link->Reply(PassReplies(*range, [&](int) { return Values{readings[k], 0.5, TComplex(1, 0.5)}; }));
        if (k < 2) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(link->TakeSent(), ItemCommands(0)); // the same range again
        } else {
            EXPECT_EQ(events, std::vector<std::string>{"done"});
            events.clear();
            scanner->StartSweep(0);
        }
    }
    // The running average of the ratio: (r1 + r2 + r3) / 3, then the next pass weighs 1/4.
    const TComplex ref(1, 0.5);
    const TComplex mean3 = (0.25 + 0.5 + 1.0) / 3 / ref;
    EXPECT_NEAR(std::abs(range->Point(1)->SParam[0] - (3.0 * mean3 + 2.0 / ref) / 4.0), 0, 1e-7);
}

TEST_F(ScannerRepliesTest, ThreeRangesRunInOrderToOneSweepDone)
{
    TRange* ranges[] = {AddRange(100, 200, 3), AddRange(300, 400, 4), AddRange(500, 600, 2)};
    ConnectLink();
    scanner->StartSweep(0);
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(scanner->CurrentItem(), item);
        EXPECT_EQ(link->TakeSent(), ItemCommands(item));
        EXPECT_TRUE(events.empty());
        link->Reply(PassReplies(*ranges[item], Plain));
        EXPECT_NE(ranges[item]->Point(ranges[item]->PointCount() - 1)->SParam[0], TComplex(kFreshPointValue, 0));
    }
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    EXPECT_EQ(scanner->Sweeping(), kSweepIdle);
    EXPECT_TRUE(link->sent.empty());
}

TEST_F(ScannerRepliesTest, EachBatchEndsWithOneDataEvent)
{
    TRange* range = StartOne(100, 300, 5);
    int arrivals = 0, points = 0;
    range->OnDataArrived = [&](TFObject* sender) {
        EXPECT_EQ(sender, scanner.get());
        ++arrivals;
    };
    range->OnPoint = [&](TFObject*) { ++points; };
    link->Reply({MakeReply(CmdCode::PllControl), MakeReply(CmdCode::Timing), MakePointReply(0, Plain(0)),
                 MakePointReply(1, Plain(1)), MakeTemperatureReply(45 * 4 + 1)});
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(points, 2);
    EXPECT_EQ(range->CurrentPoint, 1);
    EXPECT_EQ(scanner->GetTemperature(), 45.25);
    link->CloseLink();
    EXPECT_EQ(scanner->GetTemperature(), 0.0);
}

TEST_F(ScannerRepliesTest, RepliesFindNoRangeOutsideTheScanList)
{
    AddRange(100, 200, 3);
    TRange* second = AddRange(300, 400, 3);
    ConnectLink();
    scanner->StartSweep(1);
    // The list shrinks below the current item between batches.
    second->SetEnabled(false);
    scanner->RebuildScanList();
    ASSERT_EQ(scanner->CurrentItem(), 1);
    link->Reply({MakePointReply(0, Plain(0)), MakeReply(CmdCode::EndOfPass), MakeTemperatureReply(4 * 30)});
    EXPECT_EQ(second->Point(0)->SParam[0], TComplex(kFreshPointValue, 0));
    EXPECT_EQ(scanner->LastIndex(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(scanner->GetTemperature(), 30.0); // not tied to a range
}

TEST_F(ScannerRepliesTest, ABusyRangeDropsItsPointReplies)
{
    TRange* range = StartOne();
    // Replies decoded while the range's change events run (nested pumping).
    range->OnPointsChange = [&](TFObject*) { link->Reply({MakePointReply(2, Plain(2))}); };
    range->SetPoints(4);
    EXPECT_EQ(range->Point(2)->SParam[0], TComplex(kFreshPointValue, 0));
    EXPECT_EQ(range->CurrentPoint, 0);
    EXPECT_EQ(scanner->LastIndex(), 2);
    // Once the events are over the same reply is stored.
    link->Reply({MakePointReply(2, Plain(2))});
    EXPECT_EQ(range->CurrentPoint, 2);
}

TEST_F(ScannerRepliesTest, AStopOrDisconnectWhileDecodingDropsTheRestOfTheBatch)
{
    for (bool disconnect : {false, true}) {
        SCOPED_TRACE(disconnect);
        MakeScanner();
        TRange* range = StartOne();
        int arrivals = 0;
        range->OnDataArrived = [&](TFObject*) { ++arrivals; };
        range->OnPoint = [&](TFObject*) {
            if (range->CurrentPoint != 1)
                return;
            if (disconnect)
                scanner->Disconnect();
            else
                scanner->StopSweep();
        };
        link->Reply(PassReplies(*range, Plain));
        EXPECT_NE(range->Point(1)->SParam[0], TComplex(kFreshPointValue, 0));
        EXPECT_EQ(range->Point(2)->SParam[0], TComplex(kFreshPointValue, 0));
        EXPECT_EQ(scanner->Sweeping(), kSweepIdle);
        EXPECT_EQ(std::count(events.begin(), events.end(), "done"), 0);
        EXPECT_EQ(arrivals, disconnect ? 0 : 1);
        EXPECT_EQ(scanner->Connected(), !disconnect);
    }
}

class StepSweepTest : public ScannerRepliesTest {
protected:
    StepSweepTest() { range = AddRange(100, 300, 3); }

    void StartStepping()
    {
        ConnectLink();
        scanner->StartSweep(0);
        link->TakeSent();
        range->SetPowerMeterMode(true);
        ASSERT_TRUE(range->StepMode);
    }
    // The records that went out since the last look: a resync, then those of `point` only.
    void ExpectStepRecords(int point)
    {
        const std::vector<uint16_t> codes = Codes(link->TakeSent());
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), CmdCode::Resync);
        EXPECT_EQ(codes.back(), point);
        EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](uint16_t c) { return c < 0xFF00; }), 1);
    }

    TRange* range;
    FakeSweepServices meter;
    ScopedSweepServices installed{scanner.get(), &meter};
    std::vector<int> missed;
};

TEST_F(StepSweepTest, EachStepReadsTheMeterAndMovesOn)
{
    StartStepping();
    ExpectStepRecords(0);
    meter.readings = {-10.5, -11.0, -11.5};
    for (int point = 0; point < 3; ++point) {
        SCOPED_TRACE(point);
        // The replies to the control records of a step come in a batch of their own.
        link->Reply({MakeReply(CmdCode::PllControl), MakeReply(CmdCode::Timing)});
        EXPECT_TRUE(link->sent.empty());
        link->Reply({MakePointReply(static_cast<uint16_t>(point), Plain(point))});
        EXPECT_EQ(range->GetPointPowerLevel(point), -10.5 - 0.5 * point);
        if (point < 2) {
            EXPECT_EQ(range->StepPoint, point + 1);
            ExpectStepRecords(point + 1);
        }
    }
    EXPECT_EQ(meter.frequencies, (std::vector<double>{100e6, 200e6, 300e6}));
    // The last step ends the pass; the item is ready for point 0 again.
    EXPECT_EQ(range->StepPoint, 0);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    EXPECT_EQ(Codes(ItemCommands(0)).back(), 0);
}

// A step's point is processed when its reply is decoded and again after the
// meter's reading: it shows the fixture simulation of what it measured, once.
TEST_F(StepSweepTest, AStepShowsTheFixtureSimulationOfWhatItMeasured)
{
    range->SetZConvValue(0, 75);
    range->SetZConversion(true);
    StartStepping();
    meter.readings = {-10.0};
    link->Reply({MakePointReply(0, Plain(0))}); // S11 0.5 and S21 -0.5j
    const TFPoint& p = *range->Point(0);
    EXPECT_EQ(range->GetPointPowerLevel(0), -10.0);
    // Port 1 at 75 ohm: g = 0.2 and k = 2 sqrt(50 * 75) / 125.
    const double g = 0.2, k = 2 * std::sqrt(50.0 * 75.0) / 125.0;
    EXPECT_NEAR(std::abs(p.SParam[0] - (0.5 - g) / (1 - g * 0.5)), 0, 1e-6);
    EXPECT_NEAR(std::abs(p.SParam[1] - TComplex(0, -0.5) * k / (1 - g * 0.5)), 0, 1e-6);
}

TEST_F(StepSweepTest, SixFailedReadingsStopTheSweep)
{
    range->OnMissedPoints = [this](TFObject*, int count) { missed.push_back(count); };
    StartStepping();
    link->TakeSent();
    meter.readings = {kFail, kFail, kFail, kFail, kFail, kFail};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
        link->Reply({MakePointReply(0, Plain(0))});
        if (k < 5)
            ExpectStepRecords(0); // the same point again
    }
    EXPECT_EQ(missed, std::vector<int>{6});
    EXPECT_EQ(scanner->Sweeping(), kSweepIdle);
    EXPECT_EQ(range->StepPoint, 0);
    EXPECT_EQ(range->FailedReadings, 0);
    EXPECT_EQ(Codes(link->TakeSent()), std::vector<uint16_t>{CmdCode::Resync});
}

TEST_F(StepSweepTest, LeavingThePowerSweepReturnsToWholePasses)
{
    StartStepping();
    range->SetPowerMeterMode(false);
    EXPECT_EQ(meter.log.back(), "disconnect");
    const std::vector<uint16_t> codes = Codes(ItemCommands(0));
    EXPECT_EQ(codes.back(), CmdCode::EndOfPass);
    EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
    link->TakeSent();
    link->Reply(PassReplies(*range, Plain));
    EXPECT_EQ(events, std::vector<std::string>{"done"});
}

} // namespace
} // namespace zl
