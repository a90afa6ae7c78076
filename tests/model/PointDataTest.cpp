#include "model/Range.h"

#include "model/FakeSweepServices.h"
#include "tests/model/SweepRange.h"
#include "tests/support/ScopedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::ScopedModeFlag;
using test::ScopedProgramClock;

constexpr double kFail = std::numeric_limits<double>::quiet_NaN();

struct PointDataTest : testing::Test {
    ManualClock clock;
    ScopedProgramClock useClock{clock};
    FOwned<TRange> range = test::SweepRange(kSweepLin, 100, 200, 11);

    // One pass: every point processed, `msPerPoint` apart.
    void Pass(int64_t msPerPoint, int skip = -1)
    {
        for (int i = 0; i < range->PointCount(); ++i) {
            if (i > 0)
                clock.Advance(msPerPoint);
            if (i != skip)
                range->ProcessPoint(i);
        }
    }
};

TEST_F(PointDataTest, StoresReachThePointAndIgnoreIndicesOutsideIt)
{
    range->SetPointAbsValue(1, 3, {1, 2});
    range->SetPointSParam(0, 3, {3, 4});
    range->SetPointRefValue(3, {5, 6});
    range->SetPointPowerLevel(3, -7.5);
    const TFPoint& p = *range->Point(3);
    EXPECT_EQ(p.AbsValue[1], TComplex(1, 2));
    EXPECT_EQ(p.SParam[0], TComplex(3, 4));
    EXPECT_EQ(p.RefValue, TComplex(5, 6));
    EXPECT_EQ(range->GetPointPowerLevel(3), -7.5);
    EXPECT_EQ(range->GetPointPowerLevel(4), kPowerNotMeasured);

    // Nothing else moved, and bad indices change nothing.
    for (int i : {-1, 11})
        range->SetPointPowerLevel(i, 1.0);
    range->SetPointAbsValue(2, 3, {9, 9});
    range->SetPointSParam(-1, 3, {9, 9});
    EXPECT_EQ(p.AbsValue[0], TComplex(kFreshPointValue, 0));
    EXPECT_EQ(p.SParam[1], TComplex(kFreshPointValue, 0));
    EXPECT_EQ(range->GetPointPowerLevel(11), kPowerNotMeasured);

    range->FailedPoints = {4, 7};
    EXPECT_EQ(range->GetFailedPoint(1), 7);
    EXPECT_EQ(range->GetFailedPoint(2), -1);
}

TEST_F(PointDataTest, SweepTimeAveragesPassesFromPointZeroToTheLast)
{
    int points = 0;
    range->OnPoint = [&](TFObject*) { ++points; };
    Pass(10); // 10 gaps of 10 ms
    EXPECT_EQ(range->SweepTime, 100.0);
    EXPECT_EQ(range->SweepTimeCount, 1);
    EXPECT_EQ(range->CurrentPoint, 10);
    EXPECT_EQ(points, 11);

    Pass(40);
    EXPECT_EQ(range->SweepTime, 250.0); // (100 + 400) / 2
    for (int k = 0; k < 58; ++k)
        Pass(40);
    EXPECT_EQ(range->SweepTimeCount, 50);
    // From the 51st pass on a new pass weighs 1/51.
    const double before = range->SweepTime;
    Pass(100);
    EXPECT_DOUBLE_EQ(range->SweepTime, (50 * before + 1000) / 51);

    // The 32-bit clock wraps between point 0 and the last point.
    range->SweepTime = 0;
    range->SweepTimeCount = 0;
    clock.Set(0xFFFFFFFFll - 20);
    Pass(5);
    EXPECT_EQ(range->SweepTime, 50.0);
}

TEST_F(PointDataTest, NoPointEventWhileBusy)
{
    int points = 0;
    range->SetEnabled(true);
    range->OnPoint = [&](TFObject*) { ++points; };
    range->OnPlanChange = [&](TFObject*) { range->ProcessPoint(2); };
    range->RaisePlanEvents();
    EXPECT_EQ(points, 0);
    EXPECT_EQ(range->CurrentPoint, 2);
    range->ProcessPoint(2);
    EXPECT_EQ(points, 1);
}

TEST_F(PointDataTest, ServiceModeReportsAPassWithAMissedReply)
{
    range = test::SweepRange(kSweepLin, 100, 300, 201);
    std::vector<int> missed;
    range->OnMissedPoints = [&](TFObject*, int count) { missed.push_back(count); };

    Pass(1, 5); // not in service mode: nothing is tracked
    EXPECT_TRUE(missed.empty());

    ScopedModeFlag service(ScopedModeFlag::Service);
    Pass(1, 5);
    EXPECT_EQ(missed, std::vector<int>{201});
    Pass(1); // a whole pass after it
    EXPECT_EQ(missed, std::vector<int>{201});
}

