/*
 * Builds the short value texts of the soft keys, choosing words and units by the interface
 * language at each call.
 */
#include "ui/keys/KeyTexts.h"

#include "display/LangModule.h"
#include "model/MeasureUnits.h"
#include "platform/NumberText.h"

namespace zl {

const char* Pick(const char* english, const char* russian) { return UseEnglishTexts() ? english : russian; }

std::string OnOffText(bool on) { return on ? Pick("ON", "Вкл.") : Pick("OFF", "Откл."); }

std::string FrequencyText(double mhz)
{
    // FormatWithUnit is given hertz: 0.3 MHz goes in as 300000.
    double value = mhz * 1e6;
    unsigned index = 0;
    return FormatWithUnit(value, index, FrequencyUnits, UseEnglishTexts());
}

std::string GeneralText(double value, std::string_view unit)
{
    std::string text = FormatFloatGeneral(value, 6);
    text += ' ';
    text += unit;
    return text;
}

std::string FileNameText(std::string_view path)
{
    // Names recalled from older state files may carry either separator.
    const size_t slash = path.find_last_of("/\\");
    // Without a separator the whole text is the name; a path ending in one leaves nothing and
    // gives "-".
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.empty() ? "-" : std::string(name);
}

} // namespace zl
