#pragma once

namespace zl {

// How wide the transform's response to a single reflection is for a Kaiser
// window Beta: the impulse width (bandpass, lowpass impulse) or the step's
// rise time (lowpass step, ResponseType 2), in seconds, over a sweep span
// in MHz; linear between the tabled betas 0, 1, ..., 13. The lowpass
// impulse sees twice the span (its sweep is mirrored to negative
// frequencies), so its width is half. A zero span gives 0.
double ImpulseWidthOfBeta(double beta, int responseType, double spanMHz);

// The inverse: the Beta that gives `width` seconds, extrapolated from the
// end rows for widths outside the table (the caller clamps).
double BetaOfImpulseWidth(double width, int responseType, double spanMHz);

} // namespace zl
