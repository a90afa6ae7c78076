#pragma once

#include <string>

namespace zl {

// What a character typed into a numeric in-place editor does. Positions
// count characters (code points), not bytes.
struct TNumberEditState {
    std::u32string Text;
    int SelStart = 0;  // the caret when nothing is selected
    int SelLength = 0;
};

enum class TTypedCharAction {
    PassOn, // digits and backspace: the edit handles them as usual
    Drop,   // anything else that means nothing in a number
    Edit,   // sign or separator: the state below replaces the edit's
    Prefix, // an SI-prefix letter: apply the number times it and close
};

struct TTypedChar {
    TTypedCharAction Action = TTypedCharAction::Drop;
    TNumberEditState State; // for Edit
    double Multiplier = 1;  // for Prefix
};

// "-" toggles the sign in front of the text left after removing the
// selection; "." or "," puts one decimal point in place of the selection
// unless the rest already has one.
TTypedChar NumberEditChar(const TNumberEditState& state, char32_t ch, bool bigValue);

} // namespace zl
