/*
 * Checks how a range maps the stimulus frequency to each port's frequency and back, and when it
 * starts an automatic adjustment of that mapping. The tests drive a TRange through its setters and
 * read the result from Params(), the frequency functions or the event log. Order matters
 * throughout: the mapping and adjustment setters are ignored until SetFOMState(true), so the tests
 * switch the mode on before anything else. The timing tests replace the program clock and the
 * calibrator with fakes, so periods pass only when a test advances the clock.
 */
#include "model/Range.h"

#include "model/FakeCalibratorServices.h"
#include "platform/ProgramClock.h"
#include "tests/model/RangeEventLog.h"
#include "tests/support/ScopedState.h"

#include <gtest/gtest.h>

#include <functional>

namespace zl {
namespace {

using test::RangeEventLog;
using test::ScopedProgramClock;

struct FrequencyOffsetTest : testing::Test {
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);

    // Sets port 0 only. Call it with the mode on, or the three setters leave the old mapping in
    // place.
    void Mapping(int multiplier, int divider, double offset)
    {
        range->SetFOMMultiplier(0, multiplier);
        range->SetFOMDivider(0, divider);
        range->SetFOMOffset(0, offset);
    }
};

TEST_F(FrequencyOffsetTest, PortFrequencyFollowsTheMappingOnlyInTheMode)
{
    range->SetFOMState(true);
    // The port frequency is stimulus * multiplier / divider + offset, held within 0.3 to 1300. For
    // 3/4+10 at 100 that is 75 + 10 = 85; for 2/1+0 at 800 it is 1600, cut to 1300. A zero
    // multiplier gives the offset at any stimulus.
    const struct {
        int multiplier, divider;
        double offset, stimulus, port;
    } cases[] = {
        {2, 1, 0, 100, 200},
        {2, 1, 0, 800, 1300}, // clamped to the upper limit
        {-1, 1, 1000, 300, 700},
        {0, 1, 50, 100, 50},
        {0, 1, 50, 900, 50},
        {3, 4, 10, 100, 85},
        {-1, 1, 0, 100, 0.3}, // clamped to the lower limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multiplier << "/" << c.divider << "+" << c.offset << " at " << c.stimulus);
        Mapping(c.multiplier, c.divider, c.offset);
        EXPECT_DOUBLE_EQ(range->FOMPortFrequency(0, c.stimulus), c.port);
        EXPECT_EQ(range->FOMPortFrequency(1, c.stimulus), c.stimulus); // port 2 keeps 1/1+0
    }

    range->SetFOMState(false);
    EXPECT_EQ(range->FOMPortFrequency(0, 100), 100.0);
    EXPECT_EQ(range->FOMBaseFrequency(0, 100), 100.0);
}

TEST_F(FrequencyOffsetTest, BaseFrequencyInvertsTheMapping)
{
    range->SetFOMState(true);
    Mapping(2, 1, 10);
    // The inverse takes the offset off first: (210 - 10) * 1 / 2 = 100.
    EXPECT_DOUBLE_EQ(range->FOMBaseFrequency(0, 210), 100.0);
    // Under 2/1+10 these map to between 11 and 1290, inside the limits. A clamped port frequency
    // could not be turned back into its stimulus.
    for (double f : {0.5, 17.25, 333.0, 640.0}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(range->FOMBaseFrequency(0, range->FOMPortFrequency(0, f)), f, 1e-9);
    }

    range->SetFOMAdjust(true);
    range->SetFOMAdjValue(0, 0.1);
    EXPECT_DOUBLE_EQ(range->GetFOMAdjValueForPort(0), 0.1);
    EXPECT_EQ(range->GetFOMAdjValueForPort(1), 0.0);
    // (210 - 10) / 2 - 0.1 = 99.9; taking the 0.1 off before the scaling would give 99.95.
    EXPECT_NEAR(range->FOMBaseFrequency(0, 210), 99.9, 1e-9); // subtracted after the scaling
    EXPECT_NEAR(range->FOMBaseFrequency(1, 210), 210.0, 1e-9);

    Mapping(0, 1, 50); // no inverse: the frequency is taken unscaled
    // The offset of 50 is left out as well, and only the adjustment applies: 210 - 0.1 = 209.9.
    EXPECT_NEAR(range->FOMBaseFrequency(0, 210), 209.9, 1e-9);
}

// The switch and the value stay while the mode is off, shifting nothing,
// and are in force again once it is on.
TEST_F(FrequencyOffsetTest, TheAdjustmentShiftsNothingWhileTheModeIsOff)
{
    for (const int port : {0, 1}) {
        SCOPED_TRACE(port);
        range->SetFOMState(true);
        range->SetFOMAdjust(true);
        range->SetFOMAdjPort(port);
        range->SetFOMAdjValue(port, -0.25);
        range->SetFOMState(false);
        EXPECT_TRUE(range->Params().FOMAdjust);
        EXPECT_EQ(range->Params().FOMAdjValue[port], -0.25);
        for (const int other : {0, 1}) {
            EXPECT_EQ(range->GetFOMAdjValueForPort(other), 0.0);
            EXPECT_EQ(range->FOMBaseFrequency(other, 100), 100.0);
        }

        range->SetFOMState(true);
        EXPECT_EQ(range->GetFOMAdjValueForPort(port), -0.25);
        // In the second pass port 0 was given -0.25 earlier and nothing here resets it, so the
        // zero comes from the choice of port, not from an empty value.
        EXPECT_EQ(range->GetFOMAdjValueForPort(1 - port), 0.0);
        // The adjustment is subtracted, so a negative one raises the result: 100 - (-0.25) =
        // 100.25.
        EXPECT_NEAR(range->FOMBaseFrequency(port, 100), 100.25, 1e-9);
        range->SetFOMAdjust(false);
    }
}

TEST_F(FrequencyOffsetTest, SettersClampAndRound)
{
    range->SetFOMState(true);
    // Out-of-range values are pulled to the nearest limit, not refused. The divider's lower limit
    // of 1 keeps the mapping from dividing by zero. Offsets are also rounded to 0.000001 MHz, so
    // 0.0000004 becomes 0 and 0.0000006 becomes 0.000001.
    const struct {
        const char* name;
        std::function<void(TRange&)> set;
        std::function<double(const RangeParam&)> read;
        double expected;
    } cases[] = {
        {"divider 0", [](TRange& r) { r.SetFOMDivider(0, 0); }, [](const RangeParam& p) { return p.FOMDivider[0]; }, 1},
        {"divider 5000", [](TRange& r) { r.SetFOMDivider(1, 5000); }, [](const RangeParam& p) { return p.FOMDivider[1]; }, 1000},
        {"multiplier 5000", [](TRange& r) { r.SetFOMMultiplier(0, 5000); }, [](const RangeParam& p) { return p.FOMMultiplier[0]; }, 1000},
        {"multiplier -5000", [](TRange& r) { r.SetFOMMultiplier(1, -5000); }, [](const RangeParam& p) { return p.FOMMultiplier[1]; }, -1000},
        {"offset 2000", [](TRange& r) { r.SetFOMOffset(0, 2000); }, [](const RangeParam& p) { return p.FOMOffset[0]; }, 1300},
        {"offset -2000", [](TRange& r) { r.SetFOMOffset(0, -2000); }, [](const RangeParam& p) { return p.FOMOffset[0]; }, -1300},
        {"offset below half a hertz", [](TRange& r) { r.SetFOMOffset(1, 0.0000004); }, [](const RangeParam& p) { return p.FOMOffset[1]; }, 0},
        {"offset above half a hertz", [](TRange& r) { r.SetFOMOffset(1, 0.0000006); }, [](const RangeParam& p) { return p.FOMOffset[1]; }, 0.000001},
        {"adjustment 0.7", [](TRange& r) { r.SetFOMAdjValue(0, 0.7); }, [](const RangeParam& p) { return p.FOMAdjValue[0]; }, 0.5},
        {"adjustment -3", [](TRange& r) { r.SetFOMAdjValue(1, -3); }, [](const RangeParam& p) { return p.FOMAdjValue[1]; }, -0.5},
        {"adjusted port 5", [](TRange& r) { r.SetFOMAdjPort(5); }, [](const RangeParam& p) { return p.FOMAdjPort; }, 1},
        {"adjusted port -1", [](TRange& r) { r.SetFOMAdjPort(-1); }, [](const RangeParam& p) { return p.FOMAdjPort; }, 0},
        {"period stored as given", [](TRange& r) { r.SetFOMAdjPeriod(9); }, [](const RangeParam& p) { return p.FOMAdjPeriod; }, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*range);
        // Near 1300 neighbouring doubles lie about 2e-13 apart, so there this tolerance demands
        // the exact value; it gives room only to the small fractions.
        EXPECT_NEAR(c.read(range->Params()), c.expected, 1e-15);
    }
}

TEST_F(FrequencyOffsetTest, WhileTheModeIsOffOnlyTheSwitchChangesAnything)
{
    // Enabled before the log is attached, so that the log starts empty.
    range->SetEnabled(true);
    RangeEventLog log(*range);
    range->SetFOMMultiplier(0, 3);
    range->SetFOMDivider(0, 2);
    range->SetFOMOffset(1, 10);
    range->SetFOMAdjust(true);
    range->SetFOMAdjValue(0, 0.2);
    range->SetFOMAdjPeriod(4);
    range->SetFOMAutoAdjust(true);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(range->Params().FOMMultiplier[0], 1);

    // A port other than 0 and 1 is refused even while the mode is on.
    range->SetFOMState(true);
    // Take() also empties the log, so each later check sees only the events since the previous
    // one.
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
    range->SetFOMMultiplier(2, 3);
    range->SetFOMOffset(-1, 3);
    EXPECT_TRUE(log.Take().empty());

    range->SetFOMMultiplier(0, 3);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
    EXPECT_EQ(range->Params().FOMMultiplier[0], 3);
}

TEST_F(FrequencyOffsetTest, EarlierValuesAreKeptWhenTheModeComesOn)
{
    range->SetFOMState(true);
    range->SetFOMMultiplier(1, 7);
    range->SetFOMOffset(0, 12.5);
    range->SetFOMState(false);
    range->SetFOMState(true);
    EXPECT_EQ(range->Params().FOMMultiplier[1], 7);
    EXPECT_EQ(range->Params().FOMOffset[0], 12.5);
}

// Member order matters: each fake is declared before the scope object that installs it, so it is
// destroyed after that scope has ended. The range belongs to the base and outlives them all.
struct AutoAdjustTest : FrequencyOffsetTest {
    ManualClock clock{1'000'000};
    ScopedProgramClock useClock{clock};
    FakeCalibratorServices calibrator;
    ScopedCalibratorServices useCalibrator{&calibrator};

