#pragma once

#include "model/Complex.h"
#include "tests/support/TestEnv.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace zl::test {

using NetworkAt = std::function<std::array<TComplex, 4>(double mhz)>; // S11, S21, S12, S22

// A two-port Touchstone file (MHz, RI) with the network at each frequency.
inline void WriteNetwork(const std::string& path, const std::vector<double>& mhz, const NetworkAt& at)
{
    std::string text = "# MHz S RI R 50\n";
    char buffer[64];
    for (double f : mhz) {
        std::snprintf(buffer, sizeof buffer, "%.17g", f);
        text += buffer;
        for (const TComplex& s : at(f)) {
            std::snprintf(buffer, sizeof buffer, " %.17g %.17g", s.real(), s.imag());
            text += buffer;
        }
        text += '\n';
    }
    WriteText(path, text);
}

// A matched attenuator of `db` (both directions), flat in frequency.
inline NetworkAt MatchedPad(double db)
{
    return [db](double) {
        const TComplex t(std::pow(10.0, -db / 20), 0.0);
        return std::array<TComplex, 4>{TComplex(), t, t, TComplex()};
    };
}

inline NetworkAt Thru() { return MatchedPad(0.0); }

// A lossless matched line of `seconds` delay: it turns only the phase.
inline NetworkAt MatchedLine(double seconds)
{
    return [seconds](double mhz) {
        const TComplex t = std::polar(1.0, -2 * std::numbers::pi * mhz * 1e6 * seconds);
        return std::array<TComplex, 4>{TComplex(), t, t, TComplex()};
    };
}

// Frequencies from `first` to `last` MHz, `step` apart.
inline std::vector<double> FrequencyGrid(double first, double last, double step)
{
    std::vector<double> mhz;
    for (double f = first; f < last; f += step)
        mhz.push_back(f);
    mhz.push_back(last);
    return mhz;
}

} // namespace zl::test
