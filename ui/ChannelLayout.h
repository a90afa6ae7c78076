#pragma once

#include "display/Geometry.h"
#include "platform/Color.h"

#include <array>

namespace zl {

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
