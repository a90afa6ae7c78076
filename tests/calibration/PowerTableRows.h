#pragma once

#include "calibration/PowerTable.h"

#include <cmath>

namespace zl::test {

// A source whose output amplitude is a parabola through zero in the DAC
// code, a(c) = m * (u + bend * u^2) with u = c / 800, scaled so that the
// reference code gives `reference` dBm; each attenuator group is 8 dB
// further down. The three-point fit inverts such levels exactly.
struct ParabolicSource {
    double reference = 0.0; // dBm at group 0, code 800
    double bend = 0.15;

    double Scale(int group) const { return std::pow(10.0, (reference - 8.0 * group) / 20.0) / (1.0 + bend); }
    double Level(int group, double code) const
    {
        const double u = code / 800.0;
        return 20.0 * std::log10(Scale(group) * (u + bend * u * u));
    }
    // The code that gives `level` dBm in `group`, unrounded.
    double Code(int group, double level) const
    {
        const double a = std::pow(10.0, level / 20.0) / Scale(group);
        return 800.0 * (std::sqrt(1.0 + 4.0 * bend * a) - 1.0) / (2.0 * bend);
    }

    TPowerCodesOfFreq Row(double mhz) const
    {
        TPowerCodesOfFreq row;
        row.Values[0] = static_cast<float>(mhz);
        row.Values[1] = static_cast<float>(reference);
        row.Values[2] = static_cast<float>(reference - 30.0);
        for (int g = 0; g < TPowerCodesOfFreq::kGroups; ++g)
            for (int k = 0; k < TPowerCodesOfFreq::kCodes; ++k)
                row.Level(g, k) = static_cast<float>(Level(g, DacCodeTable[static_cast<size_t>(k)]));
        return row;
    }
};

// `rows` rows from `lo` to `hi` MHz whose reference level falls by `tilt`
// dB over the band, as a real source's does.
inline TPowerCodes MakePowerTable(int rows, double lo = 0.3, double hi = 1300.0, double tilt = 6.0)
{
    TPowerCodes table;
    for (int i = 0; i < rows; ++i) {
        const double t = rows > 1 ? static_cast<double>(i) / (rows - 1) : 0.0;
        table.push_back(ParabolicSource{5.0 - tilt * t}.Row(lo + (hi - lo) * t));
    }
    return table;
}

} // namespace zl::test
