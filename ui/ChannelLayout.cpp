/*
 * Derives both answers from the layout number alone: how many channels show and where each slot
 * lies. Neither function keeps state, and an unknown number is accepted by both.
 */
#include "ui/ChannelLayout.h"

namespace zl {

int ChannelLimitOf(int layout)
{
    static constexpr int kLimits[kChannelLayouts] = {1, 2, 2, 3, 3, 4};
    // The range test keeps the index inside the table.
    return layout >= 0 && layout < kChannelLayouts ? kLimits[layout] : 1;
}

std::array<TRect, kChannelSlots> ComputeViewRects(int layout, const TRect& client)
{
    std::array<TRect, kChannelSlots> r;
    // Every slot starts as the whole area, so a case moves only the edges that differ.
    r.fill(client);
    const int mx = (client.Right - client.Left) / 2;
    const int my = (client.Bottom - client.Top) / 2;
    switch (layout) {
    case 0:
        break;
    case 1:
        r[0].Bottom = my;
        r[1].Top = my;
        break;
    case 2:
        r[0].Right = mx;
        r[1].Left = mx;
        break;
    case 3:
        r[0].Bottom = my;
        r[1].Top = my, r[1].Right = mx;
        r[2].Top = my, r[2].Left = mx;
        break;
    case 4:
        r[0].Right = mx;
        r[1].Left = mx, r[1].Bottom = my;
        r[2].Left = mx, r[2].Top = my;
        break;
    // A client area of 0, 0, 801, 600 gives mx 400 and my 300: slot 0 spans 0 to 400 across, slot
    // 3 spans 400 to 801 and takes the odd pixel.
    case 5:
        r[0].Right = mx, r[0].Bottom = my;
        r[1].Left = mx, r[1].Bottom = my;
        r[2].Top = my, r[2].Right = mx;
        r[3].Left = mx, r[3].Top = my;
        break;
    default:
        break;
    }
    return r;
}

} // namespace zl
