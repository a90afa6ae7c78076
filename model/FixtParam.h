#pragma once

#include "model/Complex.h"
#include "platform/Errors.h"

#include <string>
#include <string_view>
#include <vector>

namespace zl {

// A Touchstone file its reader refuses whole; the reason says why, without
// the file's name ("Line 12 is longer than 639 characters"), reason() in
// the interface's language as what() is.
class TouchstoneError : public FileError {
public:
    TouchstoneError(const std::string& path, const std::string& english, const std::string& russian);
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// A network read from a Touchstone file: its frequencies (MHz, in file
// order) and its four S-parameters, one value a frequency each. A network
// "holds data" when it has a frequency. A missing file, or one whose option
// line or data lines are not accepted (a line with a word in a value's place
// is passed over), leaves the network empty, silently. One with a line
// longer than 639 characters that is not a comment, or with a number that is
// not finite (nan, inf, 1e999; a dB magnitude of -inf is 0), leaves it empty
// and throws TouchstoneError; one that cannot be read (over 64 MB, not a
// regular file) leaves it empty and throws FileError (FileTooLargeError past
// the bound).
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
    void Read(std::string_view text, int parameter);
};

} // namespace zl
