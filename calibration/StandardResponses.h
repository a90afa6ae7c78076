#pragma once

#include "model/Complex.h"

namespace zl {

class TCalKit;

// The actual reflection or transmission coefficient of a kit's standard at
// a frequency in Hz, referred to the system impedance (CurrentSystemZ0, read
// at every call). A data-based standard answers from its network (S11, or
// S21 for the Thru), 0 when the network holds fewer than two frequencies.
// At 0 Hz and below the offset line has no length and no loss.
TComplex ShortResponse(const TCalKit& kit, double hz);
TComplex OpenResponse(const TCalKit& kit, double hz);
TComplex LoadResponse(const TCalKit& kit, double hz);
TComplex ThruResponse(const TCalKit& kit, double hz);

// The reflection at the input of an offset line (delay s, impedance ohm,
// loss ohm/s at 1 GHz) terminated by `termination`.
TComplex OffsetLineResponse(double hz, const TComplex& termination, double offsetDelay, double offsetZ0,
                            double offsetLoss);

} // namespace zl
