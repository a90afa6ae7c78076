#include "display/ValueStepper.h"

#include "display/EngineeringText.h"
#include "platform/NumberText.h"

#include <cmath>

namespace zl {

std::string TValueStepper::ValueText(double value) const
{
    return UseSuffixes ? StrMult13(value) : FormatFloatGeneral(value, 8);
}

std::optional<std::string> TValueStepper::InitialText() const
{
    if (!OnGetValue)
        return std::nullopt;
    return ValueText(OnGetValue());
}

std::optional<double> TValueStepper::Decode(std::string_view text) const { return DecodeNumberText(text, BigValue); }

double TValueStepper::Store(double value) const
{
    if (OnSetValue)
        OnSetValue(value);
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
    const double scaled = *value * multiplier;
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
