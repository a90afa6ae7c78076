#pragma once

#include <string>

namespace zl {

// Parameter names by index: "S11", "S21", "S12", "S22" (the two-port column
// order); formats 0 real/imaginary, 1 magnitude/angle, 2 dB/angle as the
// header names them ("Re/Im"...) and as the option line codes them ("RI"...).
// Any other value gives an empty text.
std::string SParamName(int index);
std::string TouchstoneFormatText(int format);
std::string TouchstoneFormatCode(int format);

} // namespace zl
