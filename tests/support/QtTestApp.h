#pragma once

namespace zl::test {

// The one QApplication of a test process (offscreen unless QT_QPA_PLATFORM
// says otherwise), created on first use.
void EnsureQApplication();

} // namespace zl::test
