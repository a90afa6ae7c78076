/*
 * Holds the texts of the display formats and two orders for walking through them. The orders store
 * format codes, which index the text table.
 */
#include "traces/TraceFormat.h"

namespace zl {

// The row position is the format code, so rows must follow the enum: row 4 is SWR, code
// kFormatSwr. A row left out at the end would hold null pointers.
const std::array<TFormatTexts, kFormatCount> FormatTexts = {{
    {"MLOG", "Log Mag", "Ампл лог"},
    {"PHAS", "Phase", "Фаза"},
    {"UPH", "Expand Phase", "Фаза расш"},
    {"GDEL", "Group Delay", "ГВЗ"},
    {"SWR", "SWR", "КСВН"},
    {"REAL", "Real", "Реал часть"},
    {"IMAG", "Imag", "Мним часть"},
    {"MLIN", "Lin Mag", "Ампл лин"},
    {"SLIN", "Smith (Lin)", "Вольп (Лин)"},
    {"SLOG", "Smith (Log)", "Вольп (Лог)"},
    {"SCOM", "Smith (Re/Im)", "Вольп (Re/Im)"},
    {"SMIT", "Smith (R+jX)", "Вольп (R+jX)"},
    {"SADM", "Smith (G+jB)", "Вольп (G+jB)"},
    {"PLIN", "Polar (Lin)", "Поляр (Лин)"},
    {"PLOG", "Polar (Log)", "Поляр (Лог)"},
    {"POL", "Polar (Re/Im)", "Поляр (Re/Im)"},
}};

const std::array<uint8_t, kFormatCount> FormatKeywordOrder = {kFormatLogMag, kFormatSwr, kFormatPhase,
    kFormatExpandPhase, kFormatGroupDelay, kFormatLinMag, kFormatReal, kFormatImag, kFormatSmithLog,
    kFormatSmithLin, kFormatSmithReIm, kFormatSmithRX, kFormatSmithGB, kFormatPolarLog, kFormatPolarLin,
    kFormatPolarReIm};

// Each code appears once. Unlike the keyword order, the linear Smith and polar formats come before
// the logarithmic ones.
const std::array<uint8_t, kFormatCount> FormatListOrder = {kFormatLogMag, kFormatSwr, kFormatPhase,
    kFormatExpandPhase, kFormatGroupDelay, kFormatLinMag, kFormatReal, kFormatImag, kFormatSmithLin,
    kFormatSmithLog, kFormatSmithReIm, kFormatSmithRX, kFormatSmithGB, kFormatPolarLin, kFormatPolarLog,
    kFormatPolarReIm};

} // namespace zl
