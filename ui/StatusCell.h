#pragma once

#include <string_view>

namespace zl {

// The cells of the main window's status bar, left-aligned ones first in
// their order from the left, then the right-aligned ones in their order
// ending at the right edge.
enum class TStatusCell {
    Progress,
    DataTime,
    PowerCalFail,
    SystemCalFail,
    SystemCorrectionOff,
    CorrectionOff,
    Overload,
    EEPROM,
    RefOffset,
    SweepTime,
    TriggerMode,
    Ready,
    Serial,
    Temperature,
};

inline constexpr int kStatusCellCount = 14;
inline constexpr int kLeftStatusCells = 8; // Progress .. EEPROM

// The cell's name without its prefix: "Ready" for the panel bReady and its label lbReady.
std::string_view StatusCellName(TStatusCell cell);

// A cell that shows only to warn (a failure, an overload, a memory
// operation, a correction switched off, the reference offset): it is
// always drawn in the warning colour.
bool IsWarningCell(TStatusCell cell);

} // namespace zl
