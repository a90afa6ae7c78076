#include "model/ExportNumber.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zl {

namespace {

struct PowersOfTen {
    static constexpr int kMax = 330;
    std::array<double, kMax + 1> value{};
    PowersOfTen()
    {
        for (int k = 0; k <= kMax; ++k)
            value[static_cast<size_t>(k)] = std::pow(10.0, k);
    }
};

const PowersOfTen kPowers;

// `out` has room for a blank less than a whole number.
char* WriteExact(char* out, double value)
{
    const auto res = std::to_chars(out, out + kExportNumberRoom - 1, value, std::chars_format::scientific, 8);
    for (char* p = out; p != res.ptr; ++p)
        if (*p == 'e')
            *p = 'E';
    return res.ptr;
}

// The nine digits of `magnitude` (as an integer in [1e8, 1e9)) with the
// decimal exponent of the first, when a double scaling decides them beyond
// doubt: the scaled value is off by at most a few units of its last place
// (below 1e-6 here), so only a fraction within that of one half could
// round either way. False then, and for magnitudes outside the table.
bool QuickDigits(double magnitude, uint32_t& digits, int& exponent)
{
    // floor(log10(2^b)) for the binary exponent b: the decimal exponent or one below it.
    if (!(magnitude >= 2.2250738585072014e-308))
        return false; // subnormal
    const int binary = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7FF) - 1023;
    exponent = binary >= 0 ? (binary * 78913) >> 18 : -((-binary * 78913 + (1 << 18) - 1) >> 18);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int k = 8 - exponent;
        if (k > PowersOfTen::kMax || -k > PowersOfTen::kMax)
            return false;
        const double scaled =
            k >= 0 ? magnitude * kPowers.value[static_cast<size_t>(k)] : magnitude / kPowers.value[static_cast<size_t>(-k)];
        if (scaled >= 999999999.5) {
            ++exponent;
            continue;
        }
        // Adding and taking away 1.5 * 2^52 rounds to an integer in the
        // current (half to even) mode, without a library call.
        const double shifted = scaled + 6755399441055744.0;
        const double rounded = shifted - 6755399441055744.0;
        if (std::fabs(scaled - rounded) > 0.5 - 1e-5 || rounded < 1e8)
            return false;
        digits = static_cast<uint32_t>(rounded);
        return true;
    }
    return false;
}

struct DigitPairs {
    std::array<char, 200> text{};
    constexpr DigitPairs()
    {
        for (int i = 0; i < 100; ++i) {
            text[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
            text[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
        }
    }
};

constexpr DigitPairs kPairs;

// The two digits of `pair` (0..99) at `out`.
void PutPair(char* out, uint32_t pair) { std::memcpy(out, &kPairs.text[2 * pair], 2); }

} // namespace

char* WriteExportNumber(char* out, double value, bool signBlank)
{
    // The files are read by other programs: nothing that is not a number may
    // reach them, and -0 would break the column of blanks.
    if (!std::isfinite(value) || value == 0.0)
        value = 0.0;
    if (signBlank && value >= 0.0)
        *out++ = ' ';
    if (value == 0.0) {
        constexpr std::string_view kZero = "0.00000000E+00";
        std::memcpy(out, kZero.data(), kZero.size());
        return out + kZero.size();
    }
    // The library's exact conversion is several times slower than a scaling
    // and is only needed where the scaling leaves the rounding in doubt.
    uint32_t m = 0;
    int exponent = 0;
    if (!QuickDigits(std::fabs(value), m, exponent))
        return WriteExact(out, value);
    size_t n = 0;
    if (value < 0.0)
        out[n++] = '-';
    // The first digit, then the other eight in pairs: four independent
    // divisions instead of a chain of nine.
    const uint32_t rest = m % 100000000u;
    out[n++] = static_cast<char>('0' + m / 100000000u);
    out[n++] = '.';
    const uint32_t high = rest / 10000u;
    const uint32_t low = rest % 10000u;
    PutPair(&out[n], high / 100u);
    PutPair(&out[n + 2], high % 100u);
    PutPair(&out[n + 4], low / 100u);
    PutPair(&out[n + 6], low % 100u);
    n += 8;
    out[n++] = 'E';
    out[n++] = exponent < 0 ? '-' : '+';
    const unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (e >= 100)
        out[n++] = static_cast<char>('0' + e / 100);
    PutPair(&out[n], e % 100);
    return out + n + 2;
}

void AppendExportNumber(std::string& text, double value, bool signBlank)
{
    char buf[kExportNumberRoom];
    text.append(buf, WriteExportNumber(buf, value, signBlank));
}

} // namespace zl
