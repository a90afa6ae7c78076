/*
 * Builds the list of points around a stimulus with a scripted planner in place of the real one,
 * then writes levels into the points and checks which frequency is reported as the peak.
 * BuildPeakSearchPoints asks the planner for each point and leaves out those it refuses. Levels
 * fills only the points that exist when it is called, so it has to follow the build or Span, and
 * the peak queries come last.
 */
#include "model/PlainPointPlanner.h"
#include "model/Range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace zl {
namespace {

// Plans the synthesizer pairs `accept` allows and records each request.
class ScriptedPairPlanner : public TPlainPointPlanner {
public:
    bool PlanSynthesizerPair(double fs, double fh, double accuracy, TPointSettings& settings) override
    {
        // Recorded before the verdict, so refused tries can be counted too.
        requests.push_back({fs, fh, accuracy});
        settings = PresetPointSettings();
        // The request's number, counted from 1, marks the settings; a test can tell from a point
        // which request planned it.
        settings[0] = static_cast<int32_t>(requests.size());
        return accept ? accept(fs, accuracy) : true;
    }

    struct Request {
        double fs, fh, accuracy;
    };
    // Left empty, it lets every request through.
    std::function<bool(double fs, double accuracy)> accept;
    std::vector<Request> requests;
};

struct PeakSearchTest : testing::Test {
    ScriptedPairPlanner planner;
    // Holds the planner's address, so it is declared after the planner and destroyed before it;
    // the range comes last and goes first.
    ScopedPointPlanner installed{&planner};
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);

    void Span(double lo, double hi, int points = 33, int adjustedPort = 0)
    {
        RangeParam p;
        TSegments s;
        // Reads the present parameters first, so that only the four fields below change.
        range->GetParams(p, s);
        p.MinFrequency = lo;
        p.MaxFrequency = hi;
        p.NPoints = points;
        p.FOMAdjPort = adjustedPort;
        range->ApplyParams(true, s, p);
    }
    // Receiver B's level of each point, dB.
    void Levels(const std::function<double(int i, double f)>& level)
    {
        for (int i = 0; i < range->PointCount(); ++i) {
            TFPoint& p = *range->Point(i);
            // Decibels to amplitude: -20 dB gives 0.1. Receiver A gets 1.0 at every point, a flat
            // 0 dB.
            p.AbsValue[1] = TComplex(std::pow(10.0, level(i, p.Frequency) / 20.0), 0.0);
            p.AbsValue[0] = TComplex(1.0, 0.0);
        }
    }
};

TEST_F(PeakSearchTest, ThirtyThreePointsAroundTheStimulusStepTheAdjustedPort)
{
    for (int port : {0, 1}) {
        SCOPED_TRACE(port);
        Span(99.9984, 100.0016, 33, port);
        // Restarts the request numbers at 1, which the check of Settings[0] relies on.
        planner.requests.clear();
        range->BuildPeakSearchPoints(100.0);
        ASSERT_EQ(range->PointCount(), 33);
        ASSERT_EQ(planner.requests.size(), 33u);
        EXPECT_EQ(range->Point(16)->Frequency, 100.0);
        for (int k = 0; k < 33; ++k) {
            const double d = (k - 16) * 1e-4;
            EXPECT_NEAR(range->Point(k)->Frequency, 100.0 + d, 1e-12);
            EXPECT_EQ(range->Point(k)->Settings[0], k + 1);
            EXPECT_EQ(range->Point(k)->Power, range->Params().OutputPower);
            const ScriptedPairPlanner::Request& r = planner.requests[static_cast<size_t>(k)];
            // The offset goes to one frequency of the pair only. At k = 0, d is -0.0016: port 0
            // asks for fs 99.9984 with fh unmoved, port 1 keeps fs at 100 and lowers fh by 0.0016.
            // The point's own frequency moves in both cases.
            EXPECT_NEAR(r.fs, port == 0 ? 100.0 + d : 100.0, 1e-12);
            EXPECT_NEAR(r.fh, 100.0 + TRange::GetIntermediateFrequency() + (port == 1 ? d : 0.0), 1e-12);
            EXPECT_EQ(r.accuracy, TRange::GetIFAccuracy());
        }
    }
}

