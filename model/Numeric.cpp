#include "model/Numeric.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <numbers>

namespace zl {

TComplex SmithDivide(const TComplex& a, const TComplex& b)
{
    double c = b.real(), d = b.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        if (c == 0.0)
            return TComplex(a.real() / c, a.imag() / c);
        double r = d / c;
        double den = c + d * r;
        return TComplex((a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den);
    }
    double r = c / d;
    double den = c * r + d;
    return TComplex((a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den);
}

void RoundToStep(double& value, int steps, double minimumStep)
{
    if (!std::isfinite(value))
        return;
    double step = minimumStep;
    int decade = 0;
    bool decadeStep = false;
    double magnitude = std::fabs(value);
    if (magnitude > minimumStep) {
        decade = static_cast<int>(std::floor(std::log10(magnitude))) - 1;
        double candidate = std::pow(10.0, decade);
        if (candidate > minimumStep) {
            step = candidate;
            decadeStep = true;
        }
    }
    if (!(step > 0.0) || !std::isfinite(step))
        return; // a zero step has no multiples: leave the value as it is
    value += steps * step;
    double count = std::floor(value / step + 0.5);
    // Dividing by a power of ten keeps results like 0.12 exact to the last bit.
    value = (decadeStep && decade < 0) ? count / std::pow(10.0, -decade) : count * step;
}

double ParseFloat(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    std::string s(text.substr(b, e - b));
    for (char& c : s)
        if (c == ',')
            c = '.';
    auto value = TryParseFloat(s);
    if (!value)
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return *value;
}

namespace {

struct SeparatorTable {
    std::array<bool, 256> is{};
    constexpr SeparatorTable()
    {
        for (unsigned char c : std::string_view(" \t!:;|\r\n"))
            is[c] = true;
    }
};

constexpr SeparatorTable kSeparators;

// One table look-up instead of eight comparisons: it runs for every byte between numbers.
constexpr bool IsListSeparator(char c) { return kSeparators.is[static_cast<unsigned char>(c)]; }

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa × 10^scale as one exact product or quotient of two exact doubles,
// rounded as the library rounds it; false when the power is beyond the table.
inline bool ScaledExactly(uint64_t mantissa, int scale, bool negative, double& value)
{
    double v = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (scale > 22 || scale < -22)
            return false;
        v = scale >= 0 ? v * kPowersOfTen[scale] : v / kPowersOfTen[-scale];
    }
    value = negative ? -v : v;
    return true;
}

// Eight decimal digits at `p` as one number, or false when any of them is
// not a digit: the data files' nine-digit numbers take one step instead of eight.
inline bool EightDigitsAt(const char* p, uint64_t& value)
{
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    // Every byte is 0x30..0x39 exactly when its high nibble is 3 and adding 6 keeps it so.
    if (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
        0x3333333333333333ull)
        return false;
    v -= 0x3030303030303030ull;
    // Pairs, then fours, then all eight, the first byte (the first digit) the most significant.
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = v;
    return true;
}

// The plain decimal number that starts at `i` ("-1.23456789E+05"), read
// without the library's general conversion: a digit string up to 2^53 and a
// power of ten up to 22 make the value one exact product or quotient of two
// exact doubles, rounded as the library rounds it. Gives the index after the
// number, or npos when anything else stands there (the library decides then).
size_t QuickDecimalAt(std::string_view t, size_t i, double& value)
{
    static_assert(std::endian::native == std::endian::little, "EightDigitsAt reads the first digit lowest");
    constexpr size_t kNone = std::string_view::npos;
    constexpr uint64_t kExact = uint64_t{1} << 53;
    const size_t n = t.size();
    const char* d = t.data();
    bool negative = false;
    if (i < n && (d[i] == '+' || d[i] == '-'))
        negative = d[i++] == '-';
    uint64_t mantissa = 0;
    int scale = 0; // power of ten of the last digit taken
    const size_t first = i;
    for (; i < n && static_cast<unsigned>(d[i] - '0') < 10; ++i) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(d[i] - '0');
        if (mantissa > kExact)
            return kNone;
    }
    size_t digits = i - first;
    if (i < n && d[i] == '.') {
        const size_t fraction = ++i;
        // Eight digits at a time while the product cannot pass 2^64.
        uint64_t eight = 0;
        while (n - i >= 8 && mantissa < 10000000000ull && EightDigitsAt(d + i, eight)) {
            mantissa = mantissa * 100000000ull + eight;
            i += 8;
        }
        if (mantissa > kExact)
            return kNone;
        for (; i < n && static_cast<unsigned>(d[i] - '0') < 10; ++i) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(d[i] - '0');
            if (mantissa > kExact)
                return kNone;
        }
        scale = -static_cast<int>(i - fraction);
        digits += i - fraction;
    }
    if (digits == 0)
        return kNone;
    if (i < n && (d[i] == 'e' || d[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (d[i] == '+' || d[i] == '-'))
            negativeExponent = d[i++] == '-';
        int exponent = 0;
        const size_t exponentFirst = i;
        for (; i < n && static_cast<unsigned>(d[i] - '0') < 10; ++i)
            if (exponent < 10000)
                exponent = exponent * 10 + (d[i] - '0');
        if (i == exponentFirst)
            return kNone;
        scale += negativeExponent ? -exponent : exponent;
    }
    if (i < n && !IsListSeparator(d[i]))
        return kNone;
    return ScaledExactly(mantissa, scale, negative, value) ? i : kNone;
}

// The export files' own form at `i`, "-1.23456789E-05" (nine digits, a
// two-digit exponent), in a few steps without loops; npos for anything else,
// which the general reading then takes. Same value as QuickDecimalAt gives.
size_t ExportFormAt(std::string_view t, size_t i, double& value)
{
    constexpr size_t kNone = std::string_view::npos;
    constexpr size_t kLength = 14; // "1.23456789E+05"
    const char* d = t.data();
    const size_t n = t.size();
    const bool negative = i < n && d[i] == '-';
    const size_t first = i + (negative ? 1 : 0);
    if (n - first < kLength || first > n)
        return kNone;
    const char* p = d + first;
    const unsigned lead = static_cast<unsigned>(p[0] - '0');
    const unsigned e1 = static_cast<unsigned>(p[12] - '0');
    const unsigned e2 = static_cast<unsigned>(p[13] - '0');
    uint64_t eight = 0;
    if (lead >= 10 || p[1] != '.' || (p[10] | 0x20) != 'e' || (p[11] != '+' && p[11] != '-') || e1 >= 10 ||
        e2 >= 10 || !EightDigitsAt(p + 2, eight))
        return kNone;
    const size_t end = first + kLength;
    if (end < n && !IsListSeparator(d[end]))
        return kNone;
    const int exponent = static_cast<int>(e1 * 10 + e2);
    const int scale = (p[11] == '-' ? -exponent : exponent) - 8;
    const uint64_t mantissa = lead * 100000000ull + eight;
    return ScaledExactly(mantissa, scale, negative, value) ? end : kNone;
}

// A plain decimal token the quick reading declines (more digits, a larger
// exponent), converted in place by the library: the copy, blank trimming and
// comma handling of ParseFloat are only needed for tokens this refuses.
size_t LibraryDecimalAt(std::string_view t, size_t i, double& value)
{
    constexpr size_t kNone = std::string_view::npos;
    const char* begin = t.data() + i;
    const char* end = t.data() + t.size();
    // from_chars would take "inf" and "nan", which no data file means.
    const char* digit = begin < end && *begin == '-' ? begin + 1 : begin;
    if (digit >= end || static_cast<unsigned>(*digit - '0') >= 10)
        return kNone;
    double v = 0.0;
    const auto res = std::from_chars(begin, end, v, std::chars_format::general);
    if (res.ec != std::errc() || !std::isfinite(v) || (res.ptr < end && !IsListSeparator(*res.ptr)))
        return kNone;
    value = v;
    return static_cast<size_t>(res.ptr - t.data());
}

} // namespace

