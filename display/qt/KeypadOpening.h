#pragma once

#include "display/ValueCallbacks.h"

#include <QRect>

class QWidget;

namespace zl {

// Opens the installed keypad for a cell of `widget` (the cell in the
// widget's pixels); false when none is installed. Any table editor uses it.
bool OpenKeypadOver(const QWidget& widget, const QRect& cell, const TValueEditing& editing);

} // namespace zl
