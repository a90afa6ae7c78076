/*
 * Turns the print colour and image settings into short keywords and back; a colour outside 0..2 is
 * written as "BW" and so comes back as kPrintBlackWhite.
 */
#include "ui/PrintOptions.h"

#include "model/TextRoutines.h"

namespace zl {

std::string PrintColorText(int color)
{
    switch (color) {
    case kPrintColor: return "COL";
    case kPrintGrayScale: return "GRAY";
    default: return "BW";
    }
}

std::optional<int> ParsePrintColorText(std::string_view text)
{
    if (StartsWithKeyword(text, "COL"))
        return kPrintColor;
    if (StartsWithKeyword(text, "GRAY"))
        return kPrintGrayScale;
    if (StartsWithKeyword(text, "BW"))
        return kPrintBlackWhite;
    return std::nullopt;
}

std::string PrintImageText(bool inverted) { return inverted ? "INV" : "NORM"; }

std::optional<bool> ParsePrintImageText(std::string_view text)
{
    if (StartsWithKeyword(text, "INV"))
        return true;
    if (StartsWithKeyword(text, "NORM"))
        return false;
    // Not false, which would pass an unknown word off as "NORM".
    return std::nullopt;
}

} // namespace zl
