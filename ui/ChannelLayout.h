#pragma once

#include "platform/Color.h"

#include <array>

namespace zl {

// A window rectangle; right and bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

inline constexpr int kChannelSlots = 4;
inline constexpr int kChannelLayouts = 6;

// Frame colours of a shown channel window.
inline constexpr TColor kActiveChannelColor = 13161688; // RGB 216, 212, 200
inline constexpr TColor kChannelColor = 7896962;        // RGB 130, 127, 120; also the graph area

// How many channels layout 0..5 shows (1, 2, 2, 3, 3, 4); 1 for any other value.
int ChannelLimitOf(int layout);

// The windows' rectangles of a layout in the graph area's client rectangle:
// halves split at the truncated middle, neighbours sharing the dividing line.
// Rectangles the layout does not use are left as the client rectangle; a
// layout outside 0..5 leaves every one as it is.
std::array<TRect, kChannelSlots> ComputeViewRects(int layout, const TRect& client);

} // namespace zl
