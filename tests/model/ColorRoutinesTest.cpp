/*
 * Pins down the colour arithmetic on packed values, including its rounding and limits, and checks
 * that system colours are resolved before their channels are used.
 */
#include "model/ColorRoutines.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(ColorRoutinesTest, ChannelArithmetic)
{
    TColor c = MakeColor(200, 100, 50);
    EXPECT_EQ(c, 200u + 100u * 256 + 50u * 65536);
    EXPECT_EQ(ColorRed(c), 200);
    EXPECT_EQ(ColorGreen(c), 100);
    EXPECT_EQ(ColorBlue(c), 50);
    // 200 * 1.5 = 300 is held at 255. The next line shows fractions being cut: 66.6 becomes 66.
    EXPECT_EQ(ScaleColor(c, 1.5), MakeColor(255, 150, 75));
    EXPECT_EQ(ScaleColor(c, 0.333), MakeColor(66, 33, 16));
    // The plain mean, 350 / 3, cut to 116.
    EXPECT_EQ(GrayColor(c), MakeColor(116, 116, 116));
    EXPECT_EQ(InvertColor(c), MakeColor(55, 155, 205));
    EXPECT_EQ(ColorTowardMid(c, 2), MakeColor(190, 110, 60));
    // Each step moves a channel by 5 and may cross the middle: 128 still goes up, 129 goes down.
    EXPECT_EQ(ColorTowardMid(MakeColor(128, 129, 0), 1), MakeColor(133, 124, 5));
}

TEST(ColorRoutinesTest, SystemColoursResolve)
{
    const TColor buttonFace = kSystemColorFlag | 15;
    EXPECT_EQ(ColorRed(buttonFace), 0xD4);
    EXPECT_EQ(GrayColor(kSystemColorFlag | 5), MakeColor(255, 255, 255));
}

} // namespace
} // namespace zl
