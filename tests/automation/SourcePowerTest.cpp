/*
 * Checks the source power nodes by putting values through the automation calls and comparing what
 * reads back with the range model and the calibrator behind them. Sweep ends, level and slope go
 * to the model of channel 1, which clamps them and snaps them to its grid. The correction switch
 * and its data go to the calibrator, which the fixture publishes through the global
 * CalibratorModule pointer for as long as a test lives.
 */
#include "automation/AutoErrors.h"
#include "calibration/CalibratorModule.h"
#include "model/RangeParam.h"
#include "tests/automation/AutomationFixture.h"
#include "tests/support/TestEnv.h"

#include <cmath>
#include <limits>
#include <vector>

namespace zl::test {
namespace {

// The source power nodes over channel 1's range and a calibrator.
class SourcePowerTest : public AutomationTest {
protected:
    static constexpr const char* kPower = "SCPI/SOURce1/POWer";
    static constexpr const char* kCorrection1 = "SCPI/SOURce1/POWer/PORT1/CORRection";
    static constexpr const char* kCorrection2 = "SCPI/SOURce1/POWer/PORT2/CORRection";

    // The pointer is set once the members exist and cleared before they are destroyed, so it does
    // not outlive the calibrator it refers to.
    SourcePowerTest() { CalibratorModule = &calibrator; }
    ~SourcePowerTest() override { CalibratorModule = nullptr; }

    // Frequencies are stored in MHz here, while DATA reports them in Hz.
    static TPowerCodesOfFreq Row(float mhz, float meterDbm)
    {
        TPowerCodesOfFreq row;
        row.Values[0] = mhz;
        row.Values[1] = meterDbm;
        row.Values[2] = -20.0f; // the receiver's level, never sent
        return row;
    }

