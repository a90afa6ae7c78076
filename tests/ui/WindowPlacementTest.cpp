/*
 * Checks the arithmetic that brings a window rectangle back onto the screens present, using plain
 * rectangles and no real window or display. FitOntoArea is tried against one area, ScreenHolding
 * on the choice among several screens, and PlaceOnScreens on the whole rule: a place that the
 * joined work areas cover is kept, and another is fitted onto the screen holding most of it. Each
 * test walks a table of cases and adds the row's label to a failure. Rectangles are compared as
 * text, so a failure prints size and corner.
 */
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

// Rectangles are written left, top, right, bottom, and the size is the plain difference, so this
// one is 1024 wide and 768 high.
constexpr TRect kSmallScreen{0, 0, 1024, 768};
// The same screen under a 24-pixel panel.
constexpr TRect kUnderPanel{0, 24, 1024, 768};
// A screen right of a 1024-pixel one.
constexpr TRect kRightScreen{1024, 0, 2944, 1080};

// Gives {100, 50, 900, 610} as "800x560 at 100,50". Size and corner together fix all four edges,
// so equal texts mean equal rectangles.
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
    // The size is cut to the area but not below the minimum, then the rectangle is moved, the left
    // and top edges winning. The place saved on 1920x1080 is 800x616 and fits, so its left becomes
    // 1024 - 800 = 224 and its top 768 - 616 = 152. A window already under the minimum is not
    // enlarged here: 320x240 stays. With a minimum of 700x500 on a 640x480 area the result is
    // 700x500 at 0,0, reaching past the right and bottom edges.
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
    // The second screen is 56 pixels less high than the first, which leaves a strip below it that
    // belongs to no screen.
    const std::vector<TRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    struct Case {
        const char* what;
        TRect window;
        std::vector<TRect> screens;
        // Position in `screens`, or -1 where no screen overlaps the window.
        int index;
    };
    // The overlapping area decides, and a tie goes to the earlier screen. From 1500 to 2300 the
    // first screen has 420 columns and the second 380; from 1520 to 2320 both have 400, so index 0
    // wins. The window at 1900,1030 lies mostly off both, but its 20x50 corner on the first is
    // enough, as the second ends at 1024.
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

