#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

constexpr TRect kSmallScreen{0, 0, 1024, 768};
// The same screen under a 24-pixel panel.
constexpr TRect kUnderPanel{0, 24, 1024, 768};
// A screen right of a 1024-pixel one.
constexpr TRect kRightScreen{1024, 0, 2944, 1080};

std::string Text(const TRect& r)
{
    return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " at " + std::to_string(r.Left) + "," +
           std::to_string(r.Top);
}

TEST(WindowPlacementTest, APlaceOffTheAreaComesOntoItAndOneOnItStays)
{
    struct Case {
        const char* what;
        TRect window;
        TRect area;
        int minWidth;
        int minHeight;
        TRect placed;
    };
    const Case cases[] = {
        {"on the area", {100, 50, 900, 610}, kSmallScreen, 620, 400, {100, 50, 900, 610}},
        {"the whole area", kSmallScreen, kSmallScreen, 620, 400, kSmallScreen},
        {"smaller than its minimum, on the area", {10, 10, 330, 250}, kSmallScreen, 620, 400, {10, 10, 330, 250}},
        {"saved on 1920x1080", {560, 232, 1360, 848}, kSmallScreen, 620, 400, {224, 152, 1024, 768}},
        {"past the right edge", {300, 10, 1100, 626}, kSmallScreen, 620, 400, {224, 10, 1024, 626}},
        {"left of and above the area", {-50, -40, 750, 576}, kSmallScreen, 620, 400, {0, 0, 800, 616}},
        {"under the panel", {10, 0, 810, 616}, kUnderPanel, 620, 400, {10, 24, 810, 640}},
        {"larger than the area", {-50, -40, 1350, 960}, kSmallScreen, 620, 400, {0, 0, 1024, 768}},
        {"wider than the area", {100, 100, 1300, 500}, kSmallScreen, 620, 400, {0, 100, 1024, 500}},
        {"higher than the area under the panel", {10, 0, 810, 900}, kUnderPanel, 620, 400, {10, 24, 810, 768}},
        {"minimum larger than the area", {10, 10, 1210, 910}, {0, 0, 640, 480}, 700, 500, {0, 0, 700, 500}},
        {"off a screen that does not start at 0", {2000, 900, 2800, 1516}, kRightScreen, 620, 400,
         {2000, 464, 2800, 1080}},
        {"left of a screen that does not start at 0", {900, 10, 1700, 626}, kRightScreen, 620, 400,
         {1024, 10, 1824, 626}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FitOntoArea(c.window, c.area, c.minWidth, c.minHeight)), Text(c.placed)) << c.what;
}

TEST(WindowPlacementTest, TheScreenHoldingMostOfTheWindow)
{
    const std::vector<TRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    struct Case {
        const char* what;
        TRect window;
        std::vector<TRect> screens;
        int index;
    };
    const Case cases[] = {
        {"on the first only", {100, 100, 900, 716}, screens, 0},
        {"mostly on the second", {1800, 100, 2600, 716}, screens, 1},
        {"mostly on the first", {1500, 100, 2300, 716}, screens, 0},
        {"half on each: the first", {1520, 100, 2320, 716}, screens, 0},
        {"below the second, on the first", {1900, 1030, 2700, 1646}, screens, 0},
        {"off every screen", {4000, 100, 4800, 716}, screens, -1},
        {"left of every screen", {-900, 100, -100, 716}, screens, -1},
        {"no screen", {0, 0, 800, 616}, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenHolding(c.window, c.screens), c.index) << c.what;
}

} // namespace
} // namespace zl
