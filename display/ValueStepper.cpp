/*
 * Turns editor text into model values and back for a numeric in-place editor. Steps, prefix
 * letters and leaving the editor all pass through Decode, so text that is no number stops there
 * and reaches no callback. Values that are applied go to OnSetValue, and the stepping paths then
 * show what OnGetValue reads back. The class keeps no current value of its own: between calls the
 * text carries it.
 */
#include "display/ValueStepper.h"

#include "display/EngineeringText.h"
#include "platform/NumberText.h"

#include <cmath>

namespace zl {

double TValueStepper::UnitFactor() const
{
    // A missing callback and a zero, negative or non-finite factor all count as no unit.
    const double factor = OnGetUnitFactor ? OnGetUnitFactor() : 0.0;
    return std::isfinite(factor) && factor > 0.0 ? factor : 0.0;
}

std::string TValueStepper::ValueText(double value) const
{
    if (!UseSuffixes)
        return FormatFloatGeneral(value, 8);
    const double unit = UnitFactor();
    if (unit == 0.0 || unit == 1.0)
        return StrMult13(value);
    const TEngineeringText text = FormatEngineering(value * unit, 13, InplacedUsedEnglish());
    // A text without a letter reads in the value's own unit.
    return text.Letter.empty() ? FormatFloatGeneral(value, 13) : text.Number + text.Letter;
}

std::optional<std::string> TValueStepper::InitialText() const
{
    if (!OnGetValue)
        return std::nullopt;
    return ValueText(OnGetValue());
}

std::optional<double> TValueStepper::Decode(std::string_view text) const
{
    return DecodeNumberText(text, BigValue, UnitFactor());
}

double TValueStepper::Store(double value) const
{
    if (OnSetValue)
        OnSetValue(value);
    // The model may keep a different value than it was given, so the getter has the last word.
    return OnGetValue ? OnGetValue() : value;
}

std::optional<std::string> TValueStepper::Increment(std::string_view text, int rate) const
{
    if (!OnIncrement)
        return std::nullopt;
    std::optional<double> value = Decode(text);
    if (!value)
        return std::nullopt;
    OnIncrement(*value, rate);
    if (!std::isfinite(*value))
        return std::nullopt;
    // With DelayedIncrement the step lives only in the returned text, which EndIncrement later
    // decodes and stores.
    if (!DelayedIncrement)
        *value = Store(*value);
    return ValueText(*value);
}

std::optional<std::string> TValueStepper::EndIncrement(std::string_view text) const
{
    if (!OnSetValue || !DelayedIncrement)
        return std::nullopt;
    std::optional<double> value = Decode(text);
    if (!value)
        return std::nullopt;
    return ValueText(Store(*value));
}

void TValueStepper::ApplyPrefix(std::string_view text, double multiplier) const
{
    std::optional<double> value = Decode(text);
    if (!value || !OnSetValue)
        return;
    const double scaled = PrefixedValue(*value, multiplier, UnitFactor());
    if (std::isfinite(scaled))
        OnSetValue(scaled);
}

void TValueStepper::Apply(std::string_view text) const
{
    if (!OnSetValue)
        return;
    if (std::optional<double> value = Decode(text))
        OnSetValue(*value);
}

} // namespace zl
