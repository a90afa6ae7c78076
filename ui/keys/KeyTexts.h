#pragma once

#include <string>
#include <string_view>

namespace zl {

// The English or the Russian text by the interface language.
const char* Pick(const char* english, const char* russian);

// The value line of a switch in the interface language: "ON" / "Вкл.",
// "OFF" / "Откл.".
std::string OnOffText(bool on);

// A frequency in MHz as the keys show it: Hz, kHz, MHz or GHz by its size
// ("300 kHz", "1.3 GHz").
std::string FrequencyText(double mhz);

// A number in the general format with six significant digits, a blank and `unit`.
std::string GeneralText(double value, std::string_view unit);

// The file part of a name (after the last '/' or '\'); "-" for an empty name.
std::string FileNameText(std::string_view path);

} // namespace zl
