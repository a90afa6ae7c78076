#pragma once

#include <cstddef>
#include <string>

namespace zl {

// Appends `value` in the exponent form of the export files: 9 significant
// digits, an upper-case "E" and at least two exponent digits
// (1.00000000E+06, -2.50000000E-01). With `signBlank` a value that is 0 or
// positive gets a blank before it, so that columns line up. Locale-free;
// -0 is written as 0 and a value that is not finite as 0.
void AppendExportNumber(std::string& text, double value, bool signBlank);

// The most bytes WriteExportNumber writes, and the most it may touch.
constexpr size_t kExportNumberLongest = 17;
constexpr size_t kExportNumberRoom = 32;

// AppendExportNumber's text written at `out`, which has kExportNumberRoom
// bytes free; gives the end. Long files are written straight into their
// buffer this way.
char* WriteExportNumber(char* out, double value, bool signBlank);

} // namespace zl
