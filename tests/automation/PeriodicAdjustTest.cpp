#include "automation/SweepWaits.h"
#include "calibration/CalibratorModule.h"
#include "model/FPoint.h"
#include "model/PointPlanner.h"
#include "model/Range.h"
#include "tests/automation/ScriptedInstrumentFixture.h"
#include "tests/model/HolePlanner.h"
#include "ui/MainFrm.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zl::test {
namespace {

// Channel 1 in frequency-offset mode with its automatic adjustment every 3 s.
class PeriodicAdjustTest : public ScriptedInstrumentTest {
protected:
    static constexpr uint8_t kEvery3s = 0;

    PeriodicAdjustTest()
    {
        PassTheStartUpCheck();
        TRange& range = Channel(0);
        range.SetIFBandwidth(30000); // an adjustment of two sweeps
        range.SetFOMState(true);
        range.SetFOMAdjust(true);
        range.SetFOMAdjPeriod(kEvery3s);
        range.SetFOMAutoAdjust(true);
    }
};

TEST_F(PeriodicAdjustTest, AnAdjustmentDueAtThePassEndIsPartOfASingleSweepWhichEnds)
{
    for (const uint8_t source : {kTriggerInternal, kTriggerBus}) {
        SCOPED_TRACE(source == kTriggerBus ? "SINGle under the bus trigger" : "INITiate under the internal trigger");
        Scanner().SetTriggerMode(kTriggerHold);
        Scanner().SetTriggerSource(source);
        Channel(0).SetFOMAdjValue(0, 0.0);
        Answer(35); // a pass of 201 points in about 7 s
        const uint64_t before = Scanner().CompletedSweeps();
        wait.adjustments.clear();
        ExpectOk(Call("SCPI/INITiate1", "IMMediate"));
        std::vector<TAutoReply> single;
        if (source == kTriggerBus)
            Start(kSequence, "SINGle", single);

        // One pass, the adjustment it made due, and the end of the sweep.
        ASSERT_TRUE(PumpUntil([&] { return Scanner().TriggerMode() == kTriggerHold; }, 60000));
        EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
        EXPECT_EQ(Scanner().CompletedSweeps(), before + 1);
        EXPECT_EQ(instrument->PassesOf(&Channel(0)), 1);
        EXPECT_EQ(wait.adjustments.size(), 1u);
        if (source == kTriggerBus) {
            ASSERT_EQ(single.size(), 1u);
            EXPECT_TRUE(single[0].Ok()) << single[0].errorText;
        }
        EXPECT_EQ(SweepWaitCount(), 0u);
        // The pass's data stay, in the channel and in what its traces
        // compute from it anew, though the channel is planned anew with the
        // value the adjustment found.
        EXPECT_NE(Channel(0).Params().FOMAdjValue[0], 0.0);
        for (int i = 0; i < Channel(0).PointCount(); ++i)
            EXPECT_NE(Channel(0).Point(i)->SParam[0].real(), kFreshPointValue) << "point " << i;
        ExpectOk(Set("SCPI/CALCulate1/SELected/CORRection/EDELay", "TIME", source == kTriggerBus ? 2e-9 : 1e-9));
        const std::vector<double> data = Value<std::vector<double>>("SCPI/CALCulate1/SELected/DATA", "SDATa");
        ASSERT_EQ(data.size(), 2u * 201);
        for (size_t i = 0; i < data.size(); i += 2)
            EXPECT_GT(std::hypot(data[i], data[i + 1]), 1e-3) << "point " << i / 2;

        // Held: nothing more is swept or adjusted, and the instrument can be initiated again.
        PumpFor(20000);
        EXPECT_EQ(instrument->PassesOf(&Channel(0)), 1);
        EXPECT_EQ(wait.adjustments.size(), 1u);
        ExpectOk(Call("SCPI/INITiate1", "IMMediate"));
        Scanner().SetTriggerMode(kTriggerHold);
        instrument.reset();
    }
}

// The instrument's planner, but for one stimulus that an adjustment in
// force takes out of reach.
class OutOfReachWhenAdjusted final : public test::ForwardingPlanner {
public:
    OutOfReachWhenAdjusted(IPointPlanner& inner, double mhz) : ForwardingPlanner(inner), mhz_(mhz) {}
    bool PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        if (std::fabs(f - mhz_) < 1e-6 && range.GetFOMAdjValueForPort(0) != 0.0)
            return false;
        return ForwardingPlanner::PlanPointSettings(range, f, accuracy, reach, settings);
    }

private:
    double mhz_;
};

