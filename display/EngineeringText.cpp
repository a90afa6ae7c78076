/*
 * Converts between numbers and short texts that end in a prefix letter. FormatEngineering scales a
 * value in steps of 1000 and returns digits and letter apart; the StrMult functions join them with
 * a precision of 11 or 13 and different separators. DecodeNumberText goes the other way: it takes
 * a prefix off the end, parses the rest and applies the factor through PrefixedValue. No state is
 * kept here; the choice between Latin and Cyrillic letters comes from the caller or the language
 * setting.
 */
#include "display/EngineeringText.h"

#include "display/LangModule.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"

#include <array>
#include <cmath>

namespace zl {

// Case matters for two letters: m is 1e-3 but M is 1e6, and only the small p is taken, as 1e-12.
// The signs *, + and / go up or down with bigValue, so + is 1e9 or 1e-9. A result of 1.0 means no
// prefix, which DecodeNumberText relies on.
double PrefixMultiplier(char32_t ch, bool bigValue)
{
    switch (ch) {
    case U'f': case U'F': case U'ф': case U'Ф':
        return 1e-15;
    case U'p': case U'п':
        return 1e-12;
    case U'n': case U'N': case U'н': case U'Н':
        return 1e-9;
    case U'u': case U'U': case U'~': case U'µ':
        return 1e-6;
    case U'm': case U'м':
        return 1e-3;
    case U'k': case U'K': case U'к': case U'К':
        return 1e3;
    case U'M': case U'М':
        return 1e6;
    case U'g': case U'G': case U'г': case U'Г':
        return 1e9;
    case U't': case U'T': case U'т': case U'Т':
        return 1e12;
    case U'*':
        return bigValue ? 1e6 : 1e-6;
    case U'+':
        return bigValue ? 1e9 : 1e-9;
    case U'/':
        return bigValue ? 1e3 : 1e-3;
    default:
        return 1.0;
    }
}

namespace {

// The general format with an exponent of at least two digits.
std::string General(double value, int precision)
{
    std::string text = FormatFloatGeneral(value, precision);
    const size_t e = text.find('E');
    if (e != std::string::npos) {
        // Index of the first exponent figure, past a minus: 1E-7 has one figure and becomes 1E-07,
        // while 1E12 stays.
        const size_t digits = e + 1 < text.size() && text[e + 1] == '-' ? e + 2 : e + 1;
        if (text.size() - digits == 1)
            text.insert(digits, "0");
    }
    return text;
}

// Letters for the exponents -6..6 (atto..exa) in steps of 1000.
constexpr std::array<const char*, 13> kLatinLetters = {"a", "f", "p", "n", "~", "m", " ",
                                                       "k", "M", "G", "T", "P", "E"};
constexpr std::array<const char*, 13> kCyrillicLetters = {"а", "ф", "п", "н", "~", "m", " ",
                                                          "k", "М", "Г", "Т", "П", "Э"};

// The code point that ends a UTF-8 text, and the byte offset where it starts.
char32_t LastCodePoint(std::string_view text, size_t& start)
{
    start = text.size();
    if (text.empty())
        return 0;
    start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = text.size() - start;
    // The lead byte tells how long the sequence must be. A stray continuation byte gives 0, which
    // matches no length.
    const int expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected != static_cast<int>(length))
        return 0xFFFD; // a malformed tail is no prefix
    // The mask keeps the lead byte's own bits. For к, bytes D0 BA, 0xD0 & 0x1F is 0x10, and 0x10
    // << 6 | 0x3A is U+043A.
    char32_t cp = expected == 1 ? lead : lead & (0x3F >> (expected - 1));
    for (size_t i = start + 1; i < text.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return cp;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

TEngineeringText FormatEngineering(double value, int precision, bool latin)
{
    TEngineeringText result;
    if (!std::isfinite(value)) {
        result.Number = General(value, precision);
        return result;
    }
    double magnitude = value;
    if (magnitude < 0) {
        result.Number = "-";
        magnitude = -magnitude;
    }
    // Also keeps zero out of the first loop below, which would never end. The minus is
    // overwritten, so no -0 appears.
    if (magnitude < 1e-18) {
        result.Number = "0";
        return result;
    }
    int exponent = 0;
    double scaled = magnitude;
    while (scaled < 1) {
        scaled *= 1000;
        --exponent;
    }
    while (scaled >= 1000) {
        scaled /= 1000;
        ++exponent;
    }
    // The exponent is decided on the unrounded value; rounding to the
    // precision comes after (999.9999999999999 stays "1000").
    const bool tenths = exponent == -1 && magnitude >= 0.1;
    // From 0.1 up to 1 no letter is used: 0.5 stays 0.5, but 0.05 becomes 50 with m. 2.5e6 has
    // exponent 2, so index 8, the M. The range check also guards the table index; outside it the
    // plain number is written.
    if (exponent != 0 && !tenths && exponent >= -6 && exponent <= 6) {
        result.Number += General(scaled, precision);
        result.Letter = (latin ? kLatinLetters : kCyrillicLetters)[static_cast<size_t>(exponent + 6)];
    } else {
        result.Number += General(magnitude, precision);
    }
    return result;
}

bool InplacedUsedEnglish() { return UseEnglishTexts(); }

std::string StrMult13(double value, bool latin)
{
    TEngineeringText text = FormatEngineering(value, 13, latin);
    return text.Number + text.Letter;
}

std::string StrMult13(double value) { return StrMult13(value, InplacedUsedEnglish()); }

std::string StrMult(double value)
{
    TEngineeringText text = FormatEngineering(value, 11, InplacedUsedEnglish());
    return text.Number + text.Letter;
}

// The separator is written even without a letter: 2500 gives 2.5_k and 5 gives 5_.
std::string Str_Mult(double value)
{
    TEngineeringText text = FormatEngineering(value, 11, InplacedUsedEnglish());
    return text.Number + "_" + text.Letter;
}

std::string Str__Mult(double value)
{
    TEngineeringText text = FormatEngineering(value, 11, InplacedUsedEnglish());
    return text.Number + " " + text.Letter;
}

namespace {

// a / b, made whole when only rounding keeps it from being so (1e-9 / 1e-12).
double Quotient(double a, double b)
{
    const double q = a / b;
    const double whole = std::round(q);
    return std::abs(q - whole) <= 1e-9 * whole ? whole : q;
}

} // namespace

double PrefixedValue(double number, double multiplier, double unitFactor)
{
    // The negated test also catches NaN. The result is then in base units.
    if (!(unitFactor > 0.0) || !std::isfinite(unitFactor))
        return number * multiplier;
    // One exact whole factor between the two: 7 kHz in MHz is 7 / 1000, not 7 * 0.001.
    return multiplier >= unitFactor ? number * Quotient(multiplier, unitFactor)
                                    : number / Quotient(unitFactor, multiplier);
}

// The result counts in units of unitFactor, and a number without a prefix is taken to be in them
// already: with 1e6, 7 stays 7 while 7k becomes 0.007.
std::optional<double> DecodeNumberText(std::string_view text, bool bigValue, double unitFactor)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double multiplier = 1.0;
    // A single character is not split, so a lone k stays whole and fails to parse.
    if (Utf8Length(text) > 1) {
        size_t start = 0;
        const double factor = PrefixMultiplier(LastCodePoint(text, start), bigValue);
        if (factor != 1.0) {
            multiplier = factor;
            text = text.substr(0, start);
        }
    }
    std::string number(Trim(text));
    for (char& c : number)
        if (c == ',')
            c = '.';
    const std::optional<double> value = TryParseFloat(number);
    if (!value)
        return std::nullopt;
    const double result = multiplier == 1.0 ? *value : PrefixedValue(*value, multiplier, unitFactor);
    // A prefix can push a large number past the range of double; that counts as no number.
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

} // namespace zl
