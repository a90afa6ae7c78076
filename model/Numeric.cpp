#include "model/Numeric.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <cmath>
#include <cstdint>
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

constexpr bool IsListSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '!' || c == ':' || c == ';' || c == '|' || c == '\r' || c == '\n';
}

// The plain decimal number that starts at `i` ("-1.23456789E+05"), read
// without the library's general conversion: at most 15 digits and a power
// of ten up to 22 make the value one exact product or quotient of two exact
// doubles, rounded as the library rounds it. Gives the index after the
// number, or npos when anything else stands there (ParseFloat decides then).
size_t QuickDecimalAt(std::string_view t, size_t i, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr size_t kNone = std::string_view::npos;
    const size_t n = t.size();
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    uint64_t mantissa = 0;
    int digits = 0;    // significant digits taken
    int anyDigits = 0; // digits seen, leading zeros included
    int scale = 0;     // power of ten of the last digit taken
    for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++anyDigits) {
        if (mantissa == 0 && t[i] == '0')
            continue;
        if (++digits > 15)
            return kNone;
        mantissa = mantissa * 10 + static_cast<uint64_t>(t[i] - '0');
    }
    if (i < n && t[i] == '.') {
        for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++anyDigits) {
            --scale;
            if (mantissa == 0 && t[i] == '0')
                continue;
            if (++digits > 15)
                return kNone;
            mantissa = mantissa * 10 + static_cast<uint64_t>(t[i] - '0');
        }
    }
    if (anyDigits == 0)
        return kNone;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            negativeExponent = t[i++] == '-';
        int exponent = 0;
        int exponentDigits = 0;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++exponentDigits)
            if (exponent < 10000)
                exponent = exponent * 10 + (t[i] - '0');
        if (exponentDigits == 0)
            return kNone;
        scale += negativeExponent ? -exponent : exponent;
    }
    if (i < n && !IsListSeparator(t[i]))
        return kNone;
    double v = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (scale > 22 || scale < -22)
            return kNone;
        v = scale >= 0 ? v * kPowers[scale] : v / kPowers[-scale];
    }
    value = negative ? -v : v;
    return i;
}

} // namespace

void ParseNumberList(std::string_view line, std::vector<double>& numbers)
{
    numbers.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsListSeparator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        double quick = 0.0;
        if (const size_t end = QuickDecimalAt(line, i, quick); end != std::string_view::npos) {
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
        try {
            numbers.push_back(ParseFloat(line.substr(start, i - start)));
        } catch (const ConvertError&) {
            return;
        }
    }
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
