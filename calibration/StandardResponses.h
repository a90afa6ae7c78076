#pragma once

#include "calibration/CalStd.h"
#include "model/Complex.h"

#include <array>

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

// The same answers, bit for bit, for a solve that asks at every point of a
// sweep: the kit's standards looked up, the system impedance read and what
// does not vary with frequency worked out once. A data-based standard
// answers from the kit's network: use it while the kit stays as it is.
class TKitResponses {
public:
    explicit TKitResponses(const TCalKit& kit);

    TComplex Short(double hz) const;
    TComplex Open(double hz) const;
    TComplex Load(double hz) const;
    TComplex Thru(double hz) const;

    // The standard at `position` in the kit.
    class Standard {
    public:
        Standard(const TCalKit& kit, int position, double zr);
        TComplex At(double hz) const;

    private:
        TComplex Model(double hz) const;

        int position_;
        const TCalStd* std_; // null: the kit has no standard there, which answers 0
        bool data_ = false;  // answers from the standard's network
        CalStdValues values_;
        double zr_;
        bool lossless_ = false;
        TComplex gamma1_; // a lossless line's reflection, the same at every frequency above 0
        bool constant_ = false;
        TComplex value_; // the answer of a constant standard
    };

private:
    std::array<Standard, 4> standards_;
};

} // namespace zl
