#pragma once

namespace zl {

class TRange;

// The interval [i, i + 1] of the range's points that holds the stimulus x
// (MHz, or dBm in a power sweep), 0 to count - 2: an estimate from the sweep
// settings, then a walk along the points. Below the sweep gives 0, above it
// count - 2; a value equal to a point's gives that point (the last point
// gives count - 2); in a segment sweep a value in a gap between segments
// gives the first point of the next segment. A sweep type without an
// estimate gives -1. Ranges of fewer than 2 points give 0.
int FindPointIndex(const TRange& range, double x);

} // namespace zl
