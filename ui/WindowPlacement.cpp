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

// Whether every part of `window` lies on one or another of `areas`; an
// empty window lies on none.
bool LiesWholeOn(const TRect& window, const std::vector<TRect>& areas)
{
    if (window.IsEmpty())
        return false;
    // The window cut along every edge of an area that crosses it: each cell
    // lies whole on some area or on none.
    std::vector<int32_t> xs = {window.Left, window.Right};
    std::vector<int32_t> ys = {window.Top, window.Bottom};
    for (const TRect& a : areas) {
        for (const int32_t x : {a.Left, a.Right})
            if (x > window.Left && x < window.Right)
                xs.push_back(x);
        for (const int32_t y : {a.Top, a.Bottom})
            if (y > window.Top && y < window.Bottom)
                ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const TRect cell{xs[i], ys[j], xs[i + 1], ys[j + 1]};
            if (cell.IsEmpty())
                continue;
            const bool covered = std::any_of(areas.begin(), areas.end(), [&cell](const TRect& a) {
                return a.Left <= cell.Left && cell.Right <= a.Right && a.Top <= cell.Top && cell.Bottom <= a.Bottom;
            });
            if (!covered)
                return false;
        }
    return true;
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

TRect PlaceOnScreens(const TRect& window, const std::vector<TScreenArea>& screens, int minWidth, int minHeight)
{
    // Fitted at a smaller size, the window would grow past the edge the fit
    // kept it from.
    const TRect sized{window.Left, window.Top, window.Left + std::max(window.Width(), minWidth),
                      window.Top + std::max(window.Height(), minHeight)};
    if (screens.empty())
        return sized;
    std::vector<TRect> places, works;
    for (const TScreenArea& screen : screens) {
        places.push_back(screen.Place);
        works.push_back(screen.Work);
    }
    if (LiesWholeOn(sized, works))
        return sized;
    const int holding = ScreenHolding(sized, places);
    return FitOntoArea(sized, works[static_cast<size_t>(std::max(holding, 0))], minWidth, minHeight);
}

} // namespace zl
