#pragma once

#include "display/ValueCallbacks.h"

#include <optional>
#include <string>
#include <string_view>

namespace zl {

// What a numeric in-place editor does with its text and its three
// callbacks: the text it starts with, stepping, applying on a prefix letter
// and on leaving. A text that is not a number applies and steps nothing.
class TValueStepper {
public:
    TOnGetValue OnGetValue;
    TOnSetValue OnSetValue;
    TOnIncrement OnIncrement;
    // The unit a prefix letter counts in; none: the letter is a bare factor.
    TOnGetUnitFactor OnGetUnitFactor;
    // Steps change only the text; the value is applied when the step key or
    // the scroll button is released.
    bool DelayedIncrement = false;
    // Engineering notation with a prefix letter instead of 8 significant digits.
    bool UseSuffixes = true;
    // "*", "+" and "/" mean mega, giga and kilo instead of micro, nano, milli.
    bool BigValue = false;

    // How the editor shows a value. With a unit, a prefix letter shown names
    // the base unit, as a typed one does.
    std::string ValueText(double value) const;
    // The text an editor opens with: the current value, when there is a getter.
    std::optional<std::string> InitialText() const;
    std::optional<double> Decode(std::string_view text) const;

    // Steps the value in `text` by `rate` steps; applies it at once unless
    // DelayedIncrement, and returns the text to show (what the model
    // accepted). Empty when there is no step callback or the text is no number.
    std::optional<std::string> Increment(std::string_view text, int rate) const;
    // The release of a step key or of the scroll button: with
    // DelayedIncrement, applies the stepped value and returns the text to show.
    std::optional<std::string> EndIncrement(std::string_view text) const;
    // A prefix letter was typed after `text`: applies the number times
    // `multiplier` when the text is a number.
    void ApplyPrefix(std::string_view text, double multiplier) const;
    // Leaving the editor: applies the number when the text is one.
    void Apply(std::string_view text) const;

private:
    // The unit's factor, 0 when there is none.
    double UnitFactor() const;
    // Applies `value` and reads back what the model kept.
    double Store(double value) const;
};

} // namespace zl
