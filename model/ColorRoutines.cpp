/*
 * Takes colours apart into channels and puts them together again, with red in the lowest byte,
 * then green, then blue. Most operations go through the channel readers, which resolve system
 * colours first; ColorTowardMid works on the raw value instead.
 */
#include "model/ColorRoutines.h"

#include "platform/Saturate.h"

namespace zl {

int ColorRed(TColor color) { return static_cast<int>(ResolveSystemColor(color) & 0xFF); }
int ColorGreen(TColor color) { return static_cast<int>((ResolveSystemColor(color) >> 8) & 0xFF); }
int ColorBlue(TColor color) { return static_cast<int>((ResolveSystemColor(color) >> 16) & 0xFF); }

TColor MakeColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<TColor>(red) + 256u * green + 65536u * blue;
}

TColor ScaleColor(TColor color, double factor)
{
    auto scale = [factor](int channel) {
        // Saturating before the clamp keeps a huge product within int. A channel of 200 times 1.5
        // gives 300 and becomes 255.
        int v = SaturateToInt(channel * factor);
        return static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    };
    return MakeColor(scale(ColorRed(color)), scale(ColorGreen(color)), scale(ColorBlue(color)));
}

TColor GrayColor(TColor color)
{
    auto level = static_cast<uint8_t>((ColorRed(color) + ColorGreen(color) + ColorBlue(color)) / 3);
    return MakeColor(level, level, level);
}

TColor InvertColor(TColor color)
{
    return MakeColor(static_cast<uint8_t>(255 - ColorRed(color)), static_cast<uint8_t>(255 - ColorGreen(color)),
                     static_cast<uint8_t>(255 - ColorBlue(color)));
}

TColor ColorTowardMid(TColor color, int steps)
{
    // 25 steps take 128 to 253 and 129 to 4; at 26 they would reach 258 and -1 and spill into the
    // neighbouring channel.
    auto move = [steps](int channel) { return channel > 128 ? channel - 5 * steps : channel + 5 * steps; };
    int r = move(static_cast<int>(color & 0xFF));
    int g = move(static_cast<int>((color >> 8) & 0xFF));
    int b = move(static_cast<int>((color >> 16) & 0xFF));
    return static_cast<TColor>(r + 256 * g + 65536 * b);
}

} // namespace zl
