/*
 * Walks both ranges by point index and stops at the first difference.
 */
#include "calibration/SweepGrid.h"

#include "model/Range.h"

#include <cmath>

namespace zl {

bool SameGrid(const TRange& a, const TRange& b)
{
    const int n = a.PointCount();
    if (b.PointCount() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        const TFPoint* p = a.Point(i);
        const TFPoint* q = b.Point(i);
        if (!p || !q)
            return false;
        // The negated form makes a NaN frequency or power count as a difference; a plain > would
        // let it pass.
        if (!(std::fabs(p->Frequency - q->Frequency) <= kCalStimulusTolerance &&
              std::fabs(p->Power - q->Power) <= kCalStimulusTolerance))
            return false;
    }
    return true;
}

} // namespace zl
