#pragma once

#include <string>

namespace zl::test {

// The one QApplication of a test process on the xcb platform, on an Xvfb of
// its own that stays up until the end of the tests (the application goes
// first). Returns the display's name (":N").
std::string EnsureXcbApplication();

} // namespace zl::test
