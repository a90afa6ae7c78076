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

// The export's types (0 one port, 1 two ports) and formats (0..2). A state
// may hold other codes: no key offers them and the export refuses them.
inline bool IsTouchstoneType(int type) { return type == 0 || type == 1; }
inline bool IsTouchstoneFormat(int format) { return format >= 0 && format <= 2; }
// The extension of a type's files, ".s1p" or ".s2p"; none for another type.
std::string TouchstoneExtension(int type);

} // namespace zl
