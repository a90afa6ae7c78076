#include "traces/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace zl {
namespace {

// std::complex multiplication checks every product for NaN (Annex G); the
// inner loops are hot and their data are finite.
inline TComplex Mul(const TComplex& a, const TComplex& b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Everything a transform of a seen length reuses.
struct ChirpEntry {
    int n = 0;
    int r = 0; // padded size 2^r >= 2n - 1
    std::vector<TComplex> chirp; // exp(i pi k^2 / n), k < n
    // Spectrum of conj(chirp) spread over +-k, divided by 2^r, in bit-reversed order.
    std::vector<TComplex> filter;
    uint64_t lastUse = 0;
};

constexpr size_t kMaxEntries = 8;

struct Caches {
    // Entries [h, 2h) hold exp(-i pi j / h), j < h: every stage of every size up to twiddles.size().
    std::vector<TComplex> twiddles;
    std::vector<ChirpEntry> entries;
    std::vector<TComplex> work;
    uint64_t clock = 0;
};

thread_local Caches caches;

void EnsureTwiddles(size_t size)
{
    std::vector<TComplex>& t = caches.twiddles;
    if (t.size() >= size)
        return;
    t.assign(size, TComplex(1.0, 0.0));
    const size_t top = size / 2;
    for (size_t j = 0; j < top; ++j) {
        double angle = -std::numbers::pi * static_cast<double>(j) / static_cast<double>(top);
        t[top + j] = TComplex(std::cos(angle), std::sin(angle));
    }
    for (size_t h = top / 2; h >= 1; h /= 2) {
        const size_t stride = top / h;
        for (size_t j = 0; j < h; ++j)
            t[h + j] = t[top + j * stride];
    }
}

// Decimation in time: bit-reversed input, natural output.
template <bool Conjugate>
void Butterflies(TComplex* a, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2) {
        TComplex u = a[i];
        a[i] = u + a[i + 1];
        a[i + 1] = u - a[i + 1];
    }
    const TComplex* t = caches.twiddles.data();
    for (size_t h = 2; h < size; h *= 2) {
        const TComplex* w = t + h;
        for (size_t start = 0; start < size; start += 2 * h) {
            TComplex* lo = a + start;
            TComplex* hi = lo + h;
            for (size_t j = 0; j < h; ++j) {
                TComplex tw = Conjugate ? std::conj(w[j]) : w[j];
                TComplex v = Mul(tw, hi[j]);
                hi[j] = lo[j] - v;
                lo[j] = lo[j] + v;
            }
        }
    }
}

// Decimation in frequency: natural input, bit-reversed output.
void ButterfliesToBitReversed(TComplex* a, size_t size)
{
    const TComplex* t = caches.twiddles.data();
    for (size_t h = size / 2; h >= 2; h /= 2) {
        const TComplex* w = t + h;
        for (size_t start = 0; start < size; start += 2 * h) {
            TComplex* lo = a + start;
            TComplex* hi = lo + h;
            for (size_t j = 0; j < h; ++j) {
                TComplex u = lo[j];
                lo[j] = u + hi[j];
                hi[j] = Mul(u - hi[j], w[j]);
            }
        }
    }
    for (size_t i = 0; i + 1 < size; i += 2) {
        TComplex u = a[i];
        a[i] = u + a[i + 1];
        a[i + 1] = u - a[i + 1];
    }
}

ChirpEntry& EntryFor(int n)
{
    ++caches.clock;
    for (ChirpEntry& e : caches.entries)
        if (e.n == n) {
            e.lastUse = caches.clock;
            return e;
        }
    ChirpEntry* entry;
    if (caches.entries.size() < kMaxEntries) {
        entry = &caches.entries.emplace_back();
    } else {
        entry = &*std::min_element(caches.entries.begin(), caches.entries.end(),
            [](const ChirpEntry& a, const ChirpEntry& b) { return a.lastUse < b.lastUse; });
    }
    entry->n = n;
    entry->lastUse = caches.clock;
    entry->r = CeilLog2(2LL * n - 1);
    const size_t size = size_t{1} << entry->r;

    // k^2 is reduced modulo 2n first: the angle stays below 2 pi and keeps its precision.
    entry->chirp.resize(n);
    const int64_t period = 2LL * n;
    for (int64_t k = 0; k < n; ++k) {
        double angle = std::numbers::pi * static_cast<double>((k * k) % period) / n;
        entry->chirp[k] = TComplex(std::cos(angle), std::sin(angle));
    }

    entry->filter.assign(size, TComplex());
    entry->filter[0] = std::conj(entry->chirp[0]);
    for (int k = 1; k < n; ++k) {
        entry->filter[k] = std::conj(entry->chirp[k]);
        entry->filter[size - k] = entry->filter[k];
    }
    FftToBitReversed(entry->filter.data(), entry->r);
    const double scale = 1.0 / static_cast<double>(size);
    for (TComplex& f : entry->filter)
        f *= scale;
    return *entry;
}

} // namespace

int CeilLog2(long long n)
{
    int r = 0;
    while ((1LL << r) < n)
        ++r;
    return r;
}

void FftRadix2(TComplex* a, int r, bool conjugate)
{
    const size_t size = size_t{1} << r;
    if (size < 2)
        return;
    EnsureTwiddles(size);
    for (size_t i = 1, j = 0; i < size; ++i) {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    if (conjugate)
        Butterflies<true>(a, size);
    else
        Butterflies<false>(a, size);
}

void FftToBitReversed(TComplex* a, int r)
{
    const size_t size = size_t{1} << r;
    if (size < 2)
        return;
    EnsureTwiddles(size);
    ButterfliesToBitReversed(a, size);
}

void InverseFftFromBitReversed(TComplex* a, int r)
{
    const size_t size = size_t{1} << r;
    if (size < 2)
        return;
    EnsureTwiddles(size);
    Butterflies<true>(a, size);
}

// With c_k = exp(i pi k^2 / n): km = (k^2 + m^2 - (k - m)^2) / 2, so
// X_k = c_k sum_m (x_m c_m) conj(c_(k-m)), a convolution done by FFT.
// The negative sign conjugates every chirp; the filter is even in k, so its
// spectrum for that sign is the conjugate of the cached one.
void ChirpZTransform(std::span<TComplex> x, bool positive)
{
    const int n = static_cast<int>(x.size());
    if (n <= 1)
        return;
    ChirpEntry& entry = EntryFor(n);
    const size_t size = size_t{1} << entry.r;
    std::vector<TComplex>& work = caches.work;
    if (work.size() < size)
        work.resize(size);
    const TComplex* c = entry.chirp.data();
    const TComplex* f = entry.filter.data();
    TComplex* w = work.data();
    for (int m = 0; m < n; ++m)
        w[m] = Mul(x[m], positive ? c[m] : std::conj(c[m]));
    std::fill(w + n, w + size, TComplex());
    FftToBitReversed(w, entry.r);
    for (size_t k = 0; k < size; ++k)
        w[k] = Mul(w[k], positive ? f[k] : std::conj(f[k]));
    InverseFftFromBitReversed(w, entry.r);
    for (int k = 0; k < n; ++k)
        x[k] = Mul(w[k], positive ? c[k] : std::conj(c[k]));
}

void ClearChirpZCaches()
{
    caches = Caches();
}

} // namespace zl