TEST_F(PointDataTest, AveragedPassesCompleteAtTheFactor)
{
    int ends = 0;
    range->OnSweepEnd = [&](TFObject*) { ++ends; };
    EXPECT_TRUE(range->SweepCompleted()); // averaging off

    range->SetAverageEnabled(true);
    range->SetAverageFactor(3);
    const bool expected[] = {false, false, true, true};
    for (bool e : expected)
        EXPECT_EQ(range->SweepCompleted(), e);
    EXPECT_EQ(range->AverageCount(), 3);
    EXPECT_EQ(ends, 5);
}

struct PowerSweepTest : PointDataTest {
    FakeSweepServices services;
    ScopedSweepServices installed{&services, &services};
    std::vector<int> missed;

    PowerSweepTest()
    {
        range->OnMissedPoints = [this](TFObject*, int count) { missed.push_back(count); };
    }
};

TEST_F(PowerSweepTest, SwitchingRestartsTheSweepWithRecordsForTheMode)
{
    struct Case {
        const char* name;
        bool demo, available, on;
        std::vector<std::string> log;
        bool mode;
    } cases[] = {
        {"on", false, true, true, {"stop", "connect", "rebuild", "start 0"}, true},
        {"unchanged", false, true, true, {}, true},
        {"off", false, true, false, {"stop", "disconnect", "rebuild", "start 0"}, false},
        {"meter missing", false, false, true, {"stop", "connect", "rebuild", "start 0"}, false},
        {"demo", true, true, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedModeFlag> demo;
        if (c.demo)
            demo.emplace(ScopedModeFlag::Demo);
        services.available = c.available;
        services.log.clear();
        range->FailedReadings = 3;
        range->SetPowerMeterMode(c.on);
        EXPECT_EQ(services.log, c.log);
        EXPECT_EQ(range->PowerMeterMode, c.mode);
        EXPECT_EQ(range->StepMode, c.mode);
        if (!c.log.empty()) {
            EXPECT_EQ(range->FailedReadings, 0);
        }
    }
}

TEST_F(PowerSweepTest, AReadingIsStoredAtTheStepPointOnly)
{
    range->StepPoint = 4;
    services.readings = {-12.5, -3.0};
    range->MeasurePowerMeterPoint(4);
    range->MeasurePowerMeterPoint(5);
    EXPECT_EQ(range->GetPointPowerLevel(4), -12.5);
    EXPECT_EQ(range->GetPointPowerLevel(5), kPowerNotMeasured);
    EXPECT_EQ(services.frequencies, (std::vector<double>{140e6, 150e6}));
}

TEST_F(PowerSweepTest, SixFailedReadingsInARowStopTheSweep)
{
    range->StepPoint = 2;
    // Five failures, a success that resets the count, then six failures.
    services.readings = {kFail, kFail, kFail, kFail, kFail, -1.0, kFail, kFail, kFail, kFail, kFail};
    for (int k = 0; k < 6; ++k)
        range->MeasurePowerMeterPoint(2);
    EXPECT_TRUE(missed.empty());
    EXPECT_EQ(range->FailedReadings, 0);
    EXPECT_EQ(range->GetPointPowerLevel(2), -1.0);
    for (int k = 0; k < 5; ++k)
        range->MeasurePowerMeterPoint(2);
    EXPECT_EQ(range->FailedReadings, 5);
    EXPECT_TRUE(services.log.empty());
    range->MeasurePowerMeterPoint(2); // none left: a failure
    EXPECT_EQ(missed, std::vector<int>{6});
    EXPECT_EQ(services.log, std::vector<std::string>{"stop"});
    EXPECT_EQ(range->FailedReadings, 0);
    EXPECT_EQ(range->GetPointPowerLevel(2), -1.0); // a failure keeps the last level
}

TEST_F(PowerSweepTest, WithoutAPowerMeterEveryReadingFails)
{
    ScopedSweepServices none(nullptr, nullptr);
    range->SetPowerMeterMode(true);
    EXPECT_FALSE(range->PowerMeterMode);
    range->MeasurePowerMeterPoint(0);
    EXPECT_EQ(range->FailedReadings, 1);
}

} // namespace
} // namespace zl
