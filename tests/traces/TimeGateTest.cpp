#include "traces/TimeGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zl {
namespace {

TEST(TimeGateTest, BinZeroHasMagnitudeOne)
{
    struct Case {
        int n;
        int shape;
        double width;
    };
    const Case cases[] = {{402, 0, 0.3}, {402, 1, 0.3}, {402, 2, 0.05}, {402, 3, 0.9}, {20002, 1, 0.01},
        {2, 0, 0.5}, {12, 3, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " shape " << c.shape << " width " << c.width);
        TTimeGate gate;
        gate.BuildGate(c.n, c.shape, c.width);
        ASSERT_EQ(gate.Kernel().size(), static_cast<size_t>(c.n));
        EXPECT_NEAR(std::abs(gate.GetKernel(0)), 1.0, 1e-12);
    }
}

TEST(TimeGateTest, KeepsTheWidthAroundBinZero)
{
    // A gate of relative width x passes about x n bins around bin 0 (half of
    // them at the end, as negative times) and stops the rest.
    const int n = 2000;
    for (int shape = 0; shape < 4; ++shape) {
        for (double width : {0.1, 0.25, 0.6}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " width " << width);
            TTimeGate gate;
            gate.BuildGate(n, shape, width);
            int passed = 0;
            for (int k = 0; k < n; ++k) {
                const double g = std::abs(gate.GetKernel(k));
                const int distance = std::min(k, n - k);
                if (g > 0.5)
                    ++passed;
                if (distance < 0.3 * width * n) {
                    EXPECT_NEAR(g, 1.0, 0.02) << k;
                } else if (distance > 0.8 * width * n) {
                    EXPECT_LT(g, 0.02) << k;
                }
            }
            EXPECT_NEAR(passed, width * n, 0.02 * width * n);
        }
    }
}

TEST(TimeGateTest, FullWidthPassesEverythingAndZeroWidthNothing)
{
    TTimeGate gate;
    for (int shape = 0; shape < 4; ++shape) {
        gate.BuildGate(64, shape, 1.0);
        for (int k = 0; k < 64; ++k)
            EXPECT_NEAR(std::abs(gate.GetKernel(k)), 1.0, 1e-12) << "shape " << shape << " bin " << k;
        gate.BuildGate(64, shape, 0.0);
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(gate.GetKernel(k), TComplex()) << "shape " << shape << " bin " << k;
    }
}

TEST(TimeGateTest, TooShortForItsTaperStaysZero)
{
    // Three bins of the narrowest taper leave no sample to transform.
    TTimeGate gate;
    gate.BuildGate(3, 3, 0.5);
    ASSERT_EQ(gate.Kernel().size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(gate.GetKernel(k), TComplex());
}

TEST(TimeGateTest, OutOfRangeInputsAreTakenAtTheirLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int shape;
        double width;
        int takenShape;
        double takenWidth;
    };
    const Case cases[] = {{7, 0.3, 3, 0.3}, {-2, 0.3, 0, 0.3}, {1, 1.7, 1, 1.0}, {1, -0.4, 1, 0.0},
        {1, nan, 1, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " width " << c.width);
        TTimeGate gate;
        gate.BuildGate(100, c.shape, c.width);
        TTimeGate ref;
        ref.BuildGate(100, c.takenShape, c.takenWidth);
        EXPECT_EQ(gate.Shape(), c.takenShape);
        EXPECT_EQ(gate.Width(), c.takenWidth);
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(gate.GetKernel(k), ref.GetKernel(k)) << k;
    }
}

TEST(TimeGateTest, RebuildsWhenAnInputChanges)
{
    TTimeGate gate;
    gate.BuildGate(200, 1, 0.2);
    TTimeGate narrow;
    narrow.BuildGate(200, 1, 0.1);
    gate.BuildGate(200, 1, 0.1);
    EXPECT_EQ(gate.GetKernel(30), narrow.GetKernel(30));
    TTimeGate wide;
    wide.BuildGate(200, 2, 0.1);
    gate.BuildGate(200, 2, 0.1);
    EXPECT_EQ(gate.GetKernel(12), wide.GetKernel(12));
    gate.BuildGate(300, 2, 0.1);
    EXPECT_EQ(gate.Kernel().size(), 300u);
}

// The gate is what its inputs give, whatever was built before: two gate
// windows of one width placed elsewhere can give widths that differ in their
// last digits, and a gate kept for the one built first made a trace differ
// from a full recompute of its settings.
TEST(TimeGateTest, AWidthInItsLastDigitsIsAWidthOfItsOwn)
{
    const double width = 20.0 / 120.0;
    for (const double other : {std::nextafter(width, 1.0), width * (1 - 5e-13)}) {
        SCOPED_TRACE(other - width);
        ASSERT_NE(other, width);
        TTimeGate gate;
        gate.BuildGate(402, 1, width);
        gate.BuildGate(402, 1, other);
        TTimeGate fresh;
        fresh.BuildGate(402, 1, other);
        EXPECT_EQ(gate.Width(), other);
        EXPECT_TRUE(std::equal(gate.Kernel().begin(), gate.Kernel().end(), fresh.Kernel().begin(),
                               fresh.Kernel().end()));
    }
}

} // namespace
} // namespace zl
