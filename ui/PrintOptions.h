#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

// Values of TMainFrm::PrintColor.
inline constexpr int kPrintColor = 0;
inline constexpr int kPrintGrayScale = 1;
inline constexpr int kPrintBlackWhite = 2;

// "COL" for colour, "GRAY" for grey scale, "BW" for any other value.
std::string PrintColorText(int color);
// The colour mode a text begins with ("COL", "GRAY", "BW", any letter case);
// nothing for any other text.
std::optional<int> ParsePrintColorText(std::string_view text);

// "INV" when inverted, else "NORM".
std::string PrintImageText(bool inverted);
// True for a text beginning with "INV", false for "NORM" (any case);
// nothing for any other text.
std::optional<bool> ParsePrintImageText(std::string_view text);

} // namespace zl
