/*
 * Turns numbers into text and back with std::to_chars and std::from_chars, which ignore the
 * locale. The general and picture formats first let to_chars do the rounding, then rearrange or
 * trim its digits as text, so no second rounding creeps in. Parsing checks the grammar by hand
 * before from_chars sees the text, because from_chars alone accepts more forms than wanted. The
 * leading-number parser only measures how far a number reaches and leaves the conversion to the
 * strict one.
 */
#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zl {

std::string FormatFloatShortest(double value)
{
    // The shortest form of a double needs far fewer than 64 characters, so the result code is not
    // looked at.
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

std::string FormatFloatGeneral(double value, int digits)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (digits < 1)
        digits = 1;
    // 17 significant digits are enough to tell any two doubles apart.
    if (digits > 17)
        digits = 17;
    // Negative zero compares equal too, so it also gives "0" without a sign.
    if (value == 0.0)
        return "0";

    // Scientific form gives the rounded digits and the decimal exponent.
    std::array<char, 64> buf{};
    // One digit stands before the point, hence `digits` - 1 decimals.
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                             std::chars_format::scientific, digits - 1);
    std::string sci(buf.data(), res.ptr);
    bool negative = sci[0] == '-';
    size_t pos = negative ? 1 : 0;
    std::string mantissa;
    size_t e = sci.find('e');
    for (size_t i = pos; i < e; ++i)
        if (sci[i] != '.')
            mantissa += sci[i];
    // The exponent is read after rounding: 999999.6 with 6 digits becomes "1.00000e+06", so 6 is
    // not below `digits` and the result is "1E6".
    int exponent = std::atoi(sci.c_str() + e + 1);
    // At least one digit stays, as the scientific branch below reads mantissa[0].
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent < digits) {
        if (exponent < 0) {
            out += "0.";
            // 0.00012345 has exponent -4 and mantissa "12345": three zeros after the point give
            // "0.00012345".
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += mantissa;
        } else {
            // Exponent 3 means 4 digits before the point: "12345" becomes "1234.5", while "15" is
            // filled up with zeros to "1500".
            size_t intDigits = static_cast<size_t>(exponent) + 1;
            if (mantissa.size() <= intDigits) {
                out += mantissa;
                out.append(intDigits - mantissa.size(), '0');
            } else {
                out += mantissa.substr(0, intDigits);
                out += '.';
                out += mantissa.substr(intDigits);
            }
        }
    } else {
        out += mantissa[0];
        if (mantissa.size() > 1) {
            out += '.';
            out += mantissa.substr(1);
        }
        out += 'E';
        // to_string drops the plus sign and the zero padding of to_chars: "e-07" becomes "E-7".
        out += std::to_string(exponent);
    }
    return out;
}

std::string FormatScientific(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    // With at most 30 decimals, sign, digits, point and exponent fit the 64 characters.
    decimals = decimals < 0 ? 0 : (decimals > 30 ? 30 : decimals);
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, decimals);
    return std::string(buf.data(), res.ptr);
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (decimals < 0)
        decimals = 0;
    // The largest double has 309 digits before the point, which rules out a small buffer here.
    std::array<char, 400> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                             std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return "0";
    return std::string(buf.data(), res.ptr);
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the longest decimal number at the start of `text`: sign, digits
// with one '.', and an exponent only when digits follow it.
size_t LeadingNumberLength(std::string_view text)
{
    size_t j = 0;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        ++j;
    size_t digits = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j)
        ++digits;
    if (j < text.size() && text[j] == '.')
        for (++j; j < text.size() && IsDigit(text[j]); ++j)
            ++digits;
    // A sign or a point alone is no number.
    if (digits == 0)
        return 0;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        // `k` looks ahead and `j` moves only once an exponent digit is found, so "12em" counts as
        // 2 characters, not 3.
        size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (k < text.size() && IsDigit(text[k])) {
            while (k < text.size() && IsDigit(text[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

} // namespace

std::optional<double> TryParseLeadingFloat(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' ||
                                   text[start] == '\n' || text[start] == '\v' || text[start] == '\f'))
        ++start;
    text.remove_prefix(start);
    const size_t length = LeadingNumberLength(text);
    if (length == 0)
        return std::nullopt;
    // The measured part already fits the strict grammar, so only its range can still make this
    // fail.
    return TryParseFloat(text.substr(0, length));
}

std::string FormatFloatDecimals(double value, int minDecimals, int maxDecimals)
{
    std::string text = FormatFixed(value, maxDecimals);
    if (!std::isfinite(value))
        return text;
    const size_t point = text.find('.');
    // Without a point the trailing zeros belong to the integer, and "100" must stay as it is.
    if (point != std::string::npos) {
        // 2.5 with 1 to 3 decimals is "2.500": the point is at 1, `keep` is 3, and trimming stops
        // at "2.5".
        const size_t keep = point + 1 + static_cast<size_t>(std::max(minDecimals, 0));
        size_t end = text.size();
        while (end > keep && text[end - 1] == '0')
            --end;
        // Only the point is left after the digits, so it goes too: "2." becomes "2".
        if (end == point + 1)
            end = point;
        text.resize(end);
    }
    // -0.001 with at most 2 decimals has become "-0.00" or a shorter form by now; with no digit
    // but 0 left, the sign is dropped.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::optional<double> TryParseFloat(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    size_t i = 0;
    bool negative = false;
    // from_chars takes no '+', so the sign is set aside here and put back on the finished value.
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    // Only digits, one '.', and an exponent may follow; this refuses "inf",
    // "nan" and "0x1p3" before from_chars can accept them.
    size_t digits = 0;
    size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        ++j;
        ++digits;
    }
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        ++j;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        // Unlike LeadingNumberLength, which stops before a bare 'e', this refuses the whole text:
        // "12e" is no number.
        if (expDigits == 0)
            return std::nullopt;
    }
    if (j != text.size())
        return std::nullopt;

    std::string_view body = text.substr(i);
    // Some library versions refuse a leading '.', so give it a zero.
    std::string padded;
    // `body` has at least one digit here, so body[0] exists. `padded` lives outside this block
    // because `body` goes on pointing into it.
    if (body[0] == '.') {
        padded = "0";
        padded += body;
        body = padded;
    }
    double value = 0.0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), value,
                               std::chars_format::general);
    if (res.ptr != body.data() + body.size())
        return std::nullopt;
    if (res.ec == std::errc::result_out_of_range) {
        // A tiny magnitude reads as 0; an overflow is not a usable number.
        size_t ePos = body.find_first_of("eE");
        // The exponent's sign tells the two cases apart: "1e-400" reads as 0, "1e400" is refused.
        bool negativeExponent = ePos != std::string_view::npos && ePos + 1 < body.size()
                                && body[ePos + 1] == '-';
        if (!negativeExponent)
            return std::nullopt;
        value = 0.0;
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

namespace {
// Shared by both widths; from_chars refuses what does not fit T, so "2147483648" fails as 32 bits
// and passes as 64.
template <typename T>
std::optional<T> ParseInteger(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    size_t i = 0;
    // from_chars knows '-' but not '+', so a plus is stepped over.
    if (text[0] == '+')
        i = 1;
    if (i >= text.size())
        return std::nullopt;
    T value{};
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), value, 10);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    // After a skipped '+', from_chars would still take a minus; this refuses "+-5".
    if (i == 1 && text.size() > 1 && text[1] == '-')
        return std::nullopt;
    return value;
}
} // namespace

std::optional<int32_t> TryParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }
std::optional<int64_t> TryParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

std::string FormatInt(int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign.
    std::array<char, 32> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

} // namespace zl
