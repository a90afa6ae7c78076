#pragma once

#include <string_view>

namespace zl {

// Files under resources/ embedded at build time, by name. A missing name
// gives an empty view.
std::string_view FindResource(std::string_view name);

} // namespace zl