TEST(WindowPlacementTest, APlaceWholeOnTheScreensIsKeptAndAnyOtherComesWholeOntoOne)
{
    // Side by side: A (the primary) and the larger B right of it, or A
    // under a 24-pixel panel.
    const TScreenArea a{kSmallScreen, kSmallScreen};
    const TScreenArea b{{1024, 0, 2304, 1024}, {1024, 0, 2304, 1024}};
    // The first rectangle is the whole screen and the second its work area, which here starts
    // below the panel.
    const TScreenArea aUnderPanel{kSmallScreen, kUnderPanel};
    const std::vector<TScreenArea> one = {a};
    const std::vector<TScreenArea> two = {a, b};
    const std::vector<TScreenArea> panel = {aUnderPanel, b};
    struct Case {
        const char* what;
        // The first entry serves as the primary: it receives a window that lies on no screen.
        std::vector<TScreenArea> screens;
        TRect window;
        TRect placed;
    };
    // The 620x400 minimum is applied before a screen is chosen. A 0x0 place at 1000,700 grows to
    // end at 1620,1100; on the single screen it moves back to 1024 - 620 = 404 and 768 - 400 =
    // 368. With B present the grown window has 24x68 pixels on A and 596x324 on B, so it goes to B
    // at 1024,624.
    const Case cases[] = {
        {"whole on the one screen", one, {100, 50, 900, 610}, {100, 50, 900, 610}},
        {"partly right of the one screen", one, {300, 10, 1100, 626}, {224, 10, 1024, 626}},
        {"on no screen: onto the primary", one, {3000, 100, 3800, 716}, {224, 100, 1024, 716}},
        {"larger than the one screen", one, {-50, -40, 1350, 960}, {0, 0, 1024, 768}},
        {"0x0 at the corner of the one screen", one, {1000, 700, 1000, 700}, {404, 368, 1024, 768}},
        {"320x240 near the corner of the one screen", one, {900, 600, 1220, 840}, {404, 368, 1024, 768}},
        {"smaller than its minimum, on the screen", one, {10, 10, 330, 250}, {10, 10, 630, 410}},
        {"whole on A", two, {100, 50, 900, 610}, {100, 50, 900, 610}},
        {"whole on B", two, {1100, 300, 1900, 916}, {1100, 300, 1900, 916}},
        {"across A and B, whole on them", two, {700, 100, 1500, 716}, {700, 100, 1500, 716}},
        {"across A and B, partly below A: onto B", two, {700, 300, 1500, 916}, {1024, 300, 1824, 916}},
        {"across A and B, partly below B: onto B", two, {700, 600, 1500, 1216}, {1024, 408, 1824, 1024}},
        {"on no screen: onto the primary", two, {-900, 100, -100, 716}, {0, 100, 800, 716}},
        {"larger than every screen: onto B, where most of it lies", two, {-100, -100, 2500, 1200},
         {1024, 0, 2304, 1024}},
        {"0x0 at A's corner: onto B, where most of it would lie", two, {1000, 700, 1000, 700},
         {1024, 624, 1644, 1024}},
        {"across A and B, whole on their work areas", panel, {700, 30, 1500, 646}, {700, 30, 1500, 646}},
        {"partly under A's panel", panel, {100, 10, 900, 626}, {100, 24, 900, 640}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(PlaceOnScreens(c.window, c.screens, 620, 400)), Text(c.placed)) << c.what;
    // With no screen to fit onto, the corner is kept and the minimum size still applies.
    EXPECT_EQ(Text(PlaceOnScreens({1000, 700, 1000, 700}, {}, 620, 400)), Text({1000, 700, 1620, 1100}))
        << "no screen";
}

TEST(WindowPlacementTest, APlaceWiderOrHigherThanOneScreenIsKeptAtAStartARecallAndEveryDisplayChange)
{
    // A (the primary) with B right of it; three in a row (C right of B);
    // three stacked (B under A, C under B); and the row with a 24-pixel
    // panel along the top of B.
    const TScreenArea a{kSmallScreen, kSmallScreen};
    const TScreenArea b{{1024, 0, 2304, 1024}, {1024, 0, 2304, 1024}};
    const TScreenArea cRight{{2304, 0, 3328, 768}, {2304, 0, 3328, 768}};
    // B is wider than A here, so a window can lie within B's width and still overhang A on the
    // right.
    const TScreenArea bUnder{{0, 768, 1280, 1792}, {0, 768, 1280, 1792}};
    const TScreenArea cUnder{{0, 1792, 1024, 2560}, {0, 1792, 1024, 2560}};
    // The work area starts at 24 while the screen still starts at 0, so a wide window with its top
    // at 10 must move and one with its top at 30 may stay.
    const TScreenArea bUnderPanel{{1024, 0, 2304, 1024}, {1024, 24, 2304, 1024}};
    const std::vector<TScreenArea> two = {a, b};
    const std::vector<TScreenArea> row = {a, b, cRight};
    const std::vector<TScreenArea> stack = {a, bUnder, cUnder};
    const std::vector<TScreenArea> panelRow = {a, bUnderPanel, cRight};
    struct Case {
        const char* what;
        std::vector<TScreenArea> screens;
        TRect window;
        TRect placed;
    };
    // Being larger than one screen is no reason to shrink; what counts is whether the screens
    // together cover the window. Down to 768 A and B cover 100 to 1900. With the bottom at 910 a
    // part lies below A: A holds 924x758 pixels and B 876x900, so B takes the window and cuts its
    // width from 1800 to 1280. In the stack a 1200 wide window overhangs A, B holds 1200x842
    // against 1024x758, and the height is cut from 1600 to 1024.
    const Case cases[] = {
        {"1800 wide across A and B", two, {100, 10, 1900, 610}, {100, 10, 1900, 610}},
        {"1300 wide across A and B", two, {500, 10, 1800, 610}, {500, 10, 1800, 610}},
        {"as wide as A, across A and B", two, {500, 10, 1524, 610}, {500, 10, 1524, 610}},
        {"the top of A and B whole", two, {0, 0, 2304, 768}, {0, 0, 2304, 768}},
        {"1800 wide, partly below A: onto B, which holds the most", two, {100, 10, 1900, 910},
         {1024, 10, 2304, 910}},
        {"2872 wide across A, B and C", row, {100, 10, 2972, 610}, {100, 10, 2972, 610}},
        {"the top of A, B and C whole", row, {0, 0, 3328, 768}, {0, 0, 3328, 768}},
        {"2872 wide, partly under B's panel: onto B", panelRow, {100, 10, 2972, 610}, {1024, 24, 2304, 624}},
        {"2872 wide across A, B and C below B's panel", panelRow, {100, 30, 2972, 630}, {100, 30, 2972, 630}},
        {"2104 high down A, B and C", stack, {100, 10, 900, 2114}, {100, 10, 900, 2114}},
        {"the left of A, B and C whole", stack, {0, 0, 1024, 2560}, {0, 0, 1024, 2560}},
        {"1600 high, partly right of A: onto B, which holds the most", stack, {0, 10, 1200, 1610},
         {0, 768, 1200, 1792}},
    };
    for (const Case& c : cases) {
        // At a start and at a recall the place read goes through the rule;
        // a display change puts the window where it lies through it again.
        const TRect placed = PlaceOnScreens(c.window, c.screens, 620, 400);
        EXPECT_EQ(Text(placed), Text(c.placed)) << c.what;
        // A placed window must be a fixed point of the rule; otherwise it would creep or shrink at
        // each display change.
        EXPECT_EQ(Text(PlaceOnScreens(placed, c.screens, 620, 400)), Text(c.placed)) << c.what << ", again";
    }
}

} // namespace
} // namespace zl
