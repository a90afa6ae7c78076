#pragma once

namespace zl {

class TRange;

// How far apart two stimuli may lie and still be one calibration point:
// MHz for frequencies, dB for source powers.
inline constexpr double kCalStimulusTolerance = 0.00001;

// The two sweeps have the same points: as many, each at the same frequency
// and source power. Calibration pairs readings by point index, so only
// readings of one grid can be combined.
bool SameGrid(const TRange& a, const TRange& b);

} // namespace zl