std::string_view ListNumberText(std::string_view token)
{
    // The bytes ParseFloat trims, a NUL among them; blanks never reach here.
    auto dropped = [](char c) { return static_cast<unsigned char>(c) < 32; };
    while (!token.empty() && dropped(token.front()))
        token.remove_prefix(1);
    while (!token.empty() && dropped(token.back()))
        token.remove_suffix(1);
    return token;
}

void ParseNumberList(std::string_view line, std::vector<double>& numbers)
{
    numbers.clear();
    AppendNumberList(line, numbers);
}

std::string_view AppendNumberList(std::string_view line, std::vector<double>& numbers)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsListSeparator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        double quick = 0.0;
        size_t end = ExportFormAt(line, i, quick);
        if (end == std::string_view::npos)
            end = QuickDecimalAt(line, i, quick);
        if (end == std::string_view::npos)
            end = LibraryDecimalAt(line, i, quick);
        if (end != std::string_view::npos) {
            numbers.push_back(quick);
            i = end;
            continue;
        }
        size_t start = i;
        while (i < line.size() && !IsListSeparator(line[i])) {
            if (line[i] == '"' || line[i] == '\'') {
                // A quoted stretch is not split; the token stays as written.
                char quote = line[i++];
                while (i < line.size() && line[i] != quote)
                    ++i;
                if (i < line.size())
                    ++i;
                continue;
            }
            ++i;
        }
        const std::string_view token = line.substr(start, i - start);
        const std::string_view number = ListNumberText(token);
        // A control byte left inside is no blank, and the token is no number.
        if (number.empty() ||
            std::any_of(number.begin(), number.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
            return token;
        try {
            numbers.push_back(ParseFloat(number));
        } catch (const ConvertError&) {
            return token;
        }
    }
    return line.substr(line.size());
}

TComplex InterpolatePolar(const TComplex& a, const TComplex& b, double t)
{
    if (IsZero(a) || IsZero(b))
        return TComplex(a.real() + t * (b.real() - a.real()), a.imag() + t * (b.imag() - a.imag()));
    double pa = std::atan2(a.imag(), a.real());
    double d = std::atan2(b.imag(), b.real()) - pa;
    while (d > std::numbers::pi)
        d -= 2 * std::numbers::pi;
    while (d < -std::numbers::pi)
        d += 2 * std::numbers::pi;
    double phase = pa + t * d;
    double ma = std::abs(a);
    double magnitude = ma + t * (std::abs(b) - ma);
    return TComplex(magnitude * std::cos(phase), magnitude * std::sin(phase));
}

} // namespace zl
