/*
 * Decides what one typed character does to a number being edited: the caller gets an action and,
 * for edits, a complete new text and caret. Checks run in order: digits and backspace, prefixes,
 * sign, separator, then drop.
 */
#include "display/NumberInput.h"

#include "display/EngineeringText.h"

#include <algorithm>

namespace zl {

namespace {

// The text with the selection removed; the caret where the selection began.
TNumberEditState WithoutSelection(const TNumberEditState& state)
{
    // An out-of-range selection is cut to the text: start 2, length 9 in a four-character text
    // removes two.
    const int size = static_cast<int>(state.Text.size());
    const int start = std::clamp(state.SelStart, 0, size);
    const int length = std::clamp(state.SelLength, 0, size - start);
    TNumberEditState out;
    out.Text = state.Text;
    out.Text.erase(static_cast<size_t>(start), static_cast<size_t>(length));
    out.SelStart = start;
    return out;
}

} // namespace

TTypedChar NumberEditChar(const TNumberEditState& state, char32_t ch, bool bigValue)
{
    TTypedChar result;
    if ((ch >= U'0' && ch <= U'9') || ch == U'\b') {
        result.Action = TTypedCharAction::PassOn;
        return result;
    }
    // A multiplier of 1 means no prefix, so the character goes on to the sign and separator tests.
    const double multiplier = PrefixMultiplier(ch, bigValue);
    if (multiplier != 1.0) {
        result.Action = TTypedCharAction::Prefix;
        result.Multiplier = multiplier;
        return result;
    }
    if (ch == U'-') {
        TNumberEditState next = WithoutSelection(state);
        if (!next.Text.empty() && next.Text.front() == U'-') {
            next.Text.erase(0, 1);
            // The caret stays by the same digit: "-12" with the caret at 3 becomes "12" at 2.
            next.SelStart = std::max(0, next.SelStart - 1);
        } else {
            next.Text.insert(next.Text.begin(), U'-');
            next.SelStart += 1;
        }
        result.Action = TTypedCharAction::Edit;
        result.State = next;
        return result;
    }
    if (ch == U'.' || ch == U',') {
        TNumberEditState next = WithoutSelection(state);
        result.Action = TTypedCharAction::Edit;
        // Searched after the selection is gone, so a selected point can be replaced: "1.5" with
        // ".5" selected becomes "1.".
        if (next.Text.find(U'.') != std::u32string::npos) {
            result.State = state; // one decimal point is enough
            return result;
        }
        next.Text.insert(static_cast<size_t>(next.SelStart), 1, U'.');
        next.SelStart += 1;
        result.State = next;
        return result;
    }
    result.Action = TTypedCharAction::Drop;
    return result;
}

} // namespace zl
