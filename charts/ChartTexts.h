#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

enum TscLocale : int { sclEnglish = 0, sclRussian = 1 };
// Chosen by the host and handed to the data source; 4 mirrors the Smith grid.
using TscMode = int;
constexpr TscMode kScModeCount = 5;
enum TscType : int { sctSmith = 0, sctPolar = 1 };

// Text numbers of the chart's two-language table.
enum : int {
    kTxtSmithChart = 1,
    kTxtFrequency = 2,
    kTxtHz = 3,
    kTxtAddMarker = 16,
    kTxtStart = 17,
    kTxtStop = 18,
    kTxtLast = 18,
};

// Text n (1..18) in the language; empty for other numbers.
std::string_view ChartText(int n, TscLocale locale);

// C's %g (or %#g with `showpoint`) with '.' as separator; precision 0 counts as 1.
std::string FormatGeneral(double value, int precision, bool showpoint);

// Appends one value with an SI prefix and its unit ("1.5 MHz"); a text
// already in `out` is followed by two blanks, or one before a minus sign.
void ParamToString(std::string& out, double value, unsigned precision, bool showpoint, std::string_view unit,
                   TscLocale locale);

// Replaces `out` by the value scaled to its SI prefix (trailing zeros kept),
// sets `factor` and returns the prefix ("" and 1 when none applies).
std::string ParamReduce(std::string& out, double value, unsigned precision, double& factor, TscLocale locale);

// The prefix of a key ('k', 'M', 'u' for micro, blank for none) with its
// factor; nothing, and `factor` left alone, for any other key.
std::optional<std::string> KeyToSubMultiple(char32_t key, double& factor, TscLocale locale);

} // namespace zl
