#include "ui/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace zl {

namespace {

// One axis: the window's start and length within the area's.
void FitAxis(int32_t& start, int32_t& length, int32_t areaStart, int32_t areaLength, int minimum)
{
    if (length > areaLength)
        length = std::max(areaLength, minimum);
    start = std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

int64_t Overlap(int32_t start, int32_t end, int32_t otherStart, int32_t otherEnd)
{
    return std::max<int64_t>(0, int64_t{std::min(end, otherEnd)} - std::max(start, otherStart));
}

} // namespace

TRect FitOntoArea(const TRect& window, const TRect& area, int minWidth, int minHeight)
{
    if (area.IsEmpty())
        return window;
    int32_t left = window.Left, width = window.Width();
    int32_t top = window.Top, height = window.Height();
    FitAxis(left, width, area.Left, area.Width(), minWidth);
    FitAxis(top, height, area.Top, area.Height(), minHeight);
    return {left, top, left + width, top + height};
}

int ScreenHolding(const TRect& window, const std::vector<TRect>& screens)
{
    int best = -1;
    int64_t most = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const TRect& s = screens[i];
        const int64_t held = Overlap(window.Left, window.Right, s.Left, s.Right) *
                             Overlap(window.Top, window.Bottom, s.Top, s.Bottom);
        if (held > most) {
            most = held;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace zl
