/*
 * Fixed colours pin down how a face is shaded by a percentage and which text colour goes on it.
 * Keys judge a face by the plain average of its channels, editors judge a background by the
 * weighted sum 2 R + 3 G + B, so the two have separate thresholds.
 */
#include "display/KavButtons.h"
#include "model/ColorRoutines.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(KavButtonsTest, ShadesOfAFace)
{
    // 200 x 130 / 100 = 260 is held at 255, while the other channels give 130 and 65.
    EXPECT_EQ(ColorProcent(MakeColor(200, 100, 50), 130), MakeColor(255, 130, 65));
    EXPECT_EQ(ColorProcent(MakeColor(200, 100, 50), 0), MakeColor(0, 0, 0));
    // Integer arithmetic: 216 x 111 / 100 = 239.76 gives 239.
    EXPECT_EQ(ColorProcent(MakeColor(216, 212, 200), 111), MakeColor(239, 235, 222));
    EXPECT_EQ(ColorProcent(MakeColor(216, 212, 200), 60), MakeColor(129, 127, 120)); // the selected face
    EXPECT_EQ(ColorProcent(kSystemColorFlag | 15, 100), MakeColor(212, 208, 200));   // system colours resolve
}

TEST(KavButtonsTest, TextColours)
{
    struct Case {
        TColor face;
        bool bright;
        TColor enabled, disabled;
    };
    const TColor black = MakeColor(0, 0, 0), white = MakeColor(255, 255, 255);
    const TColor grey = MakeColor(128, 128, 128), silver = MakeColor(192, 192, 192);
    // The last two rows straddle the border: a sum of 452 gives 150, still dark, and 453 gives
    // 151, which is bright.
    const Case cases[] = {
        {MakeColor(216, 212, 200), true, black, grey},
        {MakeColor(130, 127, 120), false, white, silver},
        {MakeColor(150, 150, 150), false, white, silver}, // an average of exactly 150 is dark
        {MakeColor(152, 150, 150), false, white, silver}, // 452 div 3 = 150
        {MakeColor(153, 150, 150), true, black, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.face);
        EXPECT_EQ(IsBrightFace(c.face), c.bright);
        EXPECT_EQ(KeyTextColor(c.face, true), c.enabled);
        EXPECT_EQ(KeyTextColor(c.face, false), c.disabled);
    }

    EXPECT_EQ(EditorTextColor(MakeColor(255, 255, 255)), black);
    EXPECT_EQ(EditorTextColor(MakeColor(15, 15, 15)), white);
    // The dark side ends at 638: one more step of blue makes 639 and turns the text black.
    EXPECT_EQ(EditorTextColor(MakeColor(100, 100, 138)), white); // 2 R + 3 G + B = 638
    EXPECT_EQ(EditorTextColor(MakeColor(100, 100, 139)), black);
}

} // namespace
} // namespace zl
