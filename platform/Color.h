#pragma once

#include <cstdint>

namespace zl {

// A colour in Windows byte order, 0x00BBGGRR, as the core and the files keep it.
// Values with the top byte set are system colours resolved through our table.
using TColor = uint32_t;

constexpr TColor kSystemColorFlag = 0x80000000u;

// The fixed RGB of a system colour (index in the low byte); other values pass.
TColor ResolveSystemColor(TColor color);

} // namespace zl
