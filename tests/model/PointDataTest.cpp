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

// The reply decoder's store keeps a point's reading beside what it shows. A
// correction applied anew reaches only the points that hold one, through the
// fixture simulation in force; a point never measured stays fresh, and a
// value stored directly drops the reading, so no later correction
// overwrites it. A new plan that keeps the points keeps their readings.
TEST_F(PointDataTest, ACorrectionAppliedAnewReachesOnlyThePointsThatHoldAReading)
{
    const auto reading = [](int i) {
        TPointReading r;
        r.Ratio = {TComplex(0.5, 0.1 * i), TComplex(0.25, -0.1 * i)};
        r.Magnitude = {TComplex(0.5 + i, 0), TComplex(0.25 + i, 0)};
        r.Reference = TComplex(1.0 + i, 0);
        return r;
    };
    // A correction that halves the ratios and doubles the magnitudes.
    const auto corrected = [](const TPointReading& r) {
        return TCorrectedReading{{2.0 * r.Magnitude[0], 2.0 * r.Magnitude[1]},
                                 {0.5 * r.Ratio[0], 0.5 * r.Ratio[1]},
                                 2.0 * r.Reference};
    };
    const TRange::TReadingCorrection correction = [&](int, const TFPoint& p) { return corrected(p.Reading); };
    for (int i : {2, 4, 6})
        range->StoreReading(i, reading(i), corrected(reading(i)));
    range->SetPointSParam(0, 4, TComplex(0.75, 0.5));
    range->SetPointAbsValue(1, 6, TComplex(3, 0));

    // Taken as it is: the points show their readings, and point 4 and 6 keep what was stored.
    EXPECT_TRUE(range->ShowReadingsAnew([](int, const TFPoint& p) {
        return TCorrectedReading{p.Reading.Magnitude, p.Reading.Ratio, p.Reading.Reference};
    }));
    EXPECT_EQ(range->Point(2)->SParam, reading(2).Ratio);
    EXPECT_EQ(range->Point(2)->AbsValue, reading(2).Magnitude);
    EXPECT_EQ(range->Point(2)->RefValue, reading(2).Reference);
    EXPECT_EQ(range->Point(4)->SParam[0], TComplex(0.75, 0.5));
    EXPECT_EQ(range->Point(4)->SParam[1], 0.5 * reading(4).Ratio[1]);
    EXPECT_EQ(range->Point(6)->AbsValue[0], 2.0 * reading(6).Magnitude[0]);
    EXPECT_EQ(range->Point(6)->AbsValue[1], TComplex(3, 0));
    EXPECT_EQ(range->Point(3)->SParam[0], TComplex(kFreshPointValue, 0));

    // Port 1 referred to 75 ohm: the plan keeps every point, and its reading.
    range->SetZConvValue(0, 75);
    range->SetZConversion(true);
    ASSERT_TRUE(range->ZConvActive);
    EXPECT_TRUE(range->ShowReadingsAnew(correction));
    const TFPoint& p = *range->Point(2);
    EXPECT_EQ(p.MeasuredSParam[0], 0.5 * reading(2).Ratio[0]);
    const auto simulated = p.SParam;
    EXPECT_NE(simulated[0], p.MeasuredSParam[0]);
    range->ProcessPoint(2); // the simulation of what it shows as measured
    EXPECT_EQ(p.SParam, simulated);
    EXPECT_EQ(range->Point(4)->MeasuredSParam[0], TComplex(0.75, 0.5));

    // Nothing holds a reading any more.
    range->SetPointRefValue(2, TComplex(1, 0));
    EXPECT_FALSE(range->ShowReadingsAnew(correction));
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