    FreshHome home;
    TCalibratorModule calibrator;
};

TEST_F(SourcePowerTest, PowerSweepEndsAreClampedAndMoveTogether)
{
    Range(0).SetSweepType(kSweepPow);
    struct Case {
        const char* property;
        double put;
        double start, stop;
    };
    // Each case starts from the range the previous one left, so the order matters. After STOP 0.02
    // the range is -10 to 0, a span of 10; CENTer -20 keeps that span and gives -25 to -15; SPAN
    // 4.04 snaps to 4 and gives -22 to -18.
    const Case cases[] = {
        {"STARt", -60.0, -55.0, 3.0},   // below the lowest level
        {"STOP", -20.0, -55.0, -20.0},  //
        {"STARt", -10.0, -10.0, -10.0}, // above the stop: the stop follows
        {"STOP", 0.02, -10.0, 0.0},     // onto the 0.05 dB grid
        {"CENTer", -20.0, -25.0, -15.0},
        {"SPAN", 4.04, -22.0, -18.0},
    };
    for (const Case& k : cases) {
        ExpectSet(kPower, k.property, k.put);
        EXPECT_NEAR(Value<double>(kPower, "STARt"), k.start, 1e-9) << k.property << " " << k.put;
        EXPECT_NEAR(Value<double>(kPower, "STOP"), k.stop, 1e-9) << k.property << " " << k.put;
    }
    EXPECT_NEAR(Value<double>(kPower, "CENTer"), -20.0, 1e-9);
    EXPECT_NEAR(Value<double>(kPower, "SPAN"), 4.0, 1e-9);
}

TEST_F(SourcePowerTest, LevelAndSlopeKeepTheModelsGrid)
{
    // On a 0.05 dB grid -7.32 is 146.4 steps below zero, which rounds to 146 steps, or -7.3.
    ExpectSet(std::string(kPower) + "/LEVel/IMMediate", "AMPLitude", -7.32);
    EXPECT_NEAR(Value<double>(std::string(kPower) + "/LEVel/IMMediate", "AMPLitude"), -7.3, 1e-9);
    EXPECT_NEAR(Range(0).Params().OutputPower, -7.3, 1e-9);
    // A slope of 5 is brought down to 2 or less instead of being refused, and the node reads back
    // exactly what the model stored.
    ExpectSet(std::string(kPower) + "/LEVel/SLOPe", "DATA", 5.0);
    const double slope = Value<double>(std::string(kPower) + "/LEVel/SLOPe", "DATA");
    EXPECT_LE(slope, 2.0);
    EXPECT_GT(slope, 0.0);
    EXPECT_DOUBLE_EQ(slope, Range(0).Params().PowerSlope);
    // Only channel 1 changed.
    EXPECT_DOUBLE_EQ(Range(1).Params().OutputPower, -10.0);
}

TEST_F(SourcePowerTest, BadValuesAndSuffixesChangeNothing)
{
    const double before = Range(0).Params().OutputPower;
    // NaN compares false with every number, so clamping by comparison alone would not stop it; it
    // has to be refused before it reaches the model.
    ExpectError(Set(std::string(kPower) + "/LEVel/IMMediate", "AMPLitude", std::numeric_limits<double>::quiet_NaN()),
                BusErrorName(kErrDataOutOfRange), "Data out of range");
    ExpectError(Set(std::string(kPower) + "/LEVel/IMMediate", "AMPLitude", std::numeric_limits<double>::infinity()),
                BusErrorName(kErrDataOutOfRange), "Data out of range");
    EXPECT_DOUBLE_EQ(Range(0).Params().OutputPower, before);
    TAutoReply r = Get("SCPI/SOURce1/POWer/PORT3/CORRection", "STATe");
    ExpectError(r, BusErrorName(kErrHeaderSuffix), "Header suffix out of range");
    EXPECT_FALSE(calibrator.PowerCorrectionOff());
}

TEST_F(SourcePowerTest, CorrectionSwitchBelongsToTheInstrument)
{
    EXPECT_TRUE(Value<bool>(kCorrection1, "STATe"));
    // The switch is written through one port and read through the other because both share a
    // single calibrator flag, whose sense is inverted: STATe false means PowerCorrectionOff true.
    ExpectSet(kCorrection2, "STATe", false);
    EXPECT_TRUE(calibrator.PowerCorrectionOff());
    EXPECT_FALSE(Value<bool>(kCorrection1, "STATe"));
    ExpectSet(kCorrection1, "STATe", true);
    EXPECT_FALSE(calibrator.PowerCorrectionOff());
}

TEST_F(SourcePowerTest, CorrectionDataListsTheTablesRows)
{
    // An empty table still yields one element, the row count 0.
    EXPECT_EQ(Value<std::vector<double>>(kCorrection1, "DATA"), std::vector<double>{0.0});

    // Three rows give 1 + 3 * 2 = 7 numbers: the row count, then a frequency and a meter level for
    // each row.
    calibrator.PowerTable = {Row(0.3f, 2.5f), Row(650.1f, 1.25f), Row(1300.0f, -0.7f)};
    const std::vector<double> data = Value<std::vector<double>>(kCorrection1, "DATA");
    ASSERT_EQ(data.size(), 7u);
    EXPECT_EQ(data[0], 3.0);
    // Single precision widened: 650.1f is not 650.1.
    const std::vector<double> expected{3.0, double(0.3f) * 1e6, 2.5, double(650.1f) * 1e6, 1.25,
                                       1300e6, double(-0.7f)};
    EXPECT_EQ(data, expected);

    // Puts and the collection succeed and change nothing.
    ExpectSet(kCorrection1, "DATA", std::vector<double>{1.0, 100e6, 0.0});
    TAutoReply acquire = Call(std::string(kCorrection1) + "/COLLect", "ACQuire");
    EXPECT_TRUE(acquire.Ok()) << acquire.errorText;
    // Port 2 returns the rows set before the put on port 1, so the ports share one table and the
    // put left it alone.
    EXPECT_EQ(Value<std::vector<double>>(kCorrection2, "DATA"), expected);
}

} // namespace
} // namespace zl::test
