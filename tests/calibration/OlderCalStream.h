#pragma once

#include "calibration/CalStream.h"
#include "model/Range.h"
#include "tests/model/SweepRange.h"

#include <functional>

namespace zl::test {

// A calibration stream of the older factory format: 521 items, those of the
// 432 points of the calibration grid with one more at index 14 and 88 beyond
// the grid's end, and 522 points in its header; methods one-path on both
// ports. `terms` fills item i.
inline CalStreamContent OlderCalStream(const std::function<void(ExItems&, int i)>& terms)
{
    FOwned<TRange> grid = SweepRange(kSweepCalGrid, 0.3, 1300.0, kLegacyPoints);
    CalStreamContent c;
    c.KitName = "factory";
    c.Params.SweepMode = kSweepCalGrid;
    c.Params.NPoints = kLegacyHeaderPoints;
    c.Params.CommonIFBW = 300;
    c.Method = {5, 5};
    c.ReferenceOk = {true, true};
    for (int i = 0; i < kLegacyItems; ++i) {
        const int point = i < 14 ? i : i - 1;
        ExItems item;
        item.Stimulus = point < kLegacyPoints ? grid->Point(point)->Frequency : 5000.0 + i;
        if (i == 14)
            item.Stimulus = 0.97;
        terms(item, i);
        c.Items.push_back(item);
    }
    return c;
}

} // namespace zl::test