    // The mode comes first, since the other setters do nothing without it. The period comes last,
    // and its rebuild of the points starts the wait.
    void TurnOn(uint8_t period)
    {
        range->SetFOMState(true);
        range->SetFOMAdjust(true);
        range->SetFOMAutoAdjust(true);
        range->SetFOMAdjPeriod(period);
    }
    // Passes every `stepMs`; the times (since the start) at which an adjustment ran.
    std::vector<int64_t> Passes(int count, int64_t stepMs)
    {
        std::vector<int64_t> ran;
        const int64_t start = clock.SteadyMs();
        for (int i = 0; i < count; ++i) {
            clock.Advance(stepMs);
            // CheckFOMAutoAdjust returns false both when nothing was due and after a finished
            // adjustment, so only the calibrator's count tells the two apart. The time is taken
            // after the call and includes what the adjustment itself took.
            const int before = calibrator.adjustCount;
            EXPECT_FALSE(range->CheckFOMAutoAdjust());
            if (calibrator.adjustCount != before)
                ran.push_back(clock.SteadyMs() - start);
        }
        return ran;
    }
};

TEST_F(AutoAdjustTest, RunsOncePerPeriodCountedFromTheLastRebuildOrAdjustment)
{
    TurnOn(0); // 3 s; the last setter rebuilt the points now
    EXPECT_EQ(Passes(14, 500), (std::vector<int64_t>{3000, 6000}));

    range->SetFOMAdjPeriod(9); // any other index: 10 s
    // The setter restarted the wait. Counted from the last adjustment, 1 s before this call, the
    // run would come at 9000.
    EXPECT_EQ(Passes(25, 500), (std::vector<int64_t>{10000}));
}

TEST_F(AutoAdjustTest, TheAdjustmentTimeCountsFromItsEnd)
{
    TurnOn(0);
    calibrator.onAdjust = [&] { clock.Advance(2000); }; // the adjustment itself takes 2 s
    // Due at 3000 and finished at 5000, the next is due at 8000 and finishes at 10000. The 17
    // passes end at 12500, just short of the one due at 13000.
    EXPECT_EQ(Passes(17, 500), (std::vector<int64_t>{5000, 10000}));
}

TEST_F(AutoAdjustTest, PeriodIsMeasuredAcrossTheClockWrap)
{
    // Set before TurnOn, so that the wait starts on the near side of the wrap. Ten seconds later
    // the 32-bit count reads 9000, and the unsigned difference is still 10000.
    clock.Set((int64_t{1} << 32) - 1000); // 1 s before the 32-bit count wraps
    TurnOn(1);                            // 10 s
    EXPECT_EQ(Passes(20, 1000), (std::vector<int64_t>{10000, 20000}));
}

TEST_F(AutoAdjustTest, NothingStartsWhileAnAdjustmentRunsOrWithoutAllThreeSwitches)
{
    TurnOn(0);
    clock.Advance(5000);
    calibrator.busy = true;
    EXPECT_TRUE(range->CheckFOMAutoAdjust());
    EXPECT_EQ(calibrator.adjustCount, 0);

    calibrator.busy = false;
    range->SetFOMAutoAdjust(false);
    // Waits out the 3 s period again, so that only the switch can hold the adjustment back, even
    // if the setter restarted the wait.
    clock.Advance(5000);
    EXPECT_FALSE(range->CheckFOMAutoAdjust());
    EXPECT_EQ(calibrator.adjustCount, 0);

    // Must precede switching the mode off, after which this setter would be ignored.
    range->SetFOMAutoAdjust(true);
    range->SetFOMState(false);
    clock.Advance(5000);
    EXPECT_FALSE(range->CheckFOMAutoAdjust());
    EXPECT_EQ(calibrator.adjustCount, 0);
}

TEST_F(AutoAdjustTest, AdjustmentCanStoreItsValueInTheRange)
{
    TurnOn(0);
    range->SetEnabled(true);
    // The setter runs from inside CheckFOMAutoAdjust, while the calibrator still reports busy, and
    // must take effect there. The value is stored rounded to six decimals: 0.0123456 becomes
    // 0.012346.
    calibrator.onAdjust = [&] {
        EXPECT_TRUE(calibrator.FomAdjustBusy());
        range->SetFOMAdjValue(0, 0.0123456);
    };
    clock.Advance(3000);
    EXPECT_FALSE(range->CheckFOMAutoAdjust());
    EXPECT_DOUBLE_EQ(range->Params().FOMAdjValue[0], 0.012346);
    EXPECT_FALSE(calibrator.FomAdjustBusy());
    // The channel that asks is the one adjusted.
    EXPECT_EQ(calibrator.adjusted, &*range);
}

} // namespace
} // namespace zl
