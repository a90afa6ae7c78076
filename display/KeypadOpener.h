#pragma once

#include "display/Geometry.h"
#include "display/ValueCallbacks.h"

#include <functional>

namespace zl {

// Shows the on-screen keypad for one number, modally, below the edited cell
// (above it near the screen's bottom); `cell` is in screen pixels. True when
// a value was entered. The main window installs it at start-up; the plot and
// the table editors, which live below the main window, call it.
using TKeypadOpener = std::function<bool(const TRect& cell, const TValueEditing& editing)>;
extern TKeypadOpener KeypadOpener;

// The view properties ask for the keypad and one is installed.
bool KeypadWanted();

} // namespace zl
