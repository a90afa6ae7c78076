/*
 * Tests the Fourier transforms against a direct sum over the definition, against small results
 * known in closed form, and by going forward and back. Roots builds the table of unit roots that
 * NaiveBin sums with, and the transforms under test work in place on a copy so that the input
 * stays available. ChirpZTransform takes any length, while the radix-2 functions take the exponent
 * r of a length 2^r. No transform divides by the length, so a round trip returns n times the
 * input.
 */
#include "tests/traces/RandomVector.h"
#include "traces/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zl {
namespace {

using test::RandomVector;

// The transform by its definition; the angles are reduced exactly (km mod n)
// so that the reference itself is accurate at every length.
TComplex NaiveBin(const std::vector<TComplex>& x, size_t k, int sign, const std::vector<TComplex>& roots)
{
    // The table must hold the n roots for this same length. Because the roots repeat after n, n =
    // 5, k = 3 and m = 4 use root 12 mod 5 = 2. The negative sign takes the conjugate, so one
    // table serves both directions.
    const size_t n = x.size();
    TComplex sum;
    for (size_t m = 0; m < n; ++m) {
        TComplex r = roots[(m * k) % n];
        sum += x[m] * (sign > 0 ? r : std::conj(r));
    }
    return sum;
}

// The n unit roots with positive angles; n = 4 gives 1, i, -1, -i up to rounding. Each angle is
// computed from j directly, as repeated multiplication would let rounding errors build up.
std::vector<TComplex> Roots(size_t n)
{
    std::vector<TComplex> roots(n);
    for (size_t j = 0; j < n; ++j)
        roots[j] = std::polar(1.0, 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
    return roots;
}

// The largest magnitude in the vector, 0 for an empty one; it scales the tolerance of the round
// trip.
double MaxAbs(const std::vector<TComplex>& v)
{
    double m = 0.0;
    for (const TComplex& z : v)
        m = std::max(m, std::abs(z));
    return m;
}

// Compares the transform of x with the definition at every `stride`-th bin and the last one.
void ExpectMatchesDefinition(const std::vector<TComplex>& x, bool positive, size_t stride = 1)
{
    std::vector<TComplex> y = x;
    ChirpZTransform(y, positive);
    const std::vector<TComplex> roots = Roots(x.size());
    std::vector<size_t> bins;
    for (size_t k = 0; k < x.size(); k += stride)
        bins.push_back(k);
    // A stride may step past the last bin: 97 over 10001 bins ends at 9991, so bin 10000 is added
    // here. With stride 1 it is compared twice, which changes nothing. The input must not be
    // empty, or size() - 1 would wrap around.
    bins.push_back(x.size() - 1);
    double worst = 0.0;
    double scale = 0.0;
    for (size_t k : bins) {
        TComplex ref = NaiveBin(x, k, positive ? 1 : -1, roots);
        worst = std::max(worst, std::abs(y[k] - ref));
        scale = std::max(scale, std::abs(ref));
    }
    // The error is measured against the largest reference bin and not bin by bin, since a bin
    // close to 0 would make a relative error meaningless.
    EXPECT_LE(worst, 1e-9 * scale) << "n " << x.size() << (positive ? " positive" : " negative");
}

TEST(ChirpZTransformTest, EqualsTheDefinitionAtEveryLength)
{
    // These lengths include 1, powers of two, primes and other composites.
    for (size_t n = 1; n <= 70; ++n) {
        const std::vector<TComplex> x = RandomVector(n, static_cast<unsigned>(n));
        ExpectMatchesDefinition(x, true);
        ExpectMatchesDefinition(x, false);
    }
    const std::vector<TComplex> x1000 = RandomVector(1000, 1000);
    ExpectMatchesDefinition(x1000, true);
    ExpectMatchesDefinition(x1000, false);
    const std::vector<TComplex> x10001 = RandomVector(10001, 10001);
    ExpectMatchesDefinition(x10001, true);
    // The direct sum costs n steps per bin, about 1e8 for all the bins at this length, so the
    // second direction compares a sample.
    ExpectMatchesDefinition(x10001, false, 97);
}

TEST(ChirpZTransformTest, KnownSmallTransforms)
{
    const double s = std::numbers::sqrt3 / 2.0;
    const double h = std::numbers::sqrt2 / 2.0;
    struct Case {
        std::vector<TComplex> x;
        bool positive;
        std::vector<TComplex> expected;
    };
    // A single 1 at index 1 turns bin k into the k-th unit root, which shows the sign: for length
    // 3, bin 1 is -0.5 + i*s when positive and -0.5 - i*s when negative. Eight ones add up to 8 in
    // bin 0 and cancel in the others.
    const Case cases[] = {
        {{{2.5, -1.0}}, true, {{2.5, -1.0}}},
        {{1, 0, 0, 0}, true, {1, 1, 1, 1}},
        {{1, 0, 0, 0}, false, {1, 1, 1, 1}},
        {{0, 1, 0}, true, {{1, 0}, {-0.5, s}, {-0.5, -s}}},
        {{0, 1, 0}, false, {{1, 0}, {-0.5, -s}, {-0.5, s}}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, false, {8, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 1, 0, 0, 0, 0, 0, 0}, true,
            {{1, 0}, {h, h}, {0, 1}, {-h, h}, {-1, 0}, {-h, -h}, {0, -1}, {h, -h}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.x.size() << (c.positive ? " positive" : " negative"));
        std::vector<TComplex> y = c.x;
        ChirpZTransform(y, c.positive);
        for (size_t k = 0; k < y.size(); ++k) {
            EXPECT_NEAR(y[k].real(), c.expected[k].real(), 1e-12) << "bin " << k;
            EXPECT_NEAR(y[k].imag(), c.expected[k].imag(), 1e-12) << "bin " << k;
        }
    }
}

TEST(ChirpZTransformTest, ForwardThenBackwardGivesNTimesTheInput)
{
    for (size_t n : {1, 2, 3, 64, 127, 1000, 20002}) {
        const std::vector<TComplex> x = RandomVector(n, 77);
        std::vector<TComplex> y = x;
        ChirpZTransform(y, true);
        ChirpZTransform(y, false);
        double worst = 0.0;
        for (size_t i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(y[i] / static_cast<double>(n) - x[i]));
        EXPECT_LE(worst, 1e-12 * MaxAbs(x)) << "n " << n;
    }
}

TEST(ChirpZTransformTest, ResultsDoNotDependOnWhatIsCached)
{
    // More lengths than the cache holds, alternating, both signs; then again cold.
    const std::vector<size_t> lengths = {5, 6, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 5, 6, 17, 9};
    std::vector<std::vector<TComplex>> warm;
    for (size_t i = 0; i < lengths.size(); ++i) {
        // Seed and direction depend on the call's index alone, so the second loop can repeat each
        // call exactly. Length 5, for one, comes at calls 0, 2 and 12, negative at 0 and 12 and
        // positive at 2.
        std::vector<TComplex> y = RandomVector(lengths[i], static_cast<unsigned>(i));
        ChirpZTransform(y, i % 3 != 0);
        warm.push_back(y);
    }
    for (size_t i = 0; i < lengths.size(); ++i) {
        ClearChirpZCaches();
        std::vector<TComplex> y = RandomVector(lengths[i], static_cast<unsigned>(i));
        ChirpZTransform(y, i % 3 != 0);
        // The comparison is exact: tables taken from the cache must give the same bits as tables
        // built anew.
        for (size_t k = 0; k < y.size(); ++k)
            EXPECT_EQ(y[k], warm[i][k]) << "call " << i << " bin " << k;
    }
}

TEST(FftRadix2Test, EqualsTheDefinitionInBothDirections)
{
    // The largest size first: the smaller ones then run on its twiddle table.
    for (int r : {10, 0, 1, 2, 3, 5, 8}) {
        const size_t n = size_t{1} << r;
        const std::vector<TComplex> x = RandomVector(n, 3);
        const std::vector<TComplex> roots = Roots(n);
        for (bool conjugate : {false, true}) {
            std::vector<TComplex> y = x;
            // The conjugate flag selects the positive exponent, as the sign passed to NaiveBin
            // below shows. With r = 0 the single value must come back unchanged.
            FftRadix2(y.data(), r, conjugate);
            double worst = 0.0;
            for (size_t k = 0; k < n; ++k)
                worst = std::max(worst, std::abs(y[k] - NaiveBin(x, k, conjugate ? 1 : -1, roots)));
            EXPECT_LE(worst, 1e-12 * static_cast<double>(n)) << "size " << n << " conjugate " << conjugate;
        }
    }
}

// Mirrors the lowest r bits of i: with r = 3, index 1 (001) becomes 4 (100). With r = 0 the result
// is 0.
size_t BitReversed(size_t i, int r)
{
    size_t j = 0;
    for (int b = 0; b < r; ++b)
        j |= ((i >> b) & 1) << (r - 1 - b);
    return j;
}

TEST(FftRadix2Test, ScrambledHalvesOfAConvolution)
{
    for (int r : {0, 1, 2, 3, 6, 11}) {
        const size_t n = size_t{1} << r;
        const std::vector<TComplex> x = RandomVector(n, 11);
        const std::vector<TComplex> roots = Roots(n);
        std::vector<TComplex> y = x;
        FftToBitReversed(y.data(), r);
        double worst = 0.0;
        // Bin k of the forward transform lies at the mirrored index, so for n = 8 bin 1 is found
        // at y[4].
        for (size_t k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(y[BitReversed(k, r)] - NaiveBin(x, k, -1, roots)));
        EXPECT_LE(worst, 1e-12 * static_cast<double>(n)) << "size " << n;
        // The way back takes the mirrored order as it is. A convolution can therefore multiply two
        // spectra element by element without sorting either of them.
        InverseFftFromBitReversed(y.data(), r);
        worst = 0.0;
        for (size_t i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(y[i] / static_cast<double>(n) - x[i]));
        EXPECT_LE(worst, 1e-13) << "size " << n;
    }
}

} // namespace
} // namespace zl
