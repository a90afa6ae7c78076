#pragma once

#include <string_view>

namespace zl {

// Face names the windows ask for; the fonts behind them are carried by the
// program and registered for the life of the process.
inline constexpr std::string_view kPlotFontFace = "Kavel Lucida";   // channel windows
inline constexpr std::string_view kButtonFontFace = "Kavel Tahoma"; // soft keys, dialogs
// The main window's own face (status and menu bars), which also sizes the
// soft keys; a Tahoma of the system, where there is one, serves it.
inline constexpr std::string_view kFormFontFace = "Tahoma";

// Resource names of the embedded fonts.
inline constexpr std::string_view kPlotFontResource = "KavelLucida";
inline constexpr std::string_view kButtonFontResource = "KavelTahoma";
inline constexpr std::string_view kFormFontResource = "Tahoma";

// The face name a font resource stands for; empty for an unknown resource.
std::string_view FontFaceOfResource(std::string_view resourceName);

// Registers embedded fonts with the windowing side. The language module
// calls it at start-up and at the end; the Qt half implements it.
class IFontInstaller {
public:
    virtual ~IFontInstaller() = default;
    // Makes the font carried as `resourceName` answer for `faceName`. A
    // missing resource registers nothing, so windows fall back to a substitute.
    virtual void InstallFont(std::string_view resourceName, std::string_view faceName) = 0;
    // Undoes InstallFont; nothing when that font is not installed.
    virtual void RemoveFont(std::string_view resourceName, std::string_view faceName) = 0;
};

// Set by start-up (or a test) before the language module is created; the
// installer must outlive it. Without one, fonts are not installed.
extern IFontInstaller* FontInstaller;

} // namespace zl
