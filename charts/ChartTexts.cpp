/*
 * Supplies chart texts in English or Russian and turns values into short numbers with a unit
 * prefix. PrefixFor chooses the prefix, FormatGeneral writes the scaled number, and ParamToString
 * and ParamReduce combine the two. KeyToSubMultiple goes the other way, from a typed key to a
 * factor.
 */
#include "charts/ChartTexts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zl {

namespace {

// English and Russian alternate, and text numbers start at 1: text 4 is the pair at indexes 6 and
// 7, "a" and "а".
constexpr std::array<std::string_view, 2 * kTxtLast> kTexts = {
    "Smith Chart", "Диаграмма Смита", "Frequency", "Частота", "Hz", "Гц",  "a",          "а",
    "f",           "ф",               "p",         "п",       "n",  "н",   "µ",          "мк",
    "m",           "м",               "k",         "к",       "M",  "М",   "G",          "Г",
    "T",           "Т",               "P",         "П",       "E",  "Э",   "Add marker", "Добавить маркер",
    "Start",       "Старт",           "Stop",      "Стоп",
};

struct SubMultiple {
    double factor;
    int text;
    char key;
};

// Must stay in ascending order, because PrefixFor keeps the last factor that is not above the
// magnitude. The text column holds ChartText numbers.
constexpr std::array<SubMultiple, 12> kSubMultiples = {{
    {1e-18, 4, 'a'},
    {1e-15, 5, 'f'},
    {1e-12, 6, 'p'},
    {1e-9, 7, 'n'},
    {1e-6, 8, 'u'},
    {1e-3, 9, 'm'},
    {1e3, 10, 'k'},
    {1e6, 11, 'M'},
    {1e9, 12, 'G'},
    {1e12, 13, 'T'},
    {1e15, 14, 'P'},
    {1e18, 15, 'E'},
}};

// The table entry for a magnitude outside [1, 1000), or none for values
// that need no prefix.
const SubMultiple* PrefixFor(double& value)
{
    double a = std::fabs(value);
    // Magnitudes below 1e-18 become zero in the caller's variable too, so that it prints a plain
    // 0.
    if (a < kSubMultiples.front().factor)
        value = a = 0;
    if (a == 0 || (a >= 1 && a < 1000) || std::isnan(a))
        return nullptr;
    const SubMultiple* found = &kSubMultiples.front();
    // 2500 stops at 1e3 and is shown as 2.5 k; 0.05 stops at 1e-3 and is shown as 50 m.
    for (const SubMultiple& s : kSubMultiples)
        if (s.factor <= a)
            found = &s;
    return found;
}

} // namespace

std::string_view ChartText(int n, TscLocale locale)
{
    if (n < 1 || n > kTxtLast)
        return {};
    return kTexts[2 * (n - 1) + (locale == sclRussian ? 1 : 0)];
}

// Follows the rules of printf's %g, or %#g with showpoint, but takes no decimal separator from the
// C locale.
std::string FormatGeneral(double value, int precision, bool showpoint)
{
    const int p = precision < 1 ? 1 : precision;
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buf[640];
    // The decimal exponent after rounding to p digits decides the form.
    auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, p - 1);
    std::string text(buf, sci.ptr);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa, tail;
    // With 3 digits, 9.996 rounds to 1.00e+01, so the exponent is 1 and the fixed form gets 3 - 1
    // - 1 = 1 decimal: "10.0".
    if (exponent < -4 || exponent >= p) {
        mantissa = text.substr(0, e);
        tail = text.substr(e);
    } else {
        auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, p - 1 - exponent);
        mantissa.assign(buf, fixed.ptr);
    }
    if (showpoint) {
        if (mantissa.find('.') == std::string::npos)
            mantissa += '.';
    } else if (mantissa.find('.') != std::string::npos) {
        // Runs only when there is a point, which stops it; the zeros of "100" are kept.
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.')
            mantissa.pop_back();
    }
    return mantissa + tail;
}

void ParamToString(std::string& out, double value, unsigned precision, bool showpoint, std::string_view unit,
                   TscLocale locale)
{
    // A minus sign takes the place of the second blank.
    if (!out.empty())
        out += value < 0 ? " " : "  ";
    const SubMultiple* prefix = PrefixFor(value);
    out += FormatGeneral(prefix ? value / prefix->factor : value, static_cast<int>(precision), showpoint);
    out += ' ';
    if (prefix)
        out += ChartText(prefix->text, locale);
    out += unit;
}

// Puts the number in out and its scale in factor, and returns the prefix: 1.5e-9 with 3 digits
// gives "1.50", 1e-9 and "n" in English.
std::string ParamReduce(std::string& out, double value, unsigned precision, double& factor, TscLocale locale)
{
    const SubMultiple* prefix = PrefixFor(value);
    factor = prefix ? prefix->factor : 1.0;
    out = FormatGeneral(value / factor, static_cast<int>(precision), true);
    return prefix ? std::string(ChartText(prefix->text, locale)) : std::string();
}

std::optional<std::string> KeyToSubMultiple(char32_t key, double& factor, TscLocale locale)
{
    if (key == U' ') {
        factor = 1.0;
        return std::string();
    }
    // Keys are case-sensitive Latin letters in both languages: 'm' is 1e-3, 'M' is 1e6. An unknown
    // key leaves factor untouched.
    for (const SubMultiple& s : kSubMultiples)
        if (key == static_cast<char32_t>(s.key)) {
            factor = s.factor;
            return std::string(ChartText(s.text, locale));
        }
    return std::nullopt;
}

} // namespace zl