// The adjustment at the end of a single sweep's pass finds a value that
// leaves the middle point without a plan: every other point keeps what the
// pass measured, in the channel and in what its trace computes anew.
TEST_F(PeriodicAdjustTest, AnAdjustmentThatLosesAPointLeavesTheOthersTheirValues)
{
    TRange& channel = Channel(0);
    const double middle = channel.Point(100)->Frequency;
    OutOfReachWhenAdjusted planner(ActivePointPlanner(), middle);
    ScopedPointPlanner use(&planner);
    Scanner().SetTriggerMode(kTriggerHold);
    Scanner().SetTriggerSource(kTriggerInternal);
    channel.SetFOMAdjValue(0, 0.0);
    Answer(35);
    ExpectOk(Call("SCPI/INITiate1", "IMMediate"));
    ASSERT_TRUE(PumpUntil([&] { return Scanner().TriggerMode() == kTriggerHold; }, 60000));
    ASSERT_EQ(wait.adjustments.size(), 1u);
    ASSERT_EQ(instrument->PassesOf(&channel), 1);

    ASSERT_NE(channel.Params().FOMAdjValue[0], 0.0);
    ASSERT_EQ(channel.PointCount(), 200);
    EXPECT_EQ(channel.FailedPoints, std::vector<int>{99});
    for (int i = 0; i < channel.PointCount(); ++i)
        EXPECT_NE(channel.Point(i)->SParam[0].real(), kFreshPointValue) << "point " << i;
    ExpectOk(Set("SCPI/CALCulate1/SELected/CORRection/EDELay", "TIME", 1e-9));
    const std::vector<double> data = Value<std::vector<double>>("SCPI/CALCulate1/SELected/DATA", "SDATa");
    ASSERT_EQ(data.size(), 2u * 200);
    for (size_t i = 0; i < data.size(); i += 2)
        EXPECT_GT(std::hypot(data[i], data[i + 1]), 1e-3) << "point " << i / 2;
    instrument.reset();
}

// ABORt while the adjustment at the end of the first channel's pass in a
// client's single sweep runs: the adjustment stops, the SINGle answers that
// it was aborted, and the sweep stays held, the second channel unswept.
TEST_F(PeriodicAdjustTest, AbortDuringTheAdjustmentEndsTheSingleSweepSayingSo)
{
    MainFrm->SetChannelLayout(1);
    MainFrm->SetChannelCount(2);
    Scanner().SetTriggerMode(kTriggerHold);
    Scanner().SetTriggerSource(kTriggerBus);
    Answer(35);
    ExpectOk(Call("SCPI/INITiate1", "IMMediate"));
    std::vector<TAutoReply> single;
    std::vector<TAutoReply> abort;
    Start(kSequence, "SINGle", single);
    wait.inner.onNextExecute = [&] { Start("SCPI", "ABORt", abort); };
    ASSERT_TRUE(PumpUntil([&] { return !single.empty(); }, 60000));

    ASSERT_EQ(wait.adjustments.size(), 1u);
    ASSERT_EQ(abort.size(), 1u);
    ExpectOk(abort[0]);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].errorText, "Execution error. The single sweep was aborted");
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
    PumpFor(20000);
    EXPECT_EQ(instrument->PassesOf(&Channel(0)), 1);
    EXPECT_EQ(instrument->PassesOf(&Channel(1)), 0);
    EXPECT_EQ(wait.adjustments.size(), 1u);
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
}

// Two channels in continuous mode, the first adjusting itself every 3 s
// with passes of 7 s: after each of its passes the adjustment runs and the
// sweep goes on with the second channel, every pass measured with the plan
// in force (the first channel's with the adjustment just found).
TEST_F(PeriodicAdjustTest, EachOfTwoChannelsIsSweptInTurnWhileTheFirstAdjusts)
{
    MainFrm->SetChannelLayout(1);
    MainFrm->SetChannelCount(2);
    ASSERT_EQ(Scanner().ScanList().size(), 2u);
    Channel(1).SetIFBandwidth(30000);
    Scanner().SetTriggerSource(kTriggerInternal);
    Scanner().SetTriggerMode(kTriggerHold);
    Answer(35);
    Scanner().SetTriggerMode(kTriggerContinuous);
    const uint64_t before = Scanner().CompletedSweeps();
    PumpFor(60000);

    const TRange* first = &Channel(0);
    const TRange* second = &Channel(1);
    std::vector<const TRange*> users;
    for (const TimedInstrument::Pass& p : instrument->passes) {
        if (p.range == first || p.range == second)
            users.push_back(p.range);
        EXPECT_TRUE(p.planned);
    }
    ASSERT_GE(users.size(), 4u);
    for (size_t i = 0; i < users.size(); ++i)
        EXPECT_EQ(users[i], i % 2 == 0 ? first : second) << "pass " << i;
    EXPECT_EQ(Scanner().CompletedSweeps() - before, static_cast<uint64_t>(instrument->PassesOf(second)));
    EXPECT_EQ(wait.adjustments.size(), static_cast<size_t>(instrument->PassesOf(first)));
    EXPECT_NE(Channel(0).Params().FOMAdjValue[0], 0.0);
}

