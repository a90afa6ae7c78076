#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

// Number texts with SI-prefix letters, as the in-place editor shows and
// reads them.

// The factor an SI-prefix character stands for in the editor: Latin and
// Cyrillic letters ("m"/"м" milli, "M"/"М" mega, "k"/"к" kilo, ...), "u", "~"
// and "µ" for micro; "*", "+" and "/" mean micro, nano and milli, or mega,
// giga and kilo with `bigValue`, so that a numeric keypad alone can enter
// prefixes. 1 for every other character (atto, peta and exa have none).
double PrefixMultiplier(char32_t ch, bool bigValue);

// A value in engineering notation: the number text and its prefix letter
// (empty when there is none).
struct TEngineeringText {
    std::string Number;
    std::string Letter;
};

// Scales the magnitude by powers of 1000 into 1..999.x and picks the letter
// atto..exa (Latin, or the Cyrillic letters when `latin` is false); values
// from 0.1 to 1, values past the letters and values from 1 to 1000 keep
// their plain number. `precision` significant digits, '.' as separator;
// magnitudes below 1e-18 give "0".
TEngineeringText FormatEngineering(double value, int precision, bool latin);

// The letters follow the interface language: Latin in English, Cyrillic in
// Russian. Decoding accepts both alphabets either way.
bool InplacedUsedEnglish();

std::string StrMult13(double value, bool latin);  // 13 digits, "1.3G"
std::string StrMult13(double value);              // letters by the interface language
std::string StrMult(double value);                // 11 digits, "1.3G"
std::string Str_Mult(double value);               // "1.3_G", "500_"
std::string Str__Mult(double value);              // "1.3 G", "500 " (a unit follows)

// A number typed with a prefix letter of factor `multiplier`, in the unit the
// value is kept in: with a `unitFactor` (that unit in hertz, seconds or
// metres; see TOnGetUnitFactor) the letter counts in the base unit, so 5 with
// "M" on a value kept in MHz is 5; a `unitFactor` of 0 leaves the letter a
// bare factor. Powers of ten apart give the nearest double to the decimal.
double PrefixedValue(double number, double multiplier, double unitFactor);

// The number in an editor's text: a trailing prefix character (when the text
// has more than that character) multiplies it as PrefixedValue does, '.' and
// ',' both separate decimals, blanks around it are ignored. Empty when the
// text is not a finite number.
std::optional<double> DecodeNumberText(std::string_view text, bool bigValue, double unitFactor = 0.0);

} // namespace zl
