#include "acquisition/CommandBuilder.h"

#include "acquisition/Device.h"
#include "acquisition/PowerCorrection.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/PlainPointPlanner.h"
#include "model/Range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zl {
namespace {

// Plain points at 100, 200 and 300 MHz with synthesizer settings we choose.
// Signal loops: low 20 / 2 x 100 = 1000 MHz; high 20 / 2 x (INT + FRAC / 4000)
// with INT 300, 270, 271 (bit 8 set) and FRAC 0, 1000, 2000: 3000, 2702.5 and
// 2715 MHz. Heterodyne loops: low 1010 MHz, high 3110, 3120, 3130 MHz.
class KnownSettingsPlanner final : public TPlainPointPlanner {
public:
    bool PlanPointSettings(const TRange& range, double frequency, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        TPlainPointPlanner::PlanPointSettings(range, frequency, accuracy, reach, settings);
        const int k = static_cast<int>(std::lround((frequency - 100) / 100));
        if (k < 0 || k > 2) // the default range the test starts from
            return true;
        const int32_t highInt[3] = {300, 270, 271};
        const int32_t values[20] = {2, 100, 0, 1, 0, 2, highInt[k], 1000 * k, 4000, 0,
                                    2, 101, 0, 1, 0, 2, 311 + k, 0, 1, 0};
        std::copy(std::begin(values), std::end(values), settings.begin());
        return true;
    }
};

std::string Hex(const TCmdRequest& r)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : r.Bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class RangeCommandsTest : public ::testing::Test {
protected:
    RangeCommandsTest() : planner(&known), device(false)
    {
        Device = &device;
        range = CreateOwned<TRange>(nullptr);
        range->SetStartFrequency(100);
        range->SetStopFrequency(300);
        range->SetPoints(3);
        range->SetIFBandwidth(1000);
        range->SetMeasDelay(0.5); // 100 steps on every record
        synth = CreateOwned<TSynthesizerZL2650>(nullptr);
        settings = RecordSettingsOf(*synth); // the synthesizer parameters at their defaults
    }
    ~RangeCommandsTest() override { Device = nullptr; }

    std::vector<std::string> Build(TCommandBuilder& builder)
    {
        TCmdList list{MakeCommand(CmdCode::Arm)}; // emptied first
        builder.BuildRangeCommands(*range, settings, list);
        std::vector<std::string> hex;
        for (const TCmdRequest& r : list)
            hex.push_back(Hex(r));
        return hex;
    }

    KnownSettingsPlanner known;
    ScopedPointPlanner planner;
    TDevice device;
    FOwned<TRange> range;
    FOwned<TSynthesizerZL2650> synth;
    TRecordSettings settings;
};

const std::string kZeros44(44, '0'), kZeros48(48, '0');
// PLL control words from the default masks 112 and 15968 with the charge-pump
// current of each loop's band: low-band loops below 1500 MHz take current 4
// (0x0090); high-band loops at 2800 MHz and above take 5 (0x3EA0), from 2700
// to 2800 MHz 4 (0x3E80).
const std::string kPll0 = "fdff" "9000" "a03e" "9000" "a03e" + kZeros44;
const std::string kPll1 = "fdff" "9000" "803e" "9000" "a03e" + kZeros44;
// Timing: delay steps, IF 1000 Hz = 0x020A, attenuator 0.
std::string Timing(const std::string& delay) { return "fcff" + delay + "0a02" "0000" + kZeros48; }
// Index, signal low and high word, heterodyne low and high word, DAC 800, zeros.
const std::string kPoint0 = "0000" "640400000100" "2c050000a00f" "650400000100" "370500000100" "2003" "00000000";
const std::string kPoint1 = "0100" "640400000100" "0e05e803a00f" "650400000100" "380500000100" "2003" "00000000";
const std::string kPoint2 = "0200" "640400000100" "0f05d007a00f" "650400000100" "390500000100" "2003" "00000000";
const std::string kClosing = "ffff" + kPoint0.substr(4);

TEST_F(RangeCommandsTest, GoldenRecordsOfAThreePointRange)
{
    TCommandBuilder builder;
    std::vector<std::string> expected{
        kPll0, Timing("9600"),  // 18 + switching to 50, + 100 steps of point delay
        kPoint0,
        kPll1, Timing("7600"),  // back to 18 + 100
        kPoint1,
        kPoint2,                // nothing changed
        kPll0, Timing("2c01"),  // flyback 200 + 100
        kClosing,
    };
    EXPECT_EQ(Build(builder), expected);

    // A second range like it still starts with both records.
    auto again = Build(builder);
    EXPECT_EQ(again, expected);
}

TEST_F(RangeCommandsTest, StepModeSendsTheStepPointOnlyWithoutClosingRecord)
{
    range->StepMode = true;
    range->StepPoint = 1;
    TCommandBuilder builder;
    EXPECT_EQ(Build(builder), (std::vector<std::string>{kPll1, Timing("7600"), kPoint1}));
}

TEST_F(RangeCommandsTest, NothingForAnotherModel)
{
    device.ModelIndex = 1;
    TCommandBuilder builder;
    EXPECT_TRUE(Build(builder).empty());
}

class LevelRecorder final : public IPowerCorrection {
public:
    bool PowerCorrectionOff() const override { return false; }
    bool IsPowerCalibrationMissing() const override { return false; }
    void DacCodeForLevel(int&, int& dacCode, double level, double frequency) const override
    {
        asked.emplace_back(level, frequency);
        dacCode = 0x123;
    }
    mutable std::vector<std::pair<double, double>> asked;
};

TEST_F(RangeCommandsTest, PowerCodesAreLookedUpAtTheSourcePortsFrequency)
{
    LevelRecorder table;
    IPowerCorrection* saved = PowerCorrection;
    PowerCorrection = &table;
    range->SetOutputPower(-12);
    // The source port works at 2 f + 0.5 MHz, adjusted by 0.25 MHz.
    range->SetFOMState(true);
    range->SetFOMMultiplier(0, 2);
    range->SetFOMOffset(0, 0.5);
    range->SetFOMAdjust(true);
    range->SetFOMAdjPort(0);
    range->SetFOMAdjValue(0, 0.25);
    TCommandBuilder builder;
    auto hex = Build(builder);
    PowerCorrection = saved;

    ASSERT_EQ(table.asked.size(), 4u);
    const double expected[] = {200.75, 400.75, 600.75, 200.75};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(table.asked[k].first, -12);
        EXPECT_DOUBLE_EQ(table.asked[k].second, expected[k]);
    }
    EXPECT_EQ(hex.back().substr(52, 4), "2301");

