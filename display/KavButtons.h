#pragma once

#include "platform/Color.h"

namespace zl {

// How a soft key draws its face and frame.
enum class TKavButtonStyle {
    bsNormal,  // flat face, two-line raised frame
    bsEncarta, // flat face, brighter two-line frame
    bsModern,  // vertical gradient face, thin frame with rounded corners
};

// Where a key draws a separator band: its top edge, its bottom edge or both.
enum class TBreakType { btNone, btTop, btBottom, btBoth };

inline bool HasTopBreak(TBreakType type) { return type == TBreakType::btTop || type == TBreakType::btBoth; }
inline bool HasBottomBreak(TBreakType type) { return type == TBreakType::btBottom || type == TBreakType::btBoth; }

// Every shade of a key comes from its face colour: each channel times
// `percent` / 100, the fraction dropped, held to 0..255.
TColor ColorProcent(TColor color, int percent);

// A face whose channel average is above 150 carries dark text and marks.
bool IsBrightFace(TColor face);

// The text colour of a key: black on a bright face, white on a dark one;
// grey and silver while the key is disabled.
TColor KeyTextColor(TColor face, bool enabled);

// The text colour of an in-place editor on `background`: white on dark
// backgrounds (2 red + 3 green + blue at most 638), else black.
TColor EditorTextColor(TColor background);

} // namespace zl
