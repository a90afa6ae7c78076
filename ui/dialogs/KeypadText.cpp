/*
 * Edits the keypad's number as text: digits and the point change it in place at the selection or
 * caret. Sign change and stepping parse the whole text, compute, and write the result back through
 * Format and Show, which leaves the caret at the end with nothing selected.
 */
#include "ui/dialogs/KeypadText.h"

#include "model/Numeric.h"
#include "platform/NumberText.h"

#include <cmath>

namespace zl {

TKeypadText::TKeypadText(double value)
{
    Show(Format(std::isfinite(value) ? value : 0.0));
    // Must follow Show, which collapses the selection; selecting everything lets the first digit
    // replace the value.
    selectionStart_ = 0;
    selectionLength_ = static_cast<int>(text_.size());
}

std::string TKeypadText::Format(double value) { return FormatFloatDecimals(value, 0, 6); }

void TKeypadText::Show(const std::string& text)
{
    text_ = text;
    caret_ = static_cast<int>(text_.size());
    selectionStart_ = caret_;
    selectionLength_ = 0;
}

std::optional<double> TKeypadText::Value() const
{
    try {
        const double value = ParseFloat(text_);
        if (std::isfinite(value))
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

void TKeypadText::Digit(char digit)
{
    const bool separator = text_.find_first_of(".,") != std::string::npos;
    // Typing 5 after 0 gives 5, not 05, while "0." keeps its zero. Show also resets the selection,
    // so the replace below stays within the emptied text.
    if (const std::optional<double> value = Value(); value && *value == 0.0 && !separator)
        Show({});
    text_.replace(static_cast<size_t>(selectionStart_), static_cast<size_t>(selectionLength_), 1, digit);
    caret_ = selectionStart_ + 1;
    selectionStart_ = caret_;
    selectionLength_ = 0;
}

void TKeypadText::Point()
{
    if (selectionLength_ > 0 && selectionLength_ == static_cast<int>(text_.size())) {
        Show("0.");
        return;
    }
    if (text_.find_first_of(".,") != std::string::npos)
        return;
    const std::string insert = caret_ == 0 ? "0." : ".";
    text_.insert(static_cast<size_t>(caret_), insert);
    caret_ += static_cast<int>(insert.size());
    selectionStart_ = caret_;
    selectionLength_ = 0;
}

bool TKeypadText::Negate()
{
    const std::optional<double> value = Value();
    if (!value)
        return false;
    Show(Format(-*value));
    return true;
}

void TKeypadText::Clear() { Show("0"); }

double TKeypadText::Stepped(double value, bool up)
{
    // Zero has no decade to take a tenth of: its logarithm is not finite.
    if (std::abs(value) < 1e-12)
        return up ? 0.01 : -0.01;
    const double step = std::pow(10.0, std::floor(std::log10(std::abs(value))) - 1);
    const double next = up ? value + step : value - step;
    if (next == 0.0)
        return 0.0;
    // The step may cross into another decade, so the rounding uses the new one: 99.5 up gives
    // 100.5, whose tenth is 10, hence 100.
    const double own = std::pow(10.0, std::floor(std::log10(std::abs(next))) - 1);
    return std::floor(next / own + 0.5) * own;
}

bool TKeypadText::Step(bool up)
{
    const std::optional<double> value = Value();
    if (!value)
        return false;
    Show(Format(Stepped(*value, up)));
    return true;
}

} // namespace zl
