#include "model/ExportNumber.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zl {

void AppendExportNumber(std::string& text, double value, bool signBlank)
{
    // The files are read by other programs: nothing that is not a number may
    // reach them, and -0 would break the column of blanks.
    if (!std::isfinite(value) || value == 0.0)
        value = 0.0;
    if (signBlank && value >= 0.0)
        text += ' ';
    std::array<char, 32> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 8);
    for (char* p = buf.data(); p != res.ptr; ++p)
        text += *p == 'e' ? 'E' : *p;
}

} // namespace zl
