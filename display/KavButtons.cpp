/*
 * Derives key shades and readable text colours from a background colour, in integer arithmetic.
 */
#include "display/KavButtons.h"

#include "model/ColorRoutines.h"

#include <algorithm>

namespace zl {

TColor ColorProcent(TColor color, int percent)
{
    // 200 at 150 percent computes 300 and is held to 255; 5 at 50 percent gives 2.
    auto shade = [percent](int channel) { return static_cast<uint8_t>(std::clamp(channel * percent / 100, 0, 255)); };
    return MakeColor(shade(ColorRed(color)), shade(ColorGreen(color)), shade(ColorBlue(color)));
}

bool IsBrightFace(TColor face) { return (ColorRed(face) + ColorGreen(face) + ColorBlue(face)) / 3 > 150; }

TColor KeyTextColor(TColor face, bool enabled)
{
    const bool bright = IsBrightFace(face);
    if (enabled)
        return bright ? MakeColor(0, 0, 0) : MakeColor(255, 255, 255);
    return bright ? MakeColor(128, 128, 128) : MakeColor(192, 192, 192);
}

TColor EditorTextColor(TColor background)
{
    // Weights reach 1530, so grey 106 (636) still takes white text and grey 107 (642) black.
    const int weight = 2 * ColorRed(background) + 3 * ColorGreen(background) + ColorBlue(background);
    return weight <= 638 ? MakeColor(255, 255, 255) : MakeColor(0, 0, 0);
}

} // namespace zl
