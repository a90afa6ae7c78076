#pragma once

#include "model/Complex.h"
#include "tests/support/TestEnv.h"

#include <array>
#include <cstdio>
#include <functional>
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

} // namespace zl::test