// Passes far shorter than the period: the adjustment runs once the period
// has passed since the last one ended, not after every pass.
TEST_F(PeriodicAdjustTest, TheAdjustmentRunsAtMostOncePerPeriod)
{
    Channel(0).SetPoints(21);
    Scanner().SetTriggerSource(kTriggerInternal);
    Scanner().SetTriggerMode(kTriggerContinuous);
    Answer(20); // passes of 0.4 s
    PumpFor(30000);

    ASSERT_GE(wait.adjustments.size(), 3u);
    for (size_t i = 1; i < wait.adjustments.size(); ++i)
        EXPECT_GE(wait.adjustments[i].startMs - wait.adjustments[i - 1].endMs, 3000) << "adjustment " << i;
    EXPECT_GT(instrument->PassesOf(&Channel(0)), 3 * static_cast<int>(wait.adjustments.size()));
}

// Adjust Immediate on a slow sweep plans the channel anew with the value it
// found and starts the sweep over. Until that sweep has measured the channel
// again, what its traces compute anew from its points (an electrical delay,
// a format, a tracking maximum marker) reads what was measured before.
TEST_F(PeriodicAdjustTest, AfterAdjustImmediateTheChannelKeepsWhatItMeasured)
{
    const std::string selected = "SCPI/CALCulate1/SELected";
    const std::string marker = selected + "/MARKer1";
    TRange& channel = Channel(0);
    channel.SetFOMAutoAdjust(false);
    ExpectOk(Set("SCPI/CALCulate1/PARameter1", "DEFine", std::string("S21"))); // receiver B's peak
    Scanner().SetTriggerSource(kTriggerInternal);
    Scanner().SetTriggerMode(kTriggerContinuous);
    Answer(35); // a pass of 201 points in about 7 s
    ASSERT_TRUE(PumpUntil([&] { return instrument->PassesOf(&channel) == 1; }, 60000));
    const std::vector<double> before = Value<std::vector<double>>(selected + "/DATA", "SDATa");
    ASSERT_EQ(before.size(), 2u * 201);
    ExpectOk(Set(marker, "STATe", true));
    ExpectOk(Set(marker + "/FUNCtion", "TYPE", std::string("MAX")));
    ExpectOk(Set(marker + "/FUNCtion", "TRACking", true));
    ExpectOk(Call(marker + "/FUNCtion", "EXECute"));
    const double peakX = Value<double>(marker, "X");
    const std::vector<double> peakY = Value<std::vector<double>>(marker, "Y");
    ASSERT_FALSE(peakY.empty());

    MainFrm->KeyHandlers().Click("btFOMAdjImmediateClick")(nullptr);
    ASSERT_EQ(wait.adjustments.size(), 1u);
    EXPECT_NE(channel.Params().FOMAdjValue[0], 0.0);
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);

    ExpectOk(Set(selected + "/CORRection/EDELay", "TIME", 1e-9));
    const std::vector<double> delayed = Value<std::vector<double>>(selected + "/DATA", "SDATa");
    ASSERT_EQ(delayed.size(), before.size());
    // Receiver B's levels span many decades: each point to its own.
    const auto level = [](const std::vector<double>& data, size_t i) { return std::hypot(data[i], data[i + 1]); };
    for (size_t i = 0; i < before.size(); i += 2)
        EXPECT_NEAR(level(delayed, i), level(before, i), level(before, i) * 1e-9) << "point " << i / 2;
    EXPECT_EQ(Value<double>(marker, "X"), peakX);
    EXPECT_EQ(Value<std::vector<double>>(marker, "Y"), peakY);

    ExpectOk(Set(selected, "FORMat", std::string("MLINear")));
    const std::vector<double> linear = Value<std::vector<double>>(selected + "/DATA", "FDATa");
    ASSERT_EQ(linear.size(), before.size());
    for (size_t i = 0; i < before.size(); i += 2)
        EXPECT_NEAR(linear[i], level(before, i), level(before, i) * 1e-9) << "point " << i / 2;
    EXPECT_EQ(Value<double>(marker, "X"), peakX);
    // All of it before the channel was measured again.
    EXPECT_EQ(instrument->PassesOf(&channel), 1);
}

} // namespace
} // namespace zl::test
