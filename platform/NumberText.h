#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Locale-free number text. The C library locale follows the environment once
// Qt starts, so nothing in the core may format or parse numbers through
// printf, strtod or iostreams: everything goes through these helpers.
namespace zl {

// Shortest text that reads back to the same double; '.' as separator.
std::string FormatFloatShortest(double value);

// The general format with `digits` significant digits, no trailing zeros,
// fixed notation for 1e-5 <= |v| < 10^digits (and 0), otherwise "1.5E-7".
std::string FormatFloatGeneral(double value, int digits = 15);

// Fixed notation with `decimals` digits after '.', rounded half away from zero
// as printf does ("%.*f").
std::string FormatFixed(double value, int decimals);

// Scientific notation with `decimals` digits after '.' and an exponent of at
// least two digits, as printf's "%.*e" gives it ("1.000000e+09").
std::string FormatScientific(double value, int decimals = 6);

// Picture formats such as "###0.0##": rounded to `maxDecimals` as
// FormatFixed does, then trailing zeros dropped down to `minDecimals` (the
// point too when none remain). A value that rounds to zero has no sign.
std::string FormatFloatDecimals(double value, int minDecimals, int maxDecimals);

// Reads a whole text as a finite decimal number: optional sign, digits with
// one '.', optional exponent. Refuses blanks, "nan", "inf", hexadecimal floats
// and anything left over.
std::optional<double> TryParseFloat(std::string_view text);

// The decimal number at the start of a text, after blanks, as the C
// library's text-to-double reads a device's answer: what follows the number
// is left alone ("-12.5E+00 dBm\r\n" gives -12.5). Nothing when no finite
// decimal number starts there.
std::optional<double> TryParseLeadingFloat(std::string_view text);

// Whole text as a decimal 32-bit integer with optional sign.
std::optional<int32_t> TryParseInt32(std::string_view text);
std::optional<int64_t> TryParseInt64(std::string_view text);

std::string FormatInt(int64_t value);

} // namespace zl
