#include "acquisition/PowerCorrection.h"
#include "acquisition/SweepControl.h"
#include "tests/calibration/PowerTableRows.h"
#include "tests/calibration/ServiceFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace zl {
namespace {

// The user's channel sweeping the simulated instrument with a power table
// in force, the calibrator the sequencer's power correction.
class PowerCorrectionSweepTest : public test::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        PowerCorrection = &calibrator;
        SweepControl = scanner.get();
        calibrator.PowerTable = test::MakePowerTable(5);
        scanner->RebuildScanList();
    }
    void TearDown() override
    {
        PowerCorrection = nullptr;
        SweepControl = nullptr;
        ServiceFixture::TearDown();
    }

    // The output level codes of the channel's next whole pass.
    std::set<int> NextPassCodes()
    {
        EXPECT_TRUE(loop.PumpUntil([&] {
            loop.PumpFor(5);
            return scanner->Sweeping() != kSweepRunning;
        }));
        instrument.ClearSeen();
        const uint64_t done = scanner->CompletedSweeps() + 1;
        scanner->StartSweep(0);
        EXPECT_TRUE(loop.PumpUntil([&] {
            loop.PumpFor(5);
            return scanner->CompletedSweeps() >= done;
        }));
        std::set<int> codes;
        for (const test::TSimPoint& p : instrument.Model()->Answered)
            codes.insert(p.Dac);
        return codes;
    }

    std::vector<std::array<TComplex, 2>> Measured() const
    {
        std::vector<std::array<TComplex, 2>> values;
        for (int i = 0; i < channel->PointCount(); ++i)
            values.push_back(channel->Point(i)->MeasuredSParam);
        return values;
    }
};

// The power table sets the output level codes the point records carry: the
// power correction switched (averaging off) is what the next pass sends,
// and the points keep what they measured, as nothing moves them.
TEST_F(PowerCorrectionSweepTest, TheSwitchIsWhatTheNextPassSends)
{
    ASSERT_FALSE(channel->Params().AverageEnabled);
    const std::set<int> corrected = NextPassCodes();
    const std::set<int> fixed{scanner->FixedDacCode & 0xFFF};
    ASSERT_FALSE(corrected.empty());
    ASSERT_NE(corrected, fixed);

    for (const bool off : {true, false}) {
        SCOPED_TRACE(off ? "off" : "on again");
        const auto measured = Measured();
        calibrator.SetPowerCorrectionOff(off);
        EXPECT_EQ(Measured(), measured);
        EXPECT_EQ(NextPassCodes(), off ? fixed : corrected);
    }
}

// A power calibration applied puts its table in force at once: the next
// pass is sent at its levels, not at those the records were built with.
TEST_F(PowerCorrectionSweepTest, ANewPowerTableIsWhatTheNextPassSends)
{
    const std::set<int> before = NextPassCodes();
    calibrator.NewPowerTable = test::MakePowerTable(5, 0.3, 1300.0, 12.0);
    calibrator.PowerTable = calibrator.NewPowerTable;
    scanner->RebuildScanList();
    const std::set<int> applied = NextPassCodes();
    ASSERT_NE(applied, before);

    calibrator.PowerTable = test::MakePowerTable(5);
    scanner->RebuildScanList();
    ASSERT_EQ(NextPassCodes(), before);
    const auto measured = Measured();
    calibrator.NewPowerTable = test::MakePowerTable(5, 0.3, 1300.0, 12.0);
    calibrator.ApplyPowerCalibration();
    EXPECT_EQ(Measured(), measured);
    EXPECT_EQ(NextPassCodes(), applied);
}

} // namespace
} // namespace zl