    // With the mode off the stored mapping and adjustment shift nothing.
    PowerCorrection = &table;
    table.asked.clear();
    range->SetFOMState(false);
    Build(builder);
    PowerCorrection = saved;
    ASSERT_EQ(table.asked.size(), 4u);
    const double stimulus[] = {100, 200, 300, 100};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(table.asked[k].second, stimulus[k]) << k;
}

// A source no plan makes below the lower limit.
class LowerLimitPlanner final : public TPlainPointPlanner {
public:
    bool PlanPointSettings(const TRange& range, double frequency, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        TPlainPointPlanner::PlanPointSettings(range, frequency, accuracy, reach, settings);
        return range.AdjustedPortFrequency(0, frequency, reach) >= TRange::GetLowerFrequencyLimit();
    }
};

// The start point's source held at the lower limit works there: its level
// is looked up there, every other point's where the adjustment puts it.
TEST_F(RangeCommandsTest, AHeldSourceTakesTheLevelOfWhereItWorks)
{
    LowerLimitPlanner lower;
    ScopedPointPlanner use(&lower);
    LevelRecorder table;
    IPowerCorrection* saved = PowerCorrection;
    PowerCorrection = &table;
    // The source port works at f - 100 MHz, held at 0.3 MHz, adjusted by -0.25 MHz.
    range->SetFOMState(true);
    range->SetFOMOffset(0, -100);
    range->SetFOMAdjust(true);
    range->SetFOMAdjPort(0);
    range->SetFOMAdjValue(0, -0.25);
    TCommandBuilder builder;
    Build(builder);
    PowerCorrection = saved;

    ASSERT_EQ(range->PointCount(), 3);
    EXPECT_EQ(range->Point(0)->Frequency, 100);
    ASSERT_EQ(table.asked.size(), 4u);
    const double expected[] = {0.3, 99.75, 199.75, 0.3};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(table.asked[k].second, expected[k]) << k;
}

} // namespace
} // namespace zl
