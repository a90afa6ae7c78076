#pragma once

#include <string_view>

namespace zl {

// Names of the automation tree (keywords, members, interfaces) compare
// without regard to the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);

} // namespace zl