TEST_F(PeakSearchTest, AccuracyWidensUntilAPointPlansAndGivesUpAfterAWhile)
{
    Span(99.9984, 100.0016);
    // Point 3 plans only at 1e-6 MHz or coarser; point 5 never.
    planner.accept = [](double fs, double accuracy) {
        // Points lie 1e-4 MHz apart, so a 1e-9 tolerance singles out one of them despite rounding.
        if (std::fabs(fs - (100.0 - 13e-4)) < 1e-9)
            return accuracy >= 1e-6;
        return std::fabs(fs - (100.0 - 11e-4)) > 1e-9;
    };
    range->BuildPeakSearchPoints(100.0);
    ASSERT_EQ(range->PointCount(), 32);
    EXPECT_NEAR(range->Point(3)->Frequency, 100.0 - 13e-4, 1e-12);
    // The refused point leaves no gap: index 5 now holds the next one, 10 steps below the centre
    // instead of 11.
    EXPECT_NEAR(range->Point(5)->Frequency, 100.0 - 10e-4, 1e-12);
    int triesAt3 = 0, triesAt5 = 0;
    double last = 0.0;
    for (const auto& r : planner.requests) {
        if (std::fabs(r.fs - (100.0 - 13e-4)) < 1e-9) {
            ++triesAt3;
            last = r.accuracy;
        }
        triesAt5 += std::fabs(r.fs - (100.0 - 11e-4)) < 1e-9;
    }
    // 2e-7 * 1.1^17 is the first step at or above 1e-6.
    EXPECT_EQ(triesAt3, 18);
    // Together these show that the widening stops at the first accepted value: the last try
    // reaches 1e-6, the one before it did not.
    EXPECT_GE(last, 1e-6);
    EXPECT_LT(last / 1.1, 1e-6);
    // A point that never plans is dropped after 150 tries, so the build comes to an end.
    EXPECT_EQ(triesAt5, 150);
}

TEST_F(PeakSearchTest, LevelMaximumAndFittedPeak)
{
    Span(99.9984, 100.0016);
    range->BuildPeakSearchPoints(100.0);
    // Two equal highest levels: the first.
    Levels([](int i, double) { return i == 10 || i == 20 ? -5.0 : -20.0; });
    EXPECT_EQ(range->FindLevelMaximum(1), 10);
    // Receiver A is level throughout, a tie of all points, which again goes to the first.
    EXPECT_EQ(range->FindLevelMaximum(0), 0);
    EXPECT_EQ(range->PeakFrequency(), range->Point(10)->Frequency);

    struct Case {
        const char* name;
        double vertex; // MHz
        double expected;
    };
    // An exact parabola of the level: its vertex, also off the grid and
    // with the window cut at the first point.
    for (const Case& c : {Case{"symmetric", 100.0, 100.0}, Case{"between points", 100.000037, 100.000037},
             Case{"near the first point", 99.99841, 99.99841}}) {
        SCOPED_TRACE(c.name);
        // With this curvature a point one step (1e-4 MHz) from the vertex is 0.02 dB lower.
        Levels([&](int, double f) { return -3.0 - 2e6 * (f - c.vertex) * (f - c.vertex); });
        // The tolerance is far below the point spacing, so the highest point alone would not do:
        // for 100.000037 it is point 16, off by 3.7e-5.
        EXPECT_NEAR(range->PeakFrequencyFitted(), c.expected, 1e-9);
    }
    // Flat: no vertex, the maximum's point.
    Levels([](int, double) { return -7.0; });
    EXPECT_EQ(range->PeakFrequencyFitted(), range->Point(0)->Frequency);
    // Rising throughout: the fit opens upward, the maximum's point again.
    Levels([](int i, double) { return 0.1 * i * i; });
    EXPECT_EQ(range->PeakFrequencyFitted(), range->Point(32)->Frequency);
}

TEST_F(PeakSearchTest, FewPointsGiveTheMaximumWithoutAFit)
{
    Span(100.0, 102.0, 3);
    ASSERT_EQ(range->PointCount(), 3);
    Levels([](int i, double) { return i == 1 ? -1.0 : -2.0; });
    EXPECT_EQ(range->PeakFrequencyFitted(), 101.0);
    // Nothing plans at all: no points, the span's centre.
    planner.accept = [](double, double) { return false; };
    range->BuildPeakSearchPoints(101.0);
    EXPECT_EQ(range->PointCount(), 0);
    // With an empty list there is no point to read; both queries must still return a frequency.
    EXPECT_EQ(range->PeakFrequencyFitted(), 101.0);
    EXPECT_EQ(range->PeakFrequency(), 101.0);
}

} // namespace
} // namespace zl
