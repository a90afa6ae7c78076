#pragma once

#include "model/Complex.h"

#include <string>
#include <vector>

namespace zl {

// A network read from a Touchstone file: its frequencies (MHz, in file
// order) and its four S-parameters, one value a frequency each. A network
// "holds data" when it has a frequency. The readers report nothing: a file
// that is missing or not accepted leaves the network empty.
class TFixtParam {
public:
    std::vector<double> Frequencies;
    std::vector<TComplex> S11, S21, S12, S22;

    bool HasData() const { return !Frequencies.empty(); }
    void Clear();

    // A name without folder is taken from the folder "FixtureSim", a name
    // without extension gets ".s2p" (FixtureFilePath).
    void LoadTouchstone2Port(const std::string& fileName);
    // The one pair of each line goes to S`parameter` (11, 12, 21 or 22);
    // the other three get 0. Any other number fills none of them.
    void LoadTouchstone1Port(const std::string& fileName, int parameter);

    // The four parameters at f (MHz), magnitude and phase interpolated
    // between the neighbouring frequencies and extrapolated from the end
    // pair outside them; all 0 with fewer than two frequencies.
    void InterpolateNetwork(double f, TComplex& s11, TComplex& s21, TComplex& s12, TComplex& s22) const;

private:
    void Load(const std::string& fileName, int parameter);
};

} // namespace zl
