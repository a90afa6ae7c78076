#pragma once

#include <optional>
#include <string>

namespace zl {

// The number on the on-screen keypad as the keys change it: its text, the
// caret and the selection. '.' and ',' are one decimal separator; a text
// holds at most one. Main thread only.
class TKeypadText {
public:
    // Shows the value with the whole text selected.
    explicit TKeypadText(double value);

    const std::string& Text() const { return text_; }
    int Caret() const { return caret_; }
    int SelectionStart() const { return selectionStart_; }
    int SelectionLength() const { return selectionLength_; }

    // The key's digit replaces the selection (at first the whole shown
    // value); a text reading 0 without a separator is emptied first.
    void Digit(char digit);
    // "0." in place of a whole selection, "." at the caret ("0." at the
    // start) while the text has no separator; nothing otherwise.
    void Point();
    // The value negated and shown again; false (nothing changes) for a text
    // that is no number.
    bool Negate();
    void Clear();
    // One step of a tenth of the value's decade, rounded to the new value's
    // own tenth (0 steps to +-0.01); false for a text that is no number.
    bool Step(bool up);
    // The finite number the text holds.
    std::optional<double> Value() const;

    // The keypad's number format: at least one whole digit, up to six decimals.
    static std::string Format(double value);
    // The step rule alone.
    static double Stepped(double value, bool up);

private:
    void Show(const std::string& text);

    std::string text_;
    int caret_ = 0;
    int selectionStart_ = 0;
    int selectionLength_ = 0;
};

} // namespace zl
