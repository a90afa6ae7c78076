#pragma once

#include "model/Complex.h"

#include <span>

namespace zl {

// In-place radix-2 FFT of 2^r values, unscaled: A[k] = sum a[j] exp(-2 pi i jk/N),
// or exp(+2 pi i jk/N) with `conjugate`. The twiddles of the largest size seen
// so far are kept per thread and serve every smaller size.
void FftRadix2(TComplex* a, int r, bool conjugate);

// The two halves of a convolution by FFT without reordering: the forward
// transform (exp(-...)) leaves its result in bit-reversed order, and the
// inverse (exp(+...), unscaled) takes its input in that order. A spectrum
// multiplied in between must be in the same order.
void FftToBitReversed(TComplex* a, int r);
void InverseFftFromBitReversed(TComplex* a, int r);

// In-place discrete Fourier transform of any length, unscaled:
// X[k] = sum x[m] exp(s 2 pi i km/n), s = +1 when `positive`, else -1.
// One sign followed by the other gives n times the input.
// Bluestein's method over the power-of-two FFT; the chirp and its filter spectrum are
// cached per length (a few lengths at once, since channels with different
// point counts alternate), per thread.
void ChirpZTransform(std::span<TComplex> x, bool positive);

// Frees the caches of the calling thread (the next transforms start cold).
void ClearChirpZCaches();

// The smallest power of two that is at least n (1 for n <= 1), and its log2.
int CeilLog2(long long n);

} // namespace zl
